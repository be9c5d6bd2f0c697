#pragma once
// Pins a window at the installer's setup size: not resizable, minimum, maximum and inner size all
// 1120 x 720, centred. Each step runs only if the one before succeeded; the first failure's text
// is the error and earlier steps stay done.

#include "common/result.h"
#include "framework/app.h"

namespace warderlyn::window {

inline constexpr framework::LogicalSize kSetupWindowSize{1120, 720};

Result<void> lock_window_to_fixed_size(framework::Window& window);

}  // namespace warderlyn::window
