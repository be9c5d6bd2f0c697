#pragma once
// A fresh home folder for one test: HOME points at it (and XDG_CONFIG_HOME is unset, so the
// configuration folder is its ".config") while the object lives, then both are put back and the
// folder removed.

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
  std::optional<std::string> previous_config_;
};

}  // namespace warderlyn::testing
