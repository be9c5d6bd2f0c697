/*
 * Turns a Json tree into compact text by appending to one caller-owned string. The recursive walk
 * picks a writer by the value's stored type: integers go straight to digits, while doubles and
 * strings, object keys included, go through the two public append functions. Nothing is cleared
 * first, so a caller can build a larger text around the result.
 */
#include "json/write.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/utf8.h"

namespace warderlyn::json {

namespace {

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so the conversion
  // cannot run out of room and its error is not looked at.
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Written as it is: printable ASCII other than the two that need a backslash.
bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void append_value(std::string& out, const Json& value) {
  switch (value.type()) {
    // Neither a discarded nor a binary value has a JSON form; null keeps the surrounding array or
    // object well formed.
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      append_integer(out, value.get<std::int64_t>());
      return;
    // Kept apart from the signed case so that values above 9223372036854775807 do not turn
    // negative.
    case Json::value_t::number_unsigned:
      append_integer(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      append_double(out, value.get<double>());
      return;
    case Json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append_value(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_value(out, member);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

// Without a format argument to_chars picks the shorter of fixed and scientific notation, so both
// shapes have to be handled: 5.0 arrives as "5" and leaves as "5.0", while 1e20 arrives as "1e+20"
// and leaves as "1e20".
void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[40];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) {
    out += text;
    if (text.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  out += text.substr(0, e + 1);
  // Traced for "1e-07": the minus is copied, the zero skipped, and "7" appended, giving "1e-7".
  // The loop stops one short of the end, so at least one exponent digit is left.
  std::size_t digits = e + 1;
  if (text[digits] == '-') {
    out += '-';
    ++digits;
  } else if (text[digits] == '+') {
    ++digits;
  }
  while (digits + 1 < text.size() && text[digits] == '0') ++digits;
  out += text.substr(digits);
}

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain characters are copied a run at a time; the byte that ends the run is then dealt with
    // alone.
    std::size_t run = i;
    while (run < text.size() && is_plain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.substr(i, run - i));
    i = run;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // The return value moves the position on, so a sequence of several bytes is passed in one
      // step.
      i += append_utf8_at(out, text, i);
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void append_json(std::string& out, const Json& value) { append_value(out, value); }

std::string write_json(const Json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace warderlyn::json
