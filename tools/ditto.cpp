// Stand-in for macOS `ditto`.
//   ditto <source> <destination>          copies the tree, merging into what is there; links
//                                         stay links, modes are kept
//   ditto -x -k <archive> <destination>   unpacks a zip archive (refusing absolute paths, "..",
//                                         writes through links and links leading out, also
//                                         by way of other links)
//   ditto -c -k [--keepParent] <source> <archive>   writes a zip archive

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/archive.h"
#include "support/stand_in.h"

namespace fs = std::filesystem;

namespace {

// Copies one entry and calls itself for the children of a folder. Types are read with
// symlink_status, so a link is handled as a link and not as what it points at.
void copy_entry(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(from, error);
  if (error) standin::quit_with("ditto", from.string() + ": " + error.message());
  if (fs::is_symlink(status)) {
    const fs::path target = fs::read_symlink(from, error);
    // create_symlink fails when the name is taken, so whatever can be removed there goes first.
    // Removing a missing entry is no error.
    fs::remove(to, error);
    fs::create_symlink(target, to, error);
  } else if (fs::is_directory(status)) {
    // A link to a folder does not count as a folder here: it is replaced by a real one, so the
    // children are not written through it. An existing folder is kept along with entries the
    // source lacks.
    if (!fs::is_directory(fs::symlink_status(to, error))) {
      fs::remove(to, error);
      fs::create_directory(to, error);
    }
    if (!error) fs::permissions(to, status.permissions(), error);
    if (error) standin::quit_with("ditto", to.string() + ": " + error.message());
    for (const auto& entry : fs::directory_iterator(from, error)) {
      copy_entry(entry.path(), to / entry.path().filename());
    }
  } else if (fs::is_regular_file(status)) {
    // copy_file would follow a link at the destination and overwrite its target, so the link is
    // removed first.
    if (fs::is_symlink(fs::symlink_status(to, error))) fs::remove(to, error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  } else {
    return;  // sockets, devices and pipes are not copied
  }
  if (error) standin::quit_with("ditto", to.string() + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
  standin::Call call("ditto", argc, argv);
  std::vector<std::string> flags, paths;
  for (const std::string& argument : call.arguments()) {
    // Options end at the first path; a later argument starting with "-" is taken as a path.
    if (argument.starts_with("-") && paths.empty()) {
      flags.push_back(argument);
    } else {
      paths.push_back(argument);
    }
  }
  bool extract = false, create = false, zip = false, keep_parent = false;
  for (const std::string& flag : flags) {
    // Must be tested before the letters are split, or its second "-" would be refused as an
    // unknown option.
    if (flag == "--keepParent") {
      keep_parent = true;
      continue;
    }
    // Letters may be joined, so "-xk" means the same as "-x -k".
    for (char c : flag.substr(1)) {
      if (c == 'x')
        extract = true;
      else if (c == 'c')
        create = true;
      else if (c == 'k')
        zip = true;
      else
        standin::quit_with("ditto", "unknown option " + flag);
    }
  }
  if (paths.size() != 2)
    standin::quit_with("ditto", "usage: ditto [-x|-c -k] <source> <destination>");

  // Extraction is tested first, so it wins when both x and c are given.
  if (extract) {
    call.honour_failure_switch("extract");
    if (!zip) standin::quit_with("ditto", "only zip archives (-k) are known");
    std::error_code error;
    fs::create_directories(paths[1], error);
    if (auto refused = standin::extract_archive(paths[0], paths[1], standin::ArchiveFormat::Zip)) {
      standin::quit_with("ditto", *refused);
    }
    return 0;
  }
  if (create) {
    call.honour_failure_switch("create");
    if (!zip) standin::quit_with("ditto", "only zip archives (-k) are known");
    if (auto failed =
            standin::write_archive(paths[0], keep_parent, paths[1], standin::ArchiveFormat::Zip)) {
      standin::quit_with("ditto", *failed);
    }
    return 0;
  }
  call.honour_failure_switch("copy");
  std::error_code error;
  // Looks at the link itself, so a source link whose target is missing still counts as present and
  // is copied as a link.
  if (!fs::exists(fs::symlink_status(paths[0], error))) {
    standin::quit_with("ditto", paths[0] + ": No such file or directory");
  }
  // Only the folders above the destination are made here; copy_entry creates the destination
  // itself, as a link, folder or file to match the source. A bare name such as "out" has an empty
  // parent and needs none.
  if (auto parent = fs::path(paths[1]).parent_path(); !parent.empty())
    fs::create_directories(parent, error);
  copy_entry(paths[0], paths[1]);
  return 0;
}
