/*
 * Points HOME at a temporary tree for the object's lifetime and then restores the environment.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"

namespace warderlyn::testing {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // Keeps an unset variable apart from an empty one, so put_back can unset the former.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void put_back(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

TempHome::TempHome()
    : previous_home_(variable("HOME")), previous_config_(variable("XDG_CONFIG_HOME")) {
  // Thrown before the environment is touched, because the destructor does not run when the
  // constructor throws.
  if (!tree_.made()) throw std::runtime_error("mkdtemp failed");
  setenv("HOME", path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

TempHome::~TempHome() {
  // Runs before tree_ is destroyed, so HOME stops naming the folder before it is removed.
  put_back("HOME", previous_home_);
  put_back("XDG_CONFIG_HOME", previous_config_);
}

void TempHome::write(const std::string& relative, const std::string& content) const {
  tree_.file(relative, content);
}

std::optional<std::string> TempHome::read(const std::string& relative) const {
  return platform::read_file(file(relative));
}

}  // namespace warderlyn::testing
