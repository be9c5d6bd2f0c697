#include "support/temp_home.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"

namespace warderlyn::testing {

TempHome::TempHome() {
  if (!tree_.made()) throw std::runtime_error("mkdtemp failed");
  if (const char* home = std::getenv("HOME")) previous_home_ = home;
  setenv("HOME", path().c_str(), 1);
}

TempHome::~TempHome() {
  if (previous_home_) {
    setenv("HOME", previous_home_->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

void TempHome::write(const std::string& relative, const std::string& content) const {
  tree_.file(relative, content);
}

std::optional<std::string> TempHome::read(const std::string& relative) const {
  return platform::read_file(file(relative));
}

}  // namespace warderlyn::testing
