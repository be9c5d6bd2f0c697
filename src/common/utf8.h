#pragma once
// UTF-8 validity as the platform's text type would judge it: no overlongs, no surrogates,
// nothing above U+10FFFF.

#include <string_view>

namespace warderlyn {

bool is_valid_utf8(std::string_view bytes);

}  // namespace warderlyn
