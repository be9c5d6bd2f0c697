#pragma once
// Start at login through a per-user launch agent, "<home>/Library/LaunchAgents/
// com.warderlyn.desktop.plist" (the same label in both builds). The file's existence, following
// a symbolic link, is the only state; its content is never read back. Nothing asks the service
// manager to load or unload it: a change takes effect at the next login. Only the fixed texts
// below are reported, never the system's own errors.

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace warderlyn::shell::autostart {

inline constexpr std::string_view kLabel = "com.warderlyn.desktop";

inline constexpr std::string_view kMissingHome = "missing home directory";
inline constexpr std::string_view kCreateFolderFailed = "failed to create LaunchAgents";
inline constexpr std::string_view kExecutableUnknown = "failed to resolve executable path";
inline constexpr std::string_view kWriteFailed = "failed to write launch agent";
inline constexpr std::string_view kRemoveFailed = "failed to remove launch agent";

// What the agent depends on outside the program; each none when the platform cannot tell.
struct Host {
  std::optional<std::string> home_folder;
  std::optional<std::string> executable_path;  // raw bytes, as the system reports them
};

// The running program's host.
Host this_host();

// The agent's 16 lines for a program at `executable_path`, which is made valid UTF-8 and
// escaped as XML character data.
std::string launch_agent_plist(std::string_view executable_path);

Result<std::string> macos_plist_path(const Host& host);
Result<bool> macos_enabled(const Host& host);
// Writes or removes the agent, then answers whether it exists. A failure leaves the file system
// as far as it got (a folder created on the way stays).
Result<bool> set_enabled(const Host& host, bool enabled);

}  // namespace warderlyn::shell::autostart
