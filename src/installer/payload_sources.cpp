/*
 * Chooses the bundle to install, trying local places before the network. The local search takes a
 * named path if it is valid, otherwise it climbs from the executable to its enclosing bundle and
 * checks fixed places around and inside that. Only when this yields nothing is the remote address
 * read and the download started. The download code in turn calls back here for `find_app_bundle`,
 * which searches unpacked or mounted content. An empty result means there is no source, while an
 * error means a download failed.
 */
#include "installer/payload_sources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "installer/app_bundle.h"
#include "installer/install_paths.h"
#include "installer/payload_download.h"
#include "platform/environment.h"
#include "platform/executable_path.h"

namespace warderlyn::installer {
namespace {

bool passes_bundle_check(const std::string& path) {
  return path_exists(path) && is_valid_app_bundle(path).ok();
}

// The path itself first, then each folder above it.
std::optional<std::string> enclosing_app_bundle(std::string path) {
  for (;;) {
    if (has_app_extension(path)) return path;
    auto parent = parent_folder(path);
    if (!parent) return std::nullopt;
    path = std::move(*parent);
  }
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Whether the entry is a folder or a symbolic link, without following it; none when unreadable.
struct EntryKind {
  bool folder = false;
  bool link = false;
};
// lstat describes the link itself; stat would report a link to a folder as a folder and let the
// search leave its root.
std::optional<EntryKind> entry_kind(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return EntryKind{S_ISDIR(info.st_mode), S_ISLNK(info.st_mode)};
}

}  // namespace

std::optional<std::string> installer_remote_payload_url() {
  auto named = platform::environment_text("WARDERLYN_INSTALLER_PAYLOAD_URL");
  if (!named) return std::string(kDefaultPayloadUrl);
  const std::string_view trimmed = trim_blanks(*named);
  if (trimmed.size() < 8 || ascii_lower(trimmed.substr(0, 8)) != "https://") return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> installer_sibling_payload_path() {
  return installer_sibling_payload_path(platform::executable_path());
}

std::optional<std::string> installer_sibling_payload_path(
    const std::optional<std::string>& executable) {
  if (auto named = platform::environment_text("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH")) {
    const std::string trimmed(trim_blanks(*named));
    // An invalid override is not an error; the search goes on as if it were unset.
    if (!trimmed.empty() && is_valid_app_bundle(trimmed)) return trimmed;
  }
  if (!executable) return std::nullopt;
  auto bundle = enclosing_app_bundle(*executable);
  if (!bundle) return std::nullopt;
  auto beside = parent_folder(*bundle);
  if (!beside) return std::nullopt;
  // Order is priority: beside the installer before inside it, and .payload folders before plain
  // ones. The lower-case spellings matter on case-sensitive volumes.
  const std::string candidates[] = {
      join_path(*beside, ".payload/Warderlyn.app"),
      join_path(*beside, ".payload/warderlyn.app"),
      join_path(*beside, "Warderlyn.app"),
      join_path(*beside, "warderlyn.app"),
      join_path(*bundle, "Contents/Resources/.payload/Warderlyn.app"),
      join_path(*bundle, "Contents/Resources/Warderlyn.app"),
  };
  for (const std::string& candidate : candidates) {
    if (passes_bundle_check(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<PreparedInstallerPayload> installer_local_payload() {
  auto found = installer_sibling_payload_path();
  if (!found || !path_exists(*found)) return std::nullopt;
  return PreparedInstallerPayload{.app_path = *found,
                                  .source_label = "local payload " + display_path(*found)};
}

std::optional<std::string> find_app_bundle(const std::string& root) {
  const std::string top = join_path(root, kTargetAppName);
  // This shortcut makes the expected name win over other bundles that the directory order might
  // list first.
  if (auto kind = entry_kind(top); kind && !kind->link) return top;

  // Each entry pairs a folder with its depth, the root being 0. Being a stack, it continues with
  // the folder found last.
  std::vector<std::pair<std::string, std::size_t>> stack = {{root, 0}};
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    std::unique_ptr<DIR, DirCloser> listing(opendir(folder.c_str()));
    if (!listing) return std::nullopt;
    for (;;) {
      // readdir returns null both at the end and on failure; only errno tells them apart, so it
      // must be cleared before each call.
      errno = 0;
      const dirent* entry = readdir(listing.get());
      if (!entry) {
        if (errno != 0) return std::nullopt;
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = join_path(folder, name);
      auto kind = entry_kind(path);
      if (!kind) return std::nullopt;
      // Links are skipped before the name test, so a link called Other.app is not returned.
      if (kind->link) continue;
      if (has_app_extension(name)) return path;
      // A folder at depth 15 still queues its subfolders as depth 16; those are listed, but
      // nothing below them is entered.
      if (kind->folder && depth < kBundleSearchDepth) stack.emplace_back(path, depth + 1);
    }
  }
  return std::nullopt;
}

Result<std::optional<PreparedInstallerPayload>> resolve_source_payload() {
  if (auto local = installer_local_payload()) return local;
  auto address = installer_remote_payload_url();
  // No address is a normal outcome, left to the caller to judge.
  if (!address) return std::optional<PreparedInstallerPayload>();
  auto downloaded = download_payload_app_from_remote(*address);
  if (!downloaded) return std::move(downloaded).take_error();
  return std::optional<PreparedInstallerPayload>(PreparedInstallerPayload{
      .app_path = downloaded->app_path,
      .source_label = "downloaded payload " + *address,
      .temp_dir = downloaded->temp_dir,
  });
}

}  // namespace warderlyn::installer
