/*
 * Joins a folder and a tool name into a path without looking whether that file exists; an empty
 * variable counts as unset.
 */
#include "platform/tool_location.h"

#include <cstdlib>

#include "platform/executable_path.h"

namespace warderlyn::platform {

std::optional<std::string> stand_in_tool(std::string_view name) {
  std::string folder;
  if (const char* named = std::getenv("WARDERLYN_TOOLS_DIR"); named && *named) {
    folder = named;
  } else {
    auto executable = executable_path();
    if (!executable) return std::nullopt;
    const std::size_t slash = executable->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    folder = executable->substr(0, slash);
  }
  // For an executable at "/app" the folder is empty here, and this slash makes it the root again.
  if (!folder.ends_with('/')) folder += '/';
  return folder + std::string(name);
}

}  // namespace warderlyn::platform
