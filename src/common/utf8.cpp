/*
 * Walks bytes as a run of well-formed UTF-8 sequences and ill-formed prefixes. The validity check
 * stops at the first bad prefix, while the repair replaces it and goes on. Each step uses at least
 * one byte, so both loops end.
 */
#include "common/utf8.h"

namespace warderlyn {
namespace {

// Bytes of the well-formed sequence starting at `at` (1 for ASCII), or 0 with `consumed` set to
// the length of the maximal ill-formed prefix there.
std::size_t utf8_sequence_at(std::string_view text, std::size_t at, std::size_t& consumed) {
  // Plain char may be signed, and then bytes from 0x80 up would compare as negative.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall to the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    consumed = 1;
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char min = k == 1 ? low : 0x80;
    const unsigned char max = k == 1 ? high : 0xBF;
    // E2 82 41 fails at k = 2: two bytes are consumed, and 41 is then read afresh as ASCII.
    if (at + k >= text.size() || byte(at + k) < min || byte(at + k) > max) {
      consumed = k;
      return 0;
    }
  }
  return length;
}

}  // namespace

std::size_t append_utf8_at(std::string& out, std::string_view text, std::size_t at) {
  std::size_t consumed = 0;
  if (std::size_t length = utf8_sequence_at(text, at, consumed)) {
    out.append(text.substr(at, length));
    return length;
  }
  out += kReplacementCharacter;
  return consumed;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t consumed = 0;
    std::size_t length = utf8_sequence_at(bytes, i, consumed);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string text;
  // A starting size, not a limit: one bad byte grows to three.
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) i += append_utf8_at(text, bytes, i);
  return text;
}

}  // namespace warderlyn
