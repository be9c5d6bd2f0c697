#pragma once
// UTF-8 validity as the platform's text type would judge it: no overlongs, no surrogates,
// nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace warderlyn {

// Bytes of the well-formed sequence starting at `at` (1 for ASCII), or 0 with `consumed` set to
// the length of the maximal ill-formed prefix there.
std::size_t utf8_sequence_at(std::string_view text, std::size_t at, std::size_t& consumed);

bool is_valid_utf8(std::string_view bytes);

// The bytes as text: well-formed sequences kept, each maximal ill-formed prefix replaced by one
// U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace warderlyn
