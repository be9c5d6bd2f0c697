#include "app/environment.h"

#include "platform/environment.h"

namespace warderlyn::app {

std::string environment_text(const char* name, std::string_view fallback) {
  return platform::environment_text(name).value_or(std::string(fallback));
}

}  // namespace warderlyn::app
