#pragma once
// Where the program finds the stand-ins for the macOS tools it drives (open, osascript, hdiutil,
// ditto, systemextensionsctl, pluginkit): the folder named by WARDERLYN_TOOLS_DIR, read at every
// call, else the running executable's own folder. Never PATH: on Debian `open` is another program.

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::platform {

// The stand-in's path; none when neither the variable nor the executable's folder is known.
std::optional<std::string> stand_in_tool(std::string_view name);

}  // namespace warderlyn::platform
