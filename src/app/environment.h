#pragma once
// Start-up configuration from the environment: a variable that is unset or not valid UTF-8
// takes its default; any other value is used exactly as given, empty included.

#include <string>
#include <string_view>

namespace warderlyn::app {

inline constexpr std::string_view kDefaultAgentUrl = "http://127.0.0.1:4004";
inline constexpr std::string_view kDefaultUser = "local-user";

std::string environment_text(const char* name, std::string_view fallback);

}  // namespace warderlyn::app
