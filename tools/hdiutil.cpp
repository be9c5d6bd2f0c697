// Stand-in for macOS `hdiutil`. A disk image here is an ISO 9660 image (Rock Ridge names and
// modes); attaching unpacks it into the mount point (with the same refusals as an archive) and
// detaching empties the mount point again. Mounts are kept in "mounts.json" of the state folder.
//   hdiutil attach <image> -mountpoint <folder> [-nobrowse] [-readonly] [-quiet]
//   hdiutil detach <folder> [-quiet]
//   hdiutil create -srcfolder <folder> [-volname <name>] [-format <format>] [-ov] <image>
//     (the image's top holds what <folder> holds)

#include <filesystem>
#include <string>

#include "support/archive.h"
#include "support/stand_in.h"

namespace fs = std::filesystem;

namespace {

// Attach and detach both pass mount points through here, so different spellings of one folder
// compare equal: with no links involved, "/x/a/../vol" and "/x/vol" both give "/x/vol". The weak
// form accepts a path whose last parts do not exist. On an error the text is used as given.
std::string canonical_text(const std::string& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

// Removes what the folder holds but keeps the folder itself, since attach requires an existing
// empty one. Removal errors are not reported, and a folder that cannot be opened yields no
// entries.
void empty_folder(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    fs::remove_all(entry.path(), error);
}

// The record in mounts.json is written last, so a refused image or mount point leaves no mount
// listed.
int attach(const standin::Call& call) {
  call.honour_failure_switch("attach");
  const auto& args = call.arguments();
  std::string image, mount_point;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A trailing "-mountpoint" with no value fails this test and falls through to the image
    // branch. As the only argument it becomes the image and ends in the usage message; after an
    // image it is an unexpected argument.
    if (args[i] == "-mountpoint" && i + 1 < args.size()) {
      mount_point = args[++i];
    } else if (args[i] == "-nobrowse" || args[i] == "-readonly" || args[i] == "-quiet") {
    } else if (image.empty()) {
      image = args[i];
    } else {
      standin::quit_with("hdiutil", "attach failed - unexpected argument " + args[i]);
    }
  }
  if (image.empty() || mount_point.empty()) standin::quit_with("hdiutil", "attach: usage");
  if (!standin::is_archive_of(image, standin::ArchiveFormat::DiskImage)) {
    standin::quit_with("hdiutil", "attach failed - image not recognized");
  }
  std::error_code error;
  // Emptiness matters because both a failed attach and a later detach delete everything in this
  // folder; files that were there beforehand would be lost with the image's.
  if (!fs::is_directory(mount_point, error) || !fs::is_empty(mount_point, error)) {
    standin::quit_with("hdiutil", "attach failed - mount point is not an empty folder");
  }
  // A returned text is the reason for failure. Entries written before the refusal are still on
  // disk, so the folder is emptied before quitting.
  if (auto refused =
          standin::extract_archive(image, mount_point, standin::ArchiveFormat::DiskImage)) {
    empty_folder(mount_point);
    standin::quit_with("hdiutil", "attach failed - " + *refused);
  }
  nlohmann::json mounts = call.read("mounts.json", nlohmann::json::array());
  mounts.push_back({{"image", canonical_text(image)}, {"mountpoint", canonical_text(mount_point)}});
  call.write("mounts.json", mounts);
  return 0;
}

int detach(const standin::Call& call) {
  call.honour_failure_switch("detach");
  const auto& args = call.arguments();
  if (args.size() < 2) standin::quit_with("hdiutil", "detach: usage");
  const std::string mount_point = canonical_text(args[1]);
  nlohmann::json mounts = call.read("mounts.json", nlohmann::json::array());
  nlohmann::json kept = nlohmann::json::array();
  bool found = false;
  for (const auto& mount : mounts) {
    // Every record of this mount point is dropped, not just the first. An empty image leaves its
    // folder empty, so the same folder can be attached twice and listed twice.
    if (mount.value("mountpoint", "") == mount_point) {
      found = true;
    } else {
      kept.push_back(mount);
    }
  }
  // This has to come before empty_folder: a folder that no attach recorded must keep its contents.
  if (!found) standin::quit_with("hdiutil", "detach failed - No such file or directory");
  empty_folder(mount_point);
  call.write("mounts.json", kept);
  return 0;
}

int create(const standin::Call& call) {
  call.honour_failure_switch("create");
  const auto& args = call.arguments();
  std::string source, image;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-srcfolder" && i + 1 < args.size()) {
      source = args[++i];
    } else if ((args[i] == "-volname" || args[i] == "-format" || args[i] == "-fs") &&
               i + 1 < args.size()) {
      // Steps over the option's value, which would otherwise be taken for the image path.
      ++i;
    } else if (args[i] == "-ov" || args[i] == "-quiet") {
    } else {
      image = args[i];
    }
  }
  if (source.empty() || image.empty()) standin::quit_with("hdiutil", "create: usage");
  // The false argument leaves the source folder's own name out, so "s/a.txt" is stored as "a.txt".
  if (auto failed =
          standin::write_archive(source, false, image, standin::ArchiveFormat::DiskImage)) {
    standin::quit_with("hdiutil", "create failed - " + *failed);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  standin::Call call("hdiutil", argc, argv);
  const auto& args = call.arguments();
  // The verb stays in the argument list, which is why attach and create start their loops at 1 and
  // detach reads its folder from index 1.
  const std::string verb = args.empty() ? "" : args[0];
  if (verb == "attach") return attach(call);
  if (verb == "detach") return detach(call);
  if (verb == "create") return create(call);
  standin::quit_with("hdiutil", "usage: hdiutil attach|detach|create ...");
}
