/*
 * Reads start-up settings from the environment, falling back to the caller's default.
 */
#include "app/environment.h"

#include "framework/http_url.h"
#include "platform/environment.h"

namespace warderlyn::app {

std::string environment_text(const char* name, std::string_view fallback) {
  return platform::environment_text(name).value_or(std::string(fallback));
}

// The fallback is cleaned too, as cleaning follows the choice.
std::string environment_address(const char* name, std::string_view fallback) {
  return framework::clean_url_input(environment_text(name, fallback));
}

}  // namespace warderlyn::app
