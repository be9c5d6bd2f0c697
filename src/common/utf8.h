#pragma once
// UTF-8 validity as the platform's text type would judge it: no overlongs, no surrogates,
// nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace warderlyn {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Appends the well-formed sequence starting at `at`, or one U+FFFD in place of the maximal
// ill-formed prefix there; returns the bytes of `text` used.
std::size_t append_utf8_at(std::string& out, std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view bytes);

// The bytes as text: well-formed sequences kept, each maximal ill-formed prefix replaced by one
// U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace warderlyn
