#pragma once
// The compact writer: no white space between tokens, members in their order, strings with the
// standard escapes (quotation mark, backslash, control characters) and everything else as UTF-8,
// numbers in the shortest form that reads back as the same value.

#include <string>
#include <string_view>

#include "json/json.h"

namespace warderlyn::json {

std::string write_json(const Json& value);
void append_json(std::string& out, const Json& value);

// The shortest digits that read back as the same double; an exponent without "+" or leading
// zeros ("1e20", "1e-7"); an integral value keeps ".0" so it reads back as a fraction.
// Not-a-number and the infinities have no JSON form and are written as null.
void append_double(std::string& out, double value);

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD, so the output always is.
void append_string(std::string& out, std::string_view text);

}  // namespace warderlyn::json
