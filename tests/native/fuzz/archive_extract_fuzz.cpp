// Any bytes as a zip archive or a disk image (the first byte chooses the format, and whether the
// format check runs first), unpacked into a folder inside a temporary tree: whatever the archive
// names, nothing lands outside that folder, nothing outside changes, and every link unpacked inside
// points inside, also when followed through the links beside it.

#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/archive.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCanaryText = "left alone\n";

struct Tree {
  fs::path root;         // the temporary tree
  fs::path destination;  // root/outer/inside: where archives unpack
  fs::path canary;       // root/outer/canary: must never change
};

Tree make_tree() {
  std::error_code ignored;
  std::string pattern = fs::temp_directory_path(ignored) / "warderlyn-archive-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) __builtin_trap();
  Tree fresh{pattern, fs::path(pattern) / "outer/inside", fs::path(pattern) / "outer/canary"};
  fs::create_directories(fresh.destination);
  std::ofstream(fresh.canary) << kCanaryText;
  return fresh;
}

Tree& tree() {
  static Tree made = make_tree();
  // Registered once the tree exists, so it runs before the tree's own destruction.
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code failed;
             for (auto it = fs::recursive_directory_iterator(tree().root, failed);
                  !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
               if (!it->is_symlink(failed)) {
                 fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, failed);
               }
             }
             fs::remove_all(tree().root, failed);
           }) == 0;
  }();
  (void)removed_at_exit;
  return made;
}

bool inside(const fs::path& path, const fs::path& folder) {
  const fs::path normal = path.lexically_normal();
  auto [end, rest] = std::mismatch(folder.begin(), folder.end(), normal.begin(), normal.end());
  return end == folder.end();
}

int count_entries(const fs::path& folder) {
  std::error_code failed;
  int count = 0;
  for (auto it = fs::directory_iterator(folder, failed); !failed && it != fs::directory_iterator();
       it.increment(failed)) {
    ++count;
  }
  if (failed) __builtin_trap();
  return count;
}

void check_tree(const Tree& tree) {
  // The tree holds what it was made with and nothing more: "outer" at the top, the destination
  // and the unchanged canary inside it.
  if (count_entries(tree.root) != 1 || count_entries(tree.destination.parent_path()) != 2) {
    __builtin_trap();
  }
  struct stat status {};
  if (lstat(tree.canary.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_nlink != 1 || static_cast<std::size_t>(status.st_size) != kCanaryText.size()) {
    __builtin_trap();
  }
  if (lstat(tree.destination.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) __builtin_trap();
  // Every link unpacked inside points inside, read by its words and followed by the file system
  // through the tree (the part of the way not on disk read by its words). One the system cannot
  // follow (a loop) leads nowhere.
  std::error_code failed;
  const fs::path destination = fs::canonical(tree.destination);
  for (auto it = fs::recursive_directory_iterator(tree.destination, failed);
       !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
    if (!it->is_symlink(failed)) continue;
    const fs::path target = fs::read_symlink(it->path(), failed);
    const fs::path resolved = target.is_absolute() ? target : it->path().parent_path() / target;
    if (!inside(resolved, tree.destination)) __builtin_trap();
    std::error_code unfollowable;
    const fs::path followed = fs::weakly_canonical(resolved, unfollowable);
    if (!unfollowable && !inside(followed, destination)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Tree& made = tree();
  const auto format = data[0] & 1 ? standin::ArchiveFormat::DiskImage : standin::ArchiveFormat::Zip;
  const std::string_view archive(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 2) (void)standin::is_archive_bytes_of(archive, format);
  (void)standin::extract_archive_bytes(archive, made.destination, format);
  check_tree(made);

  // Emptied for the next input; an unpacked folder may have lost its owner's permissions.
  std::error_code failed;
  if (fs::is_empty(made.destination, failed)) return 0;
  for (auto it = fs::recursive_directory_iterator(made.destination, failed);
       !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
    if (!it->is_symlink(failed)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, failed);
    }
  }
  for (const auto& entry : fs::directory_iterator(made.destination, failed)) {
    fs::remove_all(entry.path(), failed);
  }
  return 0;
}
