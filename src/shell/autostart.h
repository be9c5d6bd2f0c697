#pragma once
// Start at login through a per-user launch agent, "<home>/Library/LaunchAgents/
// com.warderlyn.desktop.plist" (the same label in both builds). The file's existence, following
// a symbolic link, is the state the commands report. Nothing on Linux reads the agent, so beside
// it lives a freedesktop autostart entry, "<config>/autostart/com.warderlyn.desktop.desktop",
// which the desktop session starts at the next login. The entry follows the agent: written,
// removed and looked at together with it, and repaired (never duplicated) when it is stale or not
// ours. Nothing asks a service manager to load or unload either: a change takes effect at the
// next login. Only the fixed texts below are reported, never the system's own errors.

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
inline constexpr std::string_view kEntryWriteFailed = "failed to write autostart entry";
inline constexpr std::string_view kEntryRemoveFailed = "failed to remove autostart entry";

// What start at login depends on outside the program; each none when the platform cannot tell.
struct Host {
  std::optional<std::string> home_folder;
  std::optional<std::string> executable_path;  // raw bytes, as the system reports them
  std::optional<std::string> config_folder;    // where the autostart folder is
};

// The running program's host.
Host this_host();

// The agent's 16 lines for a program at `executable_path`, which is made valid UTF-8 and
// escaped as XML character data.
std::string launch_agent_plist(std::string_view executable_path);

// The autostart entry that starts the program at `executable_path` (made valid UTF-8) without
// arguments.
std::string autostart_entry(std::string_view executable_path);

Result<std::string> macos_plist_path(const Host& host);
Result<std::string> autostart_entry_path(const Host& host);

// Whether the agent exists; looks at nothing else.
Result<bool> macos_enabled(const Host& host);

// Whether the agent exists, after bringing the autostart entry in step with it: present for the
// agent's program when the agent exists, gone when it does not. A repair that fails is silent; the
// answer is the agent's.
Result<bool> status(const Host& host);

// Writes or removes the entry and then the agent, and answers whether the agent exists. A failure
// at the agent's step puts the entry back in step with the agent; otherwise a failure leaves the
// file system as far as it got (a folder created on the way stays).
Result<bool> set_enabled(const Host& host, bool enabled);

}  // namespace warderlyn::shell::autostart
