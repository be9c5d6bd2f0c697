#pragma once
// The running program's executable file as the system reports it (on Linux the target of
// /proc/self/exe, which already resolves symbolic links); none when the system cannot tell.

#include <optional>
#include <string>

namespace warderlyn::platform {

// The raw bytes of the path; not necessarily UTF-8.
std::optional<std::string> executable_path();

}  // namespace warderlyn::platform
