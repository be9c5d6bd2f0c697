#pragma once
// The pieces of paths and time the installer's steps share, and the install target itself.
// Paths are raw bytes; a path shown to the user or written into a record goes through
// display_path first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace warderlyn::installer {

inline constexpr std::string_view kTargetAppName = "Warderlyn.app";
inline constexpr std::string_view kMacosDefaultTarget = "/Applications/Warderlyn.app";
inline constexpr std::string_view kNothingToInstall =
    "Warderlyn.app payload not found next to installer, and no existing installation is present.";

// White space (ASCII) removed from both ends.
std::string_view trim_blanks(std::string_view text);
std::string ascii_lower(std::string_view text);

// The last component, trailing slashes ignored; empty for "/", "." and "..".
std::string file_name(std::string_view path);
// The text after the last dot of the file name; none without one, or when the dot starts it.
std::optional<std::string> path_extension(std::string_view path);
// The extension is "app", ASCII case ignored.
bool has_app_extension(std::string_view path);
// The folder holding the path; none for "/" and for a bare name.
std::optional<std::string> parent_folder(std::string_view path);
std::string join_path(std::string_view folder, std::string_view name);

// Something is there, symbolic links followed / not followed.
bool path_exists(const std::string& path);
bool entry_exists(const std::string& path);

// Invalid UTF-8 replaced.
std::string display_path(std::string_view path);

// Nanoseconds since 1970; none when the clock reads earlier.
std::optional<std::uint64_t> nanoseconds_since_epoch();
// Whole seconds since 1970 in decimal, "0" when the clock reads earlier.
std::string installer_generated_at();

// WARDERLYN_INSTALLER_TARGET_APP_PATH, trimmed, when it names a path with the extension "app";
// otherwise Warderlyn.app in the Applications folder of the user's home (the folder that stands
// in for /Applications here), or /Applications itself when there is no home folder.
std::string installer_target_app_path();

// "install" or "update" from the request's mode (trimmed, lower-cased; none means "install").
Result<std::string> normalise_mode(const std::optional<std::string>& mode);

}  // namespace warderlyn::installer
