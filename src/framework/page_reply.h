#pragma once
// How a reply's JSON text reaches the page. A small one goes whole inside the script message's
// reply. Turning text into a script value there costs the main thread about 7 ms per MiB, and
// parsing 60 MiB at once would stall the page for half a second, so a large one is fetched by the
// page from the interface's own scheme as bytes and parsed a slice at a time between its turns,
// following the cuts made while the text was checked (json/text_check.h).

#include <cstddef>

namespace warderlyn::framework {

// Up to this size a reply goes whole.
inline constexpr std::size_t kDirectReplyBytes = 64 * 1024;

// About what the page parses in one turn: a few milliseconds.
inline constexpr std::size_t kPageSliceBytes = 512 * 1024;

// The slice size to cut a text of `bytes` with, 0 when it goes whole.
constexpr std::size_t page_slice_bytes(std::size_t bytes) {
  return bytes > kDirectReplyBytes ? kPageSliceBytes : 0;
}

}  // namespace warderlyn::framework
