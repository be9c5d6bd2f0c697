/*
 * Copies the variable's value, so the result does not depend on the environment's own storage
 * afterwards.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "common/utf8.h"

namespace warderlyn::platform {

std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace warderlyn::platform
