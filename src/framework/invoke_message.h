#pragma once
// The first check of every message a page posts to the invoke bridge, before any command sees it.
// A message is accepted when it is at most `kMaxInvokeMessageBytes` of JSON (json/parse.h: valid
// UTF-8, no byte-order mark, at most 127 levels deep) whose value is an object with a string
// "cmd". The bridge settles a refused message with the returned error text.

#include <cstddef>
#include <string_view>

#include "common/result.h"
#include "json/json.h"

namespace warderlyn::framework {

// Far above any real call (the largest are whole policy objects) and small enough that a runaway
// page cannot make the main thread parse without end.
inline constexpr std::size_t kMaxInvokeMessageBytes = 16 * 1024 * 1024;

inline constexpr std::string_view kInvokeMessageWithoutCommand =
    "invoke message has no command name";

Result<Json> read_invoke_message(std::string_view text);

}  // namespace warderlyn::framework
