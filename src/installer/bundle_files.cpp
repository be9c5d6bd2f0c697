/*
 * Removes paths and replaces an installed bundle by way of a staging copy. Removal first tries the
 * user's own rights and turns to osascript only when that fails and the caller allows it.
 * Replacement builds on removal: the source is checked and fully staged before the old target is
 * touched, so a failure up to that point leaves the old installation as it was.
 */
#include "installer/bundle_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/utf8.h"
#include "installer/app_bundle.h"
#include "installer/applescript.h"
#include "installer/install_paths.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {
namespace fs = std::filesystem;

namespace {

bool is_gone(const std::error_code& error) { return error == std::errc::no_such_file_or_directory; }

// The removal with the user's own rights; the error when it did not work.
std::error_code remove_entry(const std::string& path) {
  std::error_code error;
  // The entry itself is examined, not what a link points to, so a symbolic link to a folder takes
  // the single-entry branch below.
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) return error;
  if (fs::is_directory(status)) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  return error;
}

}  // namespace

Result<bool> remove_app_path(const std::string& path, Escalation escalation) {
  if (!entry_exists(path)) return false;
  const std::error_code error = remove_entry(path);
  if (!error) return true;
  // An entry that vanished after the first check needs no retry, so the user is not asked for a
  // password.
  if (is_gone(error) || escalation == Escalation::Never) return false;

  auto retried =
      run_tool("osascript", {"-e", administrator_removal_statement(to_valid_utf8(path))});
  if (!retried) return std::move(retried).take_error();
  // The exit status alone does not decide; the path is looked at again under its original bytes.
  return retried->succeeded() && !entry_exists(path);
}

std::string staging_path_for(const std::string& target, std::uint64_t stamp) {
  std::string name = file_name(target);
  if (!is_valid_utf8(name) || name.empty()) name = std::string(kTargetAppName);
  // The target /Applications/Warderlyn.app with stamp 5 gives
  // /Applications/.Warderlyn.app.installing.5. Staying in the same folder is what lets the later
  // rename work without copying data.
  return join_path(parent_folder(target).value_or("/"),
                   "." + name + ".installing." + std::to_string(stamp));
}

Result<void> copy_app_bundle(const std::string& source, const std::string& target) {
  if (auto valid = is_valid_app_bundle(source); !valid) return valid;

  const std::string staging = staging_path_for(target, nanoseconds_since_epoch().value_or(0));
  // A stamp can repeat, for instance 0 whenever the clock reads before 1970, and ditto merges into
  // a folder that already exists.
  if (entry_exists(staging)) {
    auto removed = remove_app_path(staging);
    if (!removed) return std::move(removed).take_error();
  }
  if (auto folder = parent_folder(target)) {
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) return fail(error.message());
  }

  auto staged = run_tool("ditto", {source, staging});
  if (!staged) return std::move(staged).take_error();
  if (!staged->succeeded()) return fail("failed to stage application payload");

  if (entry_exists(target)) {
    auto removed = remove_app_path(target);
    if (!removed) return std::move(removed).take_error();
    if (!*removed || entry_exists(target)) return fail("failed to remove " + display_path(target));
  }
  // rename cannot replace a folder that has contents, which is why the old target goes first.
  // Between that removal and this call nothing is at the target.
  if (std::rename(staging.c_str(), target.c_str()) == 0) return success();

  auto copied = run_tool("ditto", {staging, target});
  if (!copied) return std::move(copied).take_error();
  (void)remove_app_path(staging);
  // Checked only after the staging cleanup has been tried, so a failed second copy gets that
  // cleanup too; the cleanup's own result is ignored.
  if (!copied->succeeded()) return fail("failed to copy application payload into /Applications");
  return success();
}

}  // namespace warderlyn::installer
