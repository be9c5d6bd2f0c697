#pragma once
// The content of "window-state.json": the main window's last inner size in logical units and
// whether it was maximized. Written as {"width":1280.0,"height":840.0,"maximized":false}.
//
// Read: one JSON object (or an array of width, height and optionally maximized) with numeric
// width and height; maximized may be absent (false); other keys are ignored. A repeated key, a
// wrong type, a missing edge, malformed JSON or text after the value: no state at all.
// Every edge read or written is normalised: at least 360, rounded to a whole number with halves
// away from zero.

#include <optional>
#include <string>
#include <string_view>

namespace warderlyn::shell {

struct PersistedWindowState {
  double width = 0;
  double height = 0;
  bool maximized = false;
};

inline constexpr double kMinimumWindowEdge = 360;

double normalise_window_edge(double value);

std::optional<PersistedWindowState> parse_persisted_window_state(std::string_view text);

std::string write_persisted_window_state(const PersistedWindowState& state);

}  // namespace warderlyn::shell
