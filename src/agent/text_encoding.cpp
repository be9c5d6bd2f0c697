/*
 * Encodes text for URLs and prepares it by trimming and lowering. Encoding works byte by byte, so
 * a multi-byte UTF-8 character becomes several escapes, whereas trimming compares whole UTF-8
 * sequences. The two encoders differ in what they keep and in how they write a space, so each fits
 * only its own part of a URL.
 */
#include "agent/text_encoding.h"

#include <array>

namespace warderlyn::agent {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The high four bits come first: 0x2F gives "%2F". The unsigned parameter keeps both table indexes
// between 0 and 15.
void append_escaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// The multi-byte characters with the White_Space property, as UTF-8.
constexpr std::array<std::string_view, 18> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
};
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Returns the byte length of one white space character at the front, or 0 when there is none,
// which also ends the caller's loop.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(text.front());
  // The range from tab to carriage return also covers line feed, vertical tab and form feed.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view space : kWideSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return text.starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::size_t trailing_space(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(text.back());
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view space : kWideSpaces) {
    // The whole sequence must match, because its last byte alone can also end an ordinary
    // character.
    if (text.ends_with(space)) return space.size();
  }
  return text.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

}  // namespace

std::string percent_encode_segment(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    // A space becomes "%20" and "/" becomes "%2F", so a value cannot add a segment of its own.
    if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

std::string form_encode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      // A literal plus sign falls to the escape branch as "%2B", which keeps it distinct from a
      // space.
      out += '+';
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

// Returns a view into the caller's text, which must outlive it. Text made only of white space is
// used up by the first loop and comes back empty.
std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters are all above 0x7F, so they never fall in this range
    // and stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace warderlyn::agent
