#pragma once
// The strict reader. A text is JSON when it holds exactly one value with only white space
// (space, tab, line feed, carriage return) around it: no byte-order mark, no trailing text, no
// comments, valid UTF-8, and arrays and objects nested at most `kMaxDepth` levels (the outermost
// counts as the first). Numbers that do not fit a double (1e400) are refused too.

#include <cstddef>
#include <string_view>

#include "common/result.h"
#include "json/document.h"
#include "json/json.h"

namespace warderlyn::json {

inline constexpr std::size_t kMaxDepth = 127;

// Untyped: members in order, a repeated name keeps its first position and its last value,
// integers beyond 64 bits become doubles. The fast path for replies passed through untouched.
Result<Json> parse_json(std::string_view text);

// Everything the text said, for typed reads (json/read.h).
Result<JsonDocument> parse_document(std::string_view text);

}  // namespace warderlyn::json
