#pragma once
// Start-up configuration from the environment: a variable that is unset or not valid UTF-8
// takes its default; any other value is used exactly as given, empty included.

#include <string>
#include <string_view>

namespace warderlyn::app {

inline constexpr std::string_view kDefaultAgentUrl = "http://127.0.0.1:4004";
inline constexpr std::string_view kDefaultUser = "local-user";

std::string environment_text(const char* name, std::string_view fallback);

// An agent or gateway address from the environment, read as a web browser reads an address
// (blanks and controls at either end dropped, tabs and line breaks inside removed).
std::string environment_address(const char* name, std::string_view fallback);

}  // namespace warderlyn::app
