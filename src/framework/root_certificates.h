#pragma once
// The root-certificate set HTTPS servers are verified against, carried inside the program (PEM).
// Taken from the build machine's trust bundle when the program is built.

#include <string_view>

namespace warderlyn::framework {

std::string_view root_certificates();

}  // namespace warderlyn::framework
