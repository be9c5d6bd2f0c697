#pragma once
// The user's home folder as the program sees it: HOME when it is an absolute path, else the
// user database; none when neither gives one.

#include <optional>
#include <string>

namespace warderlyn::platform {

std::optional<std::string> home_folder();

// "<home>/Library/<relative>", mirroring the per-user Library layout the program expects.
std::string library_path(const std::string& home, const std::string& relative);

// The same below this user's home folder; none when there is no home folder.
std::optional<std::string> library_path(const std::string& relative);

// The user's configuration folder, where desktop sessions look for per-user settings:
// XDG_CONFIG_HOME when it is an absolute path, else "<home>/.config".
std::string user_config_folder(const std::string& home);

}  // namespace warderlyn::platform
