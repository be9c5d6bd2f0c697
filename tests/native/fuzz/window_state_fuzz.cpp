// Any bytes in "window-state.json": the reader gives a usable size or nothing, and what it gives
// writes out and reads back as the same state.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/persisted_window_state.h"

namespace {

bool usable_edge(double edge) {
  return std::isfinite(edge) && edge >= warderlyn::shell::kMinimumWindowEdge &&
         edge == std::round(edge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace warderlyn::shell;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto state = parse_persisted_window_state(text);
  if (!state) return 0;
  if (!usable_edge(state->width) || !usable_edge(state->height)) __builtin_trap();
  const std::string written = write_persisted_window_state(*state);
  auto again = parse_persisted_window_state(written);
  if (!again || again->width != state->width || again->height != state->height ||
      again->maximized != state->maximized || write_persisted_window_state(*again) != written) {
    __builtin_trap();
  }
  return 0;
}
