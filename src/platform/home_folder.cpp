/*
 * Finds the user's folders from the environment first, with a fallback when a variable is unset,
 * empty or relative. The paths are only put together as text; whether they exist is not checked.
 */
#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace warderlyn::platform {

std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home);

  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit, hence the fixed size. The strings in the entry point
  // into this buffer, so the folder is copied out before it goes.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is reported as success with a null result, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

std::string library_path(const std::string& home, const std::string& relative) {
  std::string path = home;
  if (!path.ends_with('/')) path += '/';
  return path + "Library/" + relative;
}

std::optional<std::string> library_path(const std::string& relative) {
  auto home = home_folder();
  if (!home) return std::nullopt;
  return library_path(*home, relative);
}

std::string user_config_folder(const std::string& home) {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return config;
  }
  std::string path = home;
  if (!path.ends_with('/')) path += '/';
  return path + ".config";
}

}  // namespace warderlyn::platform
