#pragma once
// A fresh home folder for one test: HOME points at it while the object lives, then HOME is put
// back and the folder removed.

#include <optional>
#include <string>

namespace warderlyn::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  // `relative` under the home folder.
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `content` to `relative`, creating folders on the way.
  void write(const std::string& relative, const std::string& content) const;
  // The file's bytes; none when it cannot be read.
  std::optional<std::string> read(const std::string& relative) const;

 private:
  std::string path_;
  std::optional<std::string> previous_home_;
};

}  // namespace warderlyn::testing
