#pragma once
// Environment variables as text: none when unset or not valid UTF-8.

#include <optional>
#include <string>

namespace warderlyn::platform {

std::optional<std::string> environment_text(const char* name);

}  // namespace warderlyn::platform
