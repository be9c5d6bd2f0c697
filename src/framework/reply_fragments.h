#pragma once
// A large value on its way to the page, cut into pieces the page's bridge rebuilds a few at a
// time, so neither the main thread (turning text into a script value costs milliseconds per
// MiB) nor the page (parsing 60 MiB at once would stall it for half a second) is held for long.
//
// Each piece is one JSON text: an array of steps, applied in order to a stack of open values.
//   [0]            open an array          [1]  open an object          [2]  open a string
//   [3]            close the open value and place it in its parent (or make it the result)
//   [4, key]       the member name under which the next opened value goes
//   [5, v, ...]    whole values: appended to the open array; for the open object name and value
//                  alternate; with nothing open, the one value is the result
//   [6, text]      more of the open string
// A value whose text is small is written whole; a larger array or object is opened and its
// members written in turn; a long string goes in slices cut between characters.

#include <cstddef>
#include <string>
#include <vector>

#include "json/json.h"

namespace warderlyn::framework {

inline constexpr std::size_t kReplyPieceBytes = 256 * 1024;

// Whether `value`'s text is at most about `bytes` long; the walk ends as soon as it is not.
bool is_small_value(const Json& value, std::size_t bytes);

// The pieces for `value`, each about `piece_bytes` long or less (a value written whole may
// overshoot by its own size, which is below a tenth of a piece).
std::vector<std::string> reply_fragments(const Json& value,
                                         std::size_t piece_bytes = kReplyPieceBytes);

}  // namespace warderlyn::framework
