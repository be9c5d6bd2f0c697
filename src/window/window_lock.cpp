/*
 * Runs the pinning steps in order, leaving at the first failure; centring comes last so that it
 * works from the new size.
 */
#include "window/window_lock.h"

namespace warderlyn::window {

Result<void> lock_window_to_fixed_size(framework::Window& window) {
  if (auto step = window.set_resizable(false); !step) return step;
  if (auto step = window.set_min_size(kSetupWindowSize); !step) return step;
  if (auto step = window.set_max_size(kSetupWindowSize); !step) return step;
  if (auto step = window.set_size(kSetupWindowSize); !step) return step;
  return window.center();
}

}  // namespace warderlyn::window
