#pragma once
// The two ways a value is written into an agent URL, and the trimming commands apply first.

#include <string>
#include <string_view>

namespace warderlyn::agent {

// Every byte but ASCII letters, digits and "-", ".", "_", "~" as "%" and two upper-case
// hexadecimal digits: the value fills exactly one path segment.
std::string percent_encode_segment(std::string_view value);

// The application/x-www-form-urlencoded byte serializer: letters, digits, "*", "-", ".", "_"
// kept, a space as "+", every other byte as "%XX".
std::string form_encode(std::string_view value);

// Unicode white space removed at both ends; the text is UTF-8.
std::string_view trim_white_space(std::string_view text);

// ASCII letters lowered; other characters are kept as they are.
std::string lower_case(std::string_view text);

}  // namespace warderlyn::agent
