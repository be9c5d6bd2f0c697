/*
 * Turns the bytes of a reply into UTF-8 text and never fails: bad input becomes replacement
 * characters. A byte-order mark decides the decoder first, then the charset label in the content
 * type, then UTF-8 as the fallback. The UTF-16 and windows-1252 decoders work out code points and
 * share one UTF-8 writer, while UTF-8 input goes through `to_valid_utf8`.
 */
#include "agent/reply_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "agent/text_encoding.h"
#include "common/utf8.h"

namespace warderlyn::agent {
namespace {

enum class Charset { Utf8, Utf16Le, Utf16Be, Windows1252 };

// Writes one code point as one to four UTF-8 bytes. It does not check its argument: callers must
// keep out surrogates and values above 0x10FFFF. For example, 0x20AC takes the three-byte branch
// and gives E2 82 AC.
void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  // Reads two bytes, so callers must first make sure that `at + 1` is inside the input. The casts
  // to unsigned char stop bytes from 0x80 up from being sign-extended into the result.
  auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return little_endian ? (b << 8 | a) : (a << 8 | b);
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    std::uint32_t first = unit(i);
    i += 2;
    // A high surrogate has meaning only together with the low surrogate after it.
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        std::uint32_t second = unit(i);
        if (second >= 0xDC00 && second <= 0xDFFF) {
          i += 2;
          // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          append_code_point(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
          continue;
        }
      }
      // Only the high surrogate has been consumed here. The unit after it is read again on the
      // next turn, so an ordinary character following a broken pair is kept.
      out += kReplacementCharacter;
    } else if (first >= 0xDC00 && first <= 0xDFFF) {
      out += kReplacementCharacter;
    } else {
      append_code_point(out, first);
    }
  }
  // An odd number of bytes leaves one that cannot form a unit; it is marked rather than silently
  // dropped.
  if (i < bytes.size()) out += kReplacementCharacter;
  return out;
}

std::string decode_windows_1252(std::string_view bytes) {
  static constexpr std::array<std::uint16_t, 32> kHigh = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    // Only 0x80 to 0x9F differ from the code point of the same number, so the table is indexed
    // from 0x80: byte 0x80 gives 0x20AC, while 0xE9 stays 0xE9.
    append_code_point(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  }
  return out;
}

std::optional<Charset> charset_for_label(std::string_view label) {
  // The lists below hold lower-case names, so the label must be lowered before the exact
  // comparison.
  const std::string name = lower_case(label);
  static constexpr std::array<std::string_view, 3> kUtf8 = {"utf-8", "utf8", "unicode-1-1-utf-8"};
  static constexpr std::array<std::string_view, 17> kLatin = {
      "windows-1252",   "cp1252",          "x-cp1252", "iso-8859-1", "iso8859-1",  "iso88591",
      "iso_8859-1",     "iso_8859-1:1987", "latin1",   "l1",         "us-ascii",   "ascii",
      "ansi_x3.4-1968", "cp819",           "ibm819",   "iso-ir-100", "csisolatin1"};
  auto listed = [&](const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (listed(kUtf8)) return Charset::Utf8;
  if (listed(kLatin)) return Charset::Windows1252;
  if (name == "utf-16le" || name == "utf-16") return Charset::Utf16Le;
  if (name == "utf-16be") return Charset::Utf16Be;
  return std::nullopt;
}

// The charset parameter of a media type: `text/plain; charset="latin1"` gives latin1.
std::optional<std::string_view> charset_parameter(std::string_view content_type) {
  std::size_t at = content_type.find(';');
  while (at != std::string_view::npos) {
    std::string_view rest = content_type.substr(at + 1);
    std::size_t next = rest.find(';');
    std::string_view parameter = trim_white_space(rest.substr(0, next));
    std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos &&
        lower_case(trim_white_space(parameter.substr(0, equals))) == "charset") {
      std::string_view value = trim_white_space(parameter.substr(equals + 1));
      // The length test keeps a lone quote, which is both front and back, from being cut to a
      // negative length.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
    // `next` counts from the character after the current semicolon, hence the added `at + 1`.
    // Without another semicolon, npos is carried over and ends the loop.
    at = next == std::string_view::npos ? next : at + 1 + next;
  }
  return std::nullopt;
}

}  // namespace

std::string decode_reply_text(std::string_view body, std::optional<std::string_view> content_type) {
  // The marks are tested before the content type is looked at, so a marked body is decoded by its
  // mark even if the header names another charset.
  if (body.starts_with("\xEF\xBB\xBF")) return to_valid_utf8(body.substr(3));
  if (body.starts_with("\xFE\xFF")) return decode_utf16(body.substr(2), false);
  if (body.starts_with("\xFF\xFE")) return decode_utf16(body.substr(2), true);
  Charset charset = Charset::Utf8;
  if (content_type) {
    if (auto label = charset_parameter(*content_type)) {
      // An unknown label is treated like a missing one.
      charset = charset_for_label(*label).value_or(Charset::Utf8);
    }
  }
  switch (charset) {
    case Charset::Utf16Le:
      return decode_utf16(body, true);
    case Charset::Utf16Be:
      return decode_utf16(body, false);
    case Charset::Windows1252:
      return decode_windows_1252(body);
    case Charset::Utf8:
      break;
  }
  return to_valid_utf8(body);
}

}  // namespace warderlyn::agent
