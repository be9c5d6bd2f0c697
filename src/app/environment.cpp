#include "app/environment.h"

#include <cstdlib>

#include "common/utf8.h"

namespace warderlyn::app {

std::string environment_text(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::string(fallback);
  return value;
}

}  // namespace warderlyn::app
