#pragma once
// A folder below the system's temporary folder (or `base`), removed with everything in it.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace warderlyn::testing {

class TempTree {
 public:
  explicit TempTree(const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  bool made() const { return !root_.empty(); }
  // `relative` under the folder; the folder itself when empty.
  std::string path(const std::string& relative = "") const;

  // Writes `content` to `relative`, creating folders on the way.
  void file(const std::string& relative, const std::string& content) const;
  void folder(const std::string& relative) const;
  void link(const std::string& relative, const std::string& target) const;
  bool pipe(const std::string& relative) const;
  // Permission bits of a folder, restored before the tree is removed.
  void restrict(const std::string& relative, std::filesystem::perms perms);

 private:
  std::filesystem::path root_;
  std::vector<std::filesystem::path> restricted_;
};

}  // namespace warderlyn::testing
