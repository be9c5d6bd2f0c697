#pragma once
// The installer payload staged by the prepare step and consumed by apply.

#include <string>

namespace warderlyn::installer {

struct PreparedInstallerPayload {
  std::string app_path;
};

}  // namespace warderlyn::installer
