/*
 * Fetches a payload with curl and extracts an application bundle from it, without relying on the
 * file's name or type. The steps run in order: make a private folder, download into it, try to
 * attach the file as a disk image, and fall back to unpacking it as an archive. A DownloadFolder
 * object carries the paths and cleanup state through these steps. Until `keep` is called, leaving
 * by any return removes the folder, so each step can simply return its error.
 */
#include "installer/payload_download.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "installer/bundle_files.h"
#include "installer/install_paths.h"
#include "installer/payload_sources.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "warderlyn-installer-download-";
// Names tried after the first is taken before giving up.
constexpr int kFolderAttempts = 64;

// A new folder of our own: an existing entry (someone else's folder or link) is never used.
Result<std::string> create_download_folder(std::uint64_t stamp) {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return fail(error.message());
  // The reported temporary folder must exist first, as mkdir below creates only the last path
  // component.
  fs::create_directories(temp, error);
  if (error) return fail(error.message());
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    const std::string folder =
        join_path(temp.string(), std::string(kFolderPrefix) + std::to_string(stamp + attempt));
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    // Only a taken name is worth another attempt; for other errors the next number would not help.
    if (errno != EEXIST) return fail(std::strerror(errno));
  }
  return fail(std::strerror(EEXIST));
}

Result<void> create_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return fail(std::strerror(errno));
  return success();
}

// Everything after the folder was made, undone when a step fails.
class DownloadFolder {
 public:
  explicit DownloadFolder(std::string path) : path_(std::move(path)) {}
  // The image is detached before the folder is removed, because its mount point lies inside that
  // folder. Results are ignored since a destructor has no way to report them.
  ~DownloadFolder() {
    if (mounted_) (void)run_tool("hdiutil", {"detach", mount_point(), "-quiet"});
    if (!kept_) (void)remove_app_path(path_, Escalation::Never);
  }
  const std::string& path() const { return path_; }
  std::string file() const { return join_path(path_, "payload.bin"); }
  std::string mount_point() const { return join_path(path_, "mnt"); }
  // Call only after a successful attach; it makes the destructor detach the image.
  void attached() { mounted_ = true; }
  void detach() {
    (void)run_tool("hdiutil", {"detach", mount_point(), "-quiet"});
    mounted_ = false;
  }
  // Ends the automatic removal and passes the folder's path on as temp_dir, so the receiver knows
  // what to clean up once the bundle has been used.
  DownloadedInstallerPayload keep(std::string app_path) {
    kept_ = true;
    return {std::move(app_path), path_};
  }

 private:
  std::string path_;
  bool mounted_ = false;
  bool kept_ = false;
};

Result<DownloadedInstallerPayload> take_from_image(DownloadFolder& folder) {
  auto found = find_app_bundle(folder.mount_point());
  if (!found) return fail("downloaded dmg did not contain a .app bundle");
  const std::string copy = join_path(folder.path(), kTargetAppName);
  // The bundle must be copied before detaching, since `found` points into the mounted image and
  // its files vanish with it. If the copy fails, the destructor detaches.
  if (auto copied = copy_app_bundle(*found, copy); !copied) return std::move(copied).take_error();
  folder.detach();
  return folder.keep(copy);
}

Result<DownloadedInstallerPayload> take_from_archive(DownloadFolder& folder) {
  const std::string extract = join_path(folder.path(), "extract");
  if (auto made = create_folder(extract); !made) return std::move(made).take_error();
  // With -x and -k, ditto extracts a PKZip archive. The separate folder keeps payload.bin out of
  // the bundle search.
  auto unpacked = run_tool("ditto", {"-xk", folder.file(), extract});
  if (!unpacked) return std::move(unpacked).take_error();
  if (!unpacked->succeeded()) return fail("failed to unpack downloaded installer archive");
  auto found = find_app_bundle(extract);
  if (!found) return fail("downloaded payload did not contain Warderlyn.app");
  return folder.keep(*found);
}

}  // namespace

// The options work together: --fail turns an HTTP error status into a failed run instead of saving
// the error page as the payload, and -L follows redirects, which is why --proto-redir is needed
// besides --proto.
std::vector<std::string> download_arguments(const std::string& file, const std::string& address) {
  return {"-q",  // first or not at all: keeps ~/.curlrc (an "insecure" line, say) unread
          "-L",
          "--fail",
          "--silent",
          "--show-error",
          "--connect-timeout",
          "20",
          "--max-time",
          std::to_string(kDownloadMaxSeconds),
          "--proto",
          "=https",
          "--proto-redir",
          "=https",
          "--output",
          file,
          address};
}

Result<DownloadedInstallerPayload> download_payload_app_from_remote(const std::string& address) {
  auto stamp = nanoseconds_since_epoch();
  if (!stamp) return fail("the system clock reads earlier than 1970");
  auto made = create_download_folder(*stamp);
  if (!made) return std::move(made).take_error();
  // Declared before the download starts, so that every later return runs its cleanup.
  DownloadFolder folder(std::move(*made));

  auto fetched = run_tool("curl", download_arguments(folder.file(), address), kDownloadRunLimit);
  if (!fetched) return std::move(fetched).take_error();
  if (!fetched->succeeded()) return fail("failed to download installer payload from " + address);

  if (auto mount = create_folder(folder.mount_point()); !mount)
    return std::move(mount).take_error();
  auto attached = run_tool("hdiutil", {"attach", folder.file(), "-mountpoint", folder.mount_point(),
                                       "-nobrowse", "-readonly", "-quiet"});
  if (!attached) return std::move(attached).take_error();
  // A failed attach is not reported as an error; it is how a payload that is no disk image is
  // recognised. An attach that could not be run at all does end the download, just above.
  if (attached->succeeded()) {
    folder.attached();
    return take_from_image(folder);
  }
  return take_from_archive(folder);
}

}  // namespace warderlyn::installer
