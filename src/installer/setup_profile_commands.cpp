#include "installer/setup_profile_commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/result.h"
#include "json/json.h"
#include "platform/files.h"
#include "platform/home_folder.h"

namespace warderlyn::installer {

namespace {

// The two programs share a web data folder, but there the installer's writes and a running
// program's undo each other. A file of its own, taken once, cannot be undone that way.
constexpr std::string_view kProfilePath =
    "Application Support/com.warderlyn.desktop/setup-profile.json";

constexpr std::string_view kProfileSavedEvent = "setup-profile-saved";

// Far above any real profile (a few preference members); a larger file is not a profile.
constexpr std::size_t kMaxProfileBytes = 64 * 1024;

std::optional<std::string> profile_path() {
  return platform::library_path(std::string(kProfilePath));
}

bool make_profile_folder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return !error;
}

Result<void> installer_save_setup_profile(Json profile) {
  if (!profile.is_object()) return fail("the setup profile must be an object");
  const std::string text = profile.dump();
  if (text.size() > kMaxProfileBytes) return fail("the setup profile is too large");
  auto path = profile_path();
  if (!path) return fail("no home folder for the setup profile");
  if (!make_profile_folder(*path) || !platform::replace_file(*path, text)) {
    return fail("the setup profile could not be saved");
  }
  return success();
}

// The profile the installer left, removed as it is read so that it applies once and later
// changes in the program stand; null when there is none or it is not a profile.
Result<Json> take_setup_profile() {
  auto path = profile_path();
  if (!path) return Json(nullptr);
  // Moved aside before it is read: a profile saved meanwhile stays for the next take rather than
  // being removed unread, and one that cannot be moved (so not removed) is never applied, since
  // it would undo the user's changes at every start.
  const std::string taken = *path + ".taken";
  std::error_code error;
  std::filesystem::rename(*path, taken, error);
  if (error) return Json(nullptr);
  auto text = platform::read_regular_file(taken);
  platform::remove_file(taken);
  if (!text || text->size() > kMaxProfileBytes) return Json(nullptr);
  Json profile = Json::parse(*text, nullptr, false);
  if (profile.is_discarded() || !profile.is_object()) return Json(nullptr);
  return profile;
}

// From now on the page hears of each profile saved while the program runs, at once, so it takes
// the profile before the user can change anything after it.
Result<void> watch_setup_profile(framework::AppHandle& app) {
  auto path = profile_path();
  if (!path) return fail("no home folder for the setup profile");
  if (!make_profile_folder(*path) ||
      !app.watch_file(*path, [&app] { app.emit(kProfileSavedEvent, Json(nullptr)); })) {
    return fail("the setup profile cannot be watched");
  }
  return success();
}

}  // namespace

std::span<const command::CommandEntry> setup_profile_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_save_setup_profile, "profile"),
      WARDERLYN_COMMAND(take_setup_profile),
      WARDERLYN_COMMAND(watch_setup_profile),
  };
  return commands;
}

}  // namespace warderlyn::installer
