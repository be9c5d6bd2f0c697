#pragma once
// The installer payload staged by the prepare step and consumed by apply; held in AppState, so
// every command can be handed it, but read and written by the installer's commands only.

#include <string>

namespace warderlyn {

struct PreparedInstallerPayload {
  std::string app_path;
};

}  // namespace warderlyn
