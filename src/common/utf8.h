#pragma once
// UTF-8 validity as the platform's text type would judge it: no overlongs, no surrogates,
// nothing above U+10FFFF.

#include <string>
#include <string_view>

namespace warderlyn {

bool is_valid_utf8(std::string_view bytes);

// The bytes as text: well-formed sequences kept, each maximal ill-formed prefix replaced by one
// U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace warderlyn
