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

// The two programs share a web data folder, but each one's web storage keeps what it read at its
// start and writes it back, so a program already running when the installer saves its choice
// would overwrite it. A file of its own, read once at start, cannot be overwritten that way.
constexpr std::string_view kProfilePath =
    "Application Support/com.warderlyn.desktop/setup-profile.json";

// Far above any real profile (a few preference members); a larger file is not a profile.
constexpr std::size_t kMaxProfileBytes = 64 * 1024;

std::optional<std::string> profile_path() {
  return platform::library_path(std::string(kProfilePath));
}

Result<void> installer_save_setup_profile(Json profile) {
  if (!profile.is_object()) return fail("the setup profile must be an object");
  const std::string text = profile.dump();
  if (text.size() > kMaxProfileBytes) return fail("the setup profile is too large");
  auto path = profile_path();
  if (!path) return fail("no home folder for the setup profile");
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
  if (error || !platform::replace_file(*path, text)) {
    return fail("the setup profile could not be saved");
  }
  return success();
}

// The profile the installer left, removed as it is read so that it applies to one start only and
// later changes in the program stand; null when there is none or it is not a profile.
Result<Json> take_setup_profile() {
  auto path = profile_path();
  if (!path) return Json(nullptr);
  auto text = platform::read_regular_file(*path);
  // One that cannot be removed would undo the user's changes at every start.
  if (!text || !platform::remove_file(*path)) return Json(nullptr);
  if (text->size() > kMaxProfileBytes) return Json(nullptr);
  Json profile = Json::parse(*text, nullptr, false);
  if (profile.is_discarded() || !profile.is_object()) return Json(nullptr);
  return profile;
}

}  // namespace

std::span<const command::CommandEntry> setup_profile_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_save_setup_profile, "profile"),
      WARDERLYN_COMMAND(take_setup_profile),
  };
  return commands;
}

}  // namespace warderlyn::installer
