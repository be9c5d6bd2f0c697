#include "common/utf8.h"

namespace warderlyn {

namespace {

// Bytes of the well-formed sequence at `p`, or 0 with `consumed` set to the length of the
// maximal ill-formed prefix there.
std::size_t sequence_at(const unsigned char* p, const unsigned char* end, std::size_t& consumed) {
  unsigned char c = *p;
  if (c < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (p + i >= end || p[i] < min || p[i] > max) {
      consumed = i;
      return 0;
    }
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    std::size_t consumed = 0;
    std::size_t length = sequence_at(p, end, consumed);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = p + bytes.size();
  while (p < end) {
    std::size_t consumed = 0;
    std::size_t length = sequence_at(p, end, consumed);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      p += consumed;
    } else {
      text.append(bytes.substr(static_cast<std::size_t>(p - begin), length));
      p += length;
    }
  }
  return text;
}

}  // namespace warderlyn
