/*
 * Turns the text of the window state file into a state and back. Reading goes through a private
 * record whose edges accept every JSON number form, and any failure gives no state. Both
 * directions pass the edges through the same normalisation, so a state that was written reads back
 * with equal edges.
 */
#include "shell/persisted_window_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "json/parse.h"
#include "json/record.h"

namespace warderlyn::shell {
namespace {

// Any JSON number, whole or decimal.
struct Edge {
  double value = 0;
};

// The file as the record reader sees it; its name shows only in discarded read errors.
struct StoredState {
  Edge width;
  Edge height;
  // The value kept when the key is absent.
  bool maximized = false;

  static constexpr auto json_shape() {
    return json::record("PersistedWindowState", json::required("width", &StoredState::width),
                        json::required("height", &StoredState::height),
                        json::defaulted("maximized", &StoredState::maximized));
  }
};

std::string one_decimal(double value) {
  // The largest double has 309 digits before the point; with a sign, the point, one decimal and
  // the terminator that makes 313 bytes.
  char buffer[400];  // room for the largest double written out in full
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

}  // namespace
}  // namespace warderlyn::shell

namespace warderlyn::json {

// Has to stand in the codec's namespace and ahead of the parse function, whose use of the record
// reader needs this specialization already declared.
template <>
struct JsonCodec<shell::Edge> {
  static Result<shell::Edge> read(JsonView value) {
    if (value.kind() != JsonKind::Number) return invalid_type(value, "f64");
    const JsonNumber number = value.number();
    switch (number.form) {
      case NumberForm::Signed:
        return shell::Edge{static_cast<double>(number.signed_value)};
      case NumberForm::Unsigned:
        return shell::Edge{static_cast<double>(number.unsigned_value)};
      case NumberForm::Float:
      case NumberForm::BigInteger:
        return shell::Edge{number.float_value};
    }
    // No listed form gets here; it gives the function a return value after the switch.
    return shell::Edge{number.float_value};
  }
};

}  // namespace warderlyn::json

namespace warderlyn::shell {

// The minimum is applied before rounding: 200 becomes 360, and 840.5 becomes 841.
double normalise_window_edge(double value) {
  return std::round(std::max(value, kMinimumWindowEdge));
}

std::optional<PersistedWindowState> parse_persisted_window_state(std::string_view text) {
  auto document = json::parse_document(text);
  if (!document) return std::nullopt;
  auto stored = json::JsonCodec<StoredState>::read(json::JsonView(*document));
  if (!stored) return std::nullopt;
  return PersistedWindowState{normalise_window_edge(stored->width.value),
                              normalise_window_edge(stored->height.value), stored->maximized};
}

// Normalises again, so a caller may pass raw sizes: 200 x 840.5 is written as 360.0 and 841.0.
std::string write_persisted_window_state(const PersistedWindowState& state) {
  return "{\"width\":" + one_decimal(normalise_window_edge(state.width)) +
         ",\"height\":" + one_decimal(normalise_window_edge(state.height)) +
         ",\"maximized\":" + (state.maximized ? "true" : "false") + "}";
}

}  // namespace warderlyn::shell
