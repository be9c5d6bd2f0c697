/*
 * Makes a uniquely named folder, fills it with files, links and pipes on request, and deletes it
 * on destruction. Restricted folders are remembered so that the deletion can get into them.
 */
#include "support/temp_tree.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

namespace warderlyn::testing {

namespace fs = std::filesystem;

TempTree::TempTree(const fs::path& base) {
  std::string pattern = (base / "warderlyn-test-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, hence the writable string; on failure root_
  // stays empty and made() is false.
  if (!mkdtemp(pattern.data())) return;
  root_ = pattern;
  // mkdtemp creates the folder as 0700; this widens it to 0755.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

TempTree::~TempTree() {
  if (root_.empty()) return;
  std::error_code ignored;
  // Without owner access, remove_all could not list or empty these folders.
  for (const fs::path& folder : restricted_) fs::permissions(folder, fs::perms::owner_all, ignored);
  fs::remove_all(root_, ignored);
}

std::string TempTree::path(const std::string& relative) const {
  return relative.empty() ? root_.string() : (root_ / relative).string();
}

void TempTree::file(const std::string& relative, const std::string& content) const {
  fs::create_directories((root_ / relative).parent_path());
  std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << content;
}

void TempTree::folder(const std::string& relative) const {
  fs::create_directories(root_ / relative);
}

void TempTree::link(const std::string& relative, const std::string& target) const {
  fs::create_symlink(target, root_ / relative);
}

bool TempTree::pipe(const std::string& relative) const {
  return mkfifo(path(relative).c_str(), 0644) == 0;
}

void TempTree::restrict(const std::string& relative, fs::perms perms) {
  fs::permissions(root_ / relative, perms);
  restricted_.push_back(root_ / relative);
}

}  // namespace warderlyn::testing
