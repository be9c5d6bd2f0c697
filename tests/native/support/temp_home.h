#pragma once
// A fresh home folder for one test: HOME points at it while the object lives, then HOME is put
// back and the folder removed.

#include <optional>
#include <string>

#include "support/temp_tree.h"

namespace warderlyn::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  std::string path() const { return tree_.path(); }
  // `relative` under the home folder.
  std::string file(const std::string& relative) const { return tree_.path(relative); }

  // Writes `content` to `relative`, creating folders on the way.
  void write(const std::string& relative, const std::string& content) const;
  // The file's bytes; none when it cannot be read.
  std::optional<std::string> read(const std::string& relative) const;

 private:
  TempTree tree_;
  std::optional<std::string> previous_home_;
};

}  // namespace warderlyn::testing
