#include "json/text_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "json/parse.h"

namespace warderlyn::json {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Bytes a string holds as they stand, with nothing to check after them: printable ASCII but the
// quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// Bytes a number is written with; which order they may come in is checked once it has ended.
constexpr std::array<bool, 256> kNumeric = [] {
  std::array<bool, 256> numeric{};
  for (int c = '0'; c <= '9'; ++c) numeric[c] = true;
  for (char c : {'-', '+', '.', 'e', 'E'}) numeric[static_cast<unsigned char>(c)] = true;
  return numeric;
}();

// The first byte at or after `at` and before `stop` that is not plain, or `stop`. Eight bytes at a
// time while none of them is: a long string is most of a large reply.
std::size_t plain_run_end(const char* text, std::size_t at, std::size_t stop) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  while (at + 8 <= stop) {
    std::uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // A byte's high bit ends up set where it is below 0x20, zero (the quote or the backslash),
    // or 0x80 and above.
    const std::uint64_t special =
        ((word - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes) | word) & kHighs;
    if (special != 0) break;
    at += 8;
  }
  while (at < stop && kPlain[static_cast<unsigned char>(text[at])]) ++at;
  return at;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// How a character that needs a look beyond its first byte came out, given the bytes there are.
constexpr std::size_t kNeedMore = 0;
constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);

// The four hexadecimal digits after "\u" at `p`, or -1.
int code_unit(const char* p) {
  int unit = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = hex_value(p[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// At a backslash: the escape's length, kNeedMore or kInvalid. A high surrogate must be followed
// by an escaped low one.
std::size_t escape_length(const char* p, std::size_t size) {
  if (size < 2) return kNeedMore;
  switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return 2;
    case 'u':
      break;
    default:
      return kInvalid;
  }
  if (size < 6) return kNeedMore;
  const int unit = code_unit(p);
  if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return kInvalid;
  if (unit < 0xD800 || unit > 0xDBFF) return 6;
  if (size >= 7 && p[6] != '\\') return kInvalid;
  if (size >= 8 && p[7] != 'u') return kInvalid;
  if (size < 12) return kNeedMore;
  const int low = code_unit(p + 6);
  return low >= 0xDC00 && low <= 0xDFFF ? 12 : kInvalid;
}

// At a byte above 0x7F: the length of one well-formed UTF-8 sequence (no overlong form, no
// surrogate, nothing above U+10FFFF), kNeedMore or kInvalid.
std::size_t sequence_length(const char* p, std::size_t size) {
  auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
  const auto lead = static_cast<unsigned char>(p[0]);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kInvalid;
  }
  for (std::size_t i = 1; i < length && i < size; ++i) {
    const auto byte = static_cast<unsigned char>(p[i]);
    if (!(i == 1 ? in(byte, low, high) : in(byte, 0x80, 0xBF))) return kInvalid;
  }
  return size < length ? kNeedMore : length;
}

// Whether a number's order of magnitude is above zero, given that it is not zero.
bool overflows(std::string_view number, std::size_t integer, std::size_t integer_end,
               std::size_t fraction, std::size_t fraction_end) {
  long long magnitude = 0;
  std::size_t first = integer;
  while (first < integer_end && number[first] == '0') ++first;
  if (first < integer_end) {
    magnitude = static_cast<long long>(integer_end - first) - 1;
  } else {
    std::size_t at = fraction;
    while (at < fraction_end && number[at] == '0') ++at;
    magnitude = -static_cast<long long>(at - fraction + 1);
  }
  std::size_t at = fraction_end;
  if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
    ++at;
    const bool negative = number[at] == '-';
    if (number[at] == '+' || number[at] == '-') ++at;
    long long exponent = 0;
    for (; at < number.size(); ++at) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[at] - '0');
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

enum class NumberCheck { Fine, Malformed, OutOfRange };

// A whole number as JSON writes one; too large a number is refused (a tiny one reads as zero).
NumberCheck check_number(std::string_view number) {
  // Most are a few digits: nothing more to look at.
  if (number.size() <= 16) {
    const std::size_t digits = number[0] == '-' ? 1 : 0;
    bool plain = digits < number.size() && (number[digits] != '0' || number.size() == digits + 1);
    for (std::size_t i = digits; plain && i < number.size(); ++i) plain = is_digit(number[i]);
    if (plain) return NumberCheck::Fine;
  }
  std::size_t at = 0;
  auto peek = [&] { return at < number.size() ? number[at] : '\0'; };
  if (peek() == '-') ++at;
  const std::size_t integer = at;
  if (peek() == '0') {
    ++at;
  } else if (is_digit(peek())) {
    while (is_digit(peek())) ++at;
  } else {
    return NumberCheck::Malformed;
  }
  const std::size_t integer_end = at;
  std::size_t fraction = at, fraction_end = at;
  if (peek() == '.') {
    ++at;
    fraction = at;
    if (!is_digit(peek())) return NumberCheck::Malformed;
    while (is_digit(peek())) ++at;
    fraction_end = at;
  }
  bool exponent = false;
  if (peek() == 'e' || peek() == 'E') {
    exponent = true;
    ++at;
    if (peek() == '+' || peek() == '-') ++at;
    if (!is_digit(peek())) return NumberCheck::Malformed;
    while (is_digit(peek())) ++at;
  }
  if (at != number.size()) return NumberCheck::Malformed;
  // Below 309 integer digits and without an exponent a number always fits a double.
  if (!exponent && integer_end - integer < 309) return NumberCheck::Fine;
  double parsed = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (error != std::errc::result_out_of_range) return NumberCheck::Fine;
  return overflows(number, integer, integer_end, fraction, fraction_end) ? NumberCheck::OutOfRange
                                                                         : NumberCheck::Fine;
}

// A number that needs nothing more than a look at its bytes: digits with no needless leading zero,
// maybe a fraction, no exponent, and a byte after it before `last` that cannot belong to it. Its
// end, or null when the full check has to decide (or the piece ends first).
const char* plain_number_end(const char* p, const char* const last) {
  const char* const first = p;
  if (p < last && *p == '-') ++p;
  const char* const digits = p;
  if (p < last && *p == '0') {
    ++p;
  } else {
    while (p < last && is_digit(*p)) ++p;
    if (p == digits || p - digits > 300) return nullptr;
  }
  if (p < last && *p == '.') {
    const char* const fraction = ++p;
    while (p < last && is_digit(*p)) ++p;
    if (p == fraction) return nullptr;
  }
  if (p == last || kNumeric[static_cast<unsigned char>(*p)]) return nullptr;
  return p > first ? p : nullptr;
}

}  // namespace

// The reader's rules as a machine fed a piece of text at a time. Positions are offsets into the
// whole text; a token cut by the end of a piece (a number, a literal, an escape, a character of
// several bytes) is kept aside until the next piece completes it.
class TextChecker::Scanner {
 public:
  Scanner(std::size_t slice_bytes, std::vector<TextStep>* steps)
      : slice_(steps ? slice_bytes : 0), steps_(steps) {}

  bool feed(std::string_view bytes) {
    if (failed_) {
      end_ += bytes.size();
      return false;
    }
    data_ = bytes.data();
    base_ = end_;
    end_ += bytes.size();
    while (at_ < end_) {
      if (token_ != Token::None) {
        if (!continue_token()) return stop();
        continue;
      }
      const char* p = data_ + (at_ - base_);
      const char* const stop_at = data_ + (end_ - base_);
      while (p < stop_at && is_space(*p)) ++p;
      at_ = base_ + static_cast<std::size_t>(p - data_);
      if (p < stop_at && !structure(*p)) return stop();
    }
    return true;
  }

  Result<void> end() {
    if (!failed_) {
      data_ = nullptr;
      base_ = end_;
      if (token_ == Token::Number && !end_number(std::string_view(pending_))) {
        failed_ = true;
      } else if (token_ != Token::None || open_ > 0 || !top_done_) {
        failed_ = true;
      }
    }
    if (failed_) return failure();
    if (slice_ && steps_->empty()) steps_->push_back({TextStep::Values, top_begin_, top_end_});
    return success();
  }

  std::size_t size() const { return end_; }

 private:
  enum class Expect : std::uint8_t { Value, ValueOrClose, CommaOrClose, Name, NameOrClose, Colon };
  enum class Token : std::uint8_t { None, String, Number, Literal };

  struct Frame {
    TextStep::Kind kind;
    bool emitted;
    Expect expect;
    // The member being read (an object's): where its name begins and ends.
    std::size_t member_begin;
    std::size_t name_end;
    // Completed values not yet in a step: from the first one's start to the last one's end. For
    // a string, the text not yet in a step.
    std::size_t run_first;
    std::size_t run_end;
  };

  char byte(std::size_t at) const { return data_[at - base_]; }

  bool stop() {
    failed_ = true;
    return false;
  }

  Result<void> failure() const {
    if (depth_ > kMaxDepth)
      return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    if (out_of_range_) return fail("number out of range at byte " + std::to_string(at_));
    return fail("syntax error at byte " + std::to_string(at_ + 1));
  }

  Frame* container() {
    return open_ > 0 && frames_[open_ - 1].kind != TextStep::OpenString ? &frames_[open_ - 1]
                                                                        : nullptr;
  }

  // At a byte that is not white space, with no token open.
  bool structure(char c) {
    Frame* frame = container();
    if (!frame) return !top_done_ && value(c);
    const bool array = frame->kind == TextStep::OpenArray;
    switch (frame->expect) {
      case Expect::ValueOrClose:
        if (c == ']') return close();
        return value(c);
      case Expect::Value:
        return value(c);
      case Expect::CommaOrClose:
        if (c == (array ? ']' : '}')) return close();
        if (c != ',') return false;
        ++at_;
        frame->expect = array ? Expect::Value : Expect::Name;
        return true;
      case Expect::NameOrClose:
        if (c == '}') return close();
        [[fallthrough]];
      case Expect::Name:
        if (c != '"') return false;
        return member_run(*frame);
      case Expect::Colon:
        if (c != ':') return false;
        ++at_;
        frame->expect = Expect::Value;
        return true;
    }
    return false;
  }

  // At the first byte of a value.
  bool value(char c) {
    Frame* parent = container();
    if (parent && parent->kind == TextStep::OpenArray && parent->run_first == kNone) {
      parent->run_first = at_;
    }
    if (!parent) top_begin_ = at_;
    if (parent && parent->kind == TextStep::OpenArray && c != '-' && !is_digit(c) &&
        whole_value(c)) {
      return element_run(*parent);
    }
    switch (c) {
      case '{':
        return open(TextStep::OpenObject, Expect::NameOrClose);
      case '[':
        return open(TextStep::OpenArray, Expect::ValueOrClose);
      case '"': {
        // Cut only once it reaches the end of a slice (see continue_string).
        const std::size_t limit = slice_ ? cut_ + (open_ == 0 ? slice_ : 2 * slice_) : kNone;
        if (const std::size_t quote = whole_string(limit); quote != kNone) {
          at_ = quote + 1;
          return ended();
        }
        start_string(true);
        return continue_string();
      }
      case 't':
        word_ = "true";
        break;
      case 'f':
        word_ = "false";
        break;
      case 'n':
        word_ = "null";
        break;
      default: {
        if (c != '-' && !is_digit(c)) return false;
        if (parent && parent->kind == TextStep::OpenArray) return number_run(*parent);
        const char* const first = data_ + (at_ - base_);
        if (const char* const last = plain_number_end(first, data_ + (end_ - base_))) {
          at_ += static_cast<std::size_t>(last - first);
          return ended();
        }
        token_ = Token::Number;
        token_begin_ = at_;
        pending_.clear();
        return continue_number();
      }
    }
    const std::size_t length = std::strlen(word_);
    if (end_ - at_ >= length && std::memcmp(data_ + (at_ - base_), word_, length) == 0) {
      at_ += length;
      return ended();
    }
    token_ = Token::Literal;
    matched_ = 0;
    return continue_literal();
  }

  // At the quote of a name in `object`: that member and those after it, one after another, in
  // one loop while each value is one read in one go (most members of a large array's records).
  // Anything else, and the end of the piece, go the general way from where the loop stands.
  bool member_run(Frame& object) {
    const char* const last = data_ + (end_ - base_);
    auto skip_space = [last](const char* p) {
      while (p < last && is_space(*p)) ++p;
      return p;
    };
    auto stand_at = [this](const char* p) {
      at_ = base_ + static_cast<std::size_t>(p - data_);
      return true;
    };
    for (;;) {
      object.member_begin = at_;
      if (object.run_first == kNone) object.run_first = at_;
      const std::size_t quote = whole_string(kNone);
      if (quote == kNone) {
        start_string(false);
        return continue_string();
      }
      at_ = quote + 1;
      object.name_end = at_;
      object.expect = Expect::Colon;
      const char* p = skip_space(data_ + (at_ - base_));
      if (p == last || *p != ':') return stand_at(p);
      object.expect = Expect::Value;
      p = skip_space(p + 1);
      stand_at(p);
      if (p == last || !whole_value(*p)) return true;
      last_emitted_ = false;
      object.run_end = at_;
      object.expect = Expect::CommaOrClose;
      if (slice_ && at_ - cut_ >= full(object)) cut_here();
      p = skip_space(data_ + (at_ - base_));
      if (p == last || *p != ',') return stand_at(p);
      object.expect = Expect::Name;
      p = skip_space(p + 1);
      stand_at(p);
      if (p == last || *p != '"') return true;
    }
  }

  // An element of `array` read in one go has just ended at `at_`: the elements after it, one
  // after another while each is read so. Anything else goes the general way from where it begins.
  bool element_run(Frame& array) {
    const char* const last = data_ + (end_ - base_);
    for (;;) {
      last_emitted_ = false;
      array.run_end = at_;
      array.expect = Expect::CommaOrClose;
      if (slice_ && at_ - cut_ >= full(array)) cut_here();
      const char* p = data_ + (at_ - base_);
      while (p < last && is_space(*p)) ++p;
      if (p < last && *p == ',') {
        array.expect = Expect::Value;
        for (++p; p < last && is_space(*p);) ++p;
      }
      at_ = base_ + static_cast<std::size_t>(p - data_);
      if (array.expect != Expect::Value || p == last) return true;
      if (array.run_first == kNone) array.run_first = at_;
      if (!whole_value(*p)) return true;
    }
  }

  // At the first byte of a value: a string, a number or a literal read in one go, `at_`
  // moved past it, or false with nothing read.
  bool whole_value(char c) {
    const char* const first = data_ + (at_ - base_);
    if (c == '"') {
      const std::size_t quote = whole_string(slice_ ? cut_ + 2 * slice_ : kNone);
      if (quote == kNone) return false;
      at_ = quote + 1;
      return true;
    }
    if (c == '-' || is_digit(c)) {
      const char* const last = plain_number_end(first, data_ + (end_ - base_));
      if (!last) return false;
      at_ += static_cast<std::size_t>(last - first);
      return true;
    }
    const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : c == 'n' ? "null" : "";
    if (word.empty() || end_ - at_ < word.size() || std::memcmp(first, word.data(), word.size())) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  // A value read in one go has just ended at `at_`.
  bool ended() {
    last_emitted_ = false;
    completed();
    return true;
  }

  // A string at `at_` read in one go when it ends, closing quote and all, before `limit` and the
  // piece do: where that quote is. kNone leaves it to the byte-by-byte way, which also cuts it
  // and tells what is wrong with it.
  std::size_t whole_string(std::size_t limit) const {
    if (limit <= at_ + 1) return kNone;
    const std::size_t stop = std::min(limit, end_) - base_;
    std::size_t at = at_ + 1 - base_;
    for (;;) {
      at = plain_run_end(data_, at, stop);
      if (at >= stop) return kNone;
      const auto c = static_cast<unsigned char>(data_[at]);
      if (c == '"') return base_ + at;
      std::size_t length = kInvalid;
      if (c == '\\') {
        length = escape_length(data_ + at, stop - at);
      } else if (c >= 0x80) {
        length = sequence_length(data_ + at, stop - at);
      }
      if (length == kInvalid || length == kNeedMore) return kNone;
      at += length;
    }
  }

  // A value has just ended at `at_`.
  void completed() {
    Frame* frame = container();
    if (!frame) {
      top_done_ = true;
      top_end_ = at_;
      return;
    }
    if (!last_emitted_) frame->run_end = at_;
    frame->expect = Expect::CommaOrClose;
    if (slice_ && at_ - cut_ >= full(*frame)) cut_here();
  }

  bool continue_token() {
    switch (token_) {
      case Token::String:
        return continue_string();
      case Token::Number:
        return continue_number();
      case Token::Literal:
        return continue_literal();
      case Token::None:
        break;
    }
    return true;
  }

  bool continue_literal() {
    const std::size_t length = std::strlen(word_);
    while (matched_ < length && at_ < end_) {
      if (byte(at_) != word_[matched_]) return false;
      ++matched_;
      ++at_;
    }
    if (matched_ < length) return true;
    token_ = Token::None;
    last_emitted_ = false;
    completed();
    return true;
  }

  // The bytes of a number run up to the first that cannot belong to one; the order they come in
  // is checked there.
  bool continue_number() {
    const std::size_t from = at_;
    const char* const first = data_ + (from - base_);
    const char* const last = data_ + (end_ - base_);
    const char* p = first;
    while (p < last && kNumeric[static_cast<unsigned char>(*p)]) ++p;
    at_ = from + static_cast<std::size_t>(p - first);
    if (at_ == end_) {
      pending_.append(data_ + (from - base_), at_ - from);
      return true;
    }
    if (pending_.empty()) {
      return end_number(std::string_view(data_ + (token_begin_ - base_), at_ - token_begin_));
    }
    pending_.append(data_ + (from - base_), at_ - from);
    return end_number(std::string_view(pending_));
  }

  // At the first of an array's numbers: it and those that follow it, one after another, in one
  // loop (a long array of numbers is a common large reply). A number the piece cuts short, and
  // whatever is not a number after a comma, go the general way.
  bool number_run(Frame& array) {
    const char* const last = data_ + (end_ - base_);
    const char* p = data_ + (at_ - base_);
    for (;;) {
      const char* const first = p;
      at_ = base_ + static_cast<std::size_t>(first - data_);
      if (array.run_first == kNone) array.run_first = at_;
      if (const char* const plain = plain_number_end(first, last)) {
        p = plain;
        at_ += static_cast<std::size_t>(p - first);
      } else {
        while (p < last && kNumeric[static_cast<unsigned char>(*p)]) ++p;
        if (p == last) {
          token_ = Token::Number;
          token_begin_ = at_;
          pending_.clear();
          return continue_number();
        }
        at_ += static_cast<std::size_t>(p - first);
        if (!number_fits(std::string_view(first, static_cast<std::size_t>(p - first))))
          return false;
      }
      last_emitted_ = false;
      array.run_end = at_;
      array.expect = Expect::CommaOrClose;
      if (slice_ && at_ - cut_ >= full(array)) cut_here();
      if (*p != ',') return true;
      const char* next = p + 1;
      while (next < last && is_space(*next)) ++next;
      if (next == last || (*next != '-' && !is_digit(*next))) {
        at_ = base_ + static_cast<std::size_t>(next - data_);
        array.expect = Expect::Value;
        return true;
      }
      p = next;
    }
  }

  // Whether a whole number's text is well formed and in range; out of range is noted as such.
  bool number_fits(std::string_view number) {
    switch (check_number(number)) {
      case NumberCheck::Malformed:
        return false;
      case NumberCheck::OutOfRange:
        out_of_range_ = true;
        return false;
      case NumberCheck::Fine:
        return true;
    }
    return false;
  }

  bool end_number(std::string_view number) {
    if (!number_fits(number)) return false;
    token_ = Token::None;
    pending_.clear();
    last_emitted_ = false;
    completed();
    return true;
  }

  // At the opening quote. Only a value's string may be cut, never a name.
  void start_string(bool value) {
    in_name_ = !value;
    cuttable_ = value && slice_;
    if (cuttable_) {
      frames_[open_++] = Frame{TextStep::OpenString, false, Expect::Value, 0, 0, at_ + 1, at_ + 1};
    }
    ++at_;
    token_ = Token::String;
    pending_.clear();
  }

  bool continue_string() {
    if (!pending_.empty() && !finish_pending()) return false;
    while (token_ == Token::String && pending_.empty() && at_ < end_) {
      // Plain bytes in one sweep, stopping where a slice would be full: at the first boundary
      // between characters from there on, though never before the string's first character. A
      // piece may end right there; the next one then stops at once.
      std::size_t stop = end_;
      if (cuttable_) {
        const Frame& open = frames_[open_ - 1];
        stop = std::min(end_, std::max({cut_ + full(open), open.run_first + 1, at_}));
      }
      at_ = base_ + plain_run_end(data_, at_ - base_, stop - base_);
      if (at_ == end_) return true;
      const auto c = static_cast<unsigned char>(byte(at_));
      if (c == '"') return end_string();
      if (at_ == stop && kPlain[c]) {
        // Stopped on a full slice, between two characters.
      } else if (c == '\\' || c >= 0x80) {
        const std::size_t available = end_ - at_;
        const char* p = data_ + (at_ - base_);
        const std::size_t length =
            c == '\\' ? escape_length(p, available) : sequence_length(p, available);
        if (length == kInvalid) return false;
        if (length == kNeedMore) {
          pending_begin_ = at_;
          pending_.assign(p, available);
          at_ = end_;
          return true;
        }
        at_ += length;
      } else {
        return false;  // a control character
      }
      string_cut();
    }
    return true;
  }

  // An escape or a character cut by the end of the last piece, with bytes of this one.
  bool finish_pending() {
    const std::size_t had = pending_.size();
    pending_.append(data_ + (at_ - base_), std::min<std::size_t>(12, end_ - at_));
    const std::size_t length = pending_[0] == '\\'
                                   ? escape_length(pending_.data(), pending_.size())
                                   : sequence_length(pending_.data(), pending_.size());
    if (length == kInvalid) {
      at_ = pending_begin_;
      return false;
    }
    if (length == kNeedMore) {
      at_ = end_;
      return true;
    }
    at_ += length - had;
    pending_.clear();
    string_cut();
    return true;
  }

  void string_cut() {
    if (cuttable_ && at_ - cut_ >= full(frames_[open_ - 1])) {
      frames_[open_ - 1].run_end = at_;
      cut_here();
    }
  }

  // At the closing quote.
  bool end_string() {
    token_ = Token::None;
    if (cuttable_) {
      Frame& frame = frames_[open_ - 1];
      frame.run_end = at_;
      finish(frame, at_);
    } else {
      last_emitted_ = false;
    }
    ++at_;
    if (in_name_) {
      Frame& object = *container();
      object.name_end = at_;
      object.expect = Expect::Colon;
      return true;
    }
    completed();
    return true;
  }

  // How much makes a slice full at a boundary inside `frame`. Slices end between the values of
  // the value already opened in steps (or of the outermost), so a long array of records is cut
  // between records; only a value inside them that holds twice as much is opened as well.
  std::size_t full(const Frame& frame) const {
    return frame.emitted || &frame == &frames_[0] ? slice_ : 2 * slice_;
  }

  bool open(TextStep::Kind kind, Expect expect) {
    if (++depth_ > kMaxDepth) return false;
    frames_[open_++] = Frame{kind, false, expect, 0, 0, kNone, 0};
    ++at_;
    return true;
  }

  // At the closer of the innermost array or object.
  bool close() {
    --depth_;
    finish(frames_[open_ - 1], at_);
    ++at_;
    completed();
    return true;
  }

  // The innermost open value ends at `closer`.
  void finish(Frame& frame, std::size_t closer) {
    last_emitted_ = frame.emitted;
    if (frame.emitted) {
      emit_run(frame);
      steps_->push_back({TextStep::Close, 0, 0});
      cut_ = closer + 1;
    }
    --open_;
  }

  void emit_run(Frame& frame) {
    if (frame.kind == TextStep::OpenString) {
      if (frame.run_end > frame.run_first) {
        steps_->push_back({TextStep::StringText, frame.run_first, frame.run_end});
      }
      frame.run_first = frame.run_end;
      return;
    }
    if (frame.run_first != kNone && frame.run_end > frame.run_first) {
      steps_->push_back({TextStep::Values, frame.run_first, frame.run_end});
    }
    frame.run_first = kNone;
  }

  // A slice is full: every open value not yet opened in a step is, and what they hold so far
  // goes out, so the next slice starts here.
  void cut_here() {
    std::size_t first = 0;
    while (first < open_ && frames_[first].emitted) ++first;
    if (first > 0) emit_run(frames_[first - 1]);
    for (std::size_t i = first; i < open_; ++i) {
      if (i > 0 && frames_[i - 1].kind == TextStep::OpenObject) {
        steps_->push_back({TextStep::Name, frames_[i - 1].member_begin, frames_[i - 1].name_end});
      }
      steps_->push_back({frames_[i].kind, 0, 0});
      frames_[i].emitted = true;
      emit_run(frames_[i]);
    }
    cut_ = at_;
  }

  std::size_t slice_;
  std::vector<TextStep>* steps_;
  // The piece being read: its bytes, where it begins and ends in the whole text.
  const char* data_ = nullptr;
  std::size_t base_ = 0;
  std::size_t end_ = 0;
  std::size_t at_ = 0;
  bool failed_ = false;
  std::size_t depth_ = 0;
  bool out_of_range_ = false;
  // The outermost value: where it begins and ends, and whether it has.
  std::size_t top_begin_ = 0;
  std::size_t top_end_ = 0;
  bool top_done_ = false;
  // The token being read.
  Token token_ = Token::None;
  bool in_name_ = false;
  bool cuttable_ = false;
  const char* word_ = "";
  std::size_t matched_ = 0;
  std::size_t token_begin_ = 0;
  // The part of a token the last piece ended in: a number's bytes, or an escape's or a
  // character's, which begins at pending_begin_.
  std::string pending_;
  std::size_t pending_begin_ = 0;
  // Set by each value read: whether it went out in steps of its own.
  bool last_emitted_ = false;
  std::array<Frame, kMaxDepth + 2> frames_{};
  std::size_t open_ = 0;
  std::size_t cut_ = 0;
};

TextChecker::TextChecker(std::size_t slice_bytes)
    : scanner_(std::make_unique<Scanner>(slice_bytes, slice_bytes ? &steps_ : nullptr)) {}

TextChecker::~TextChecker() = default;

bool TextChecker::feed(std::string_view bytes) { return scanner_->feed(bytes); }

std::size_t TextChecker::size() const { return scanner_->size(); }

Result<JsonText> TextChecker::finish(std::shared_ptr<const TextStore> store) {
  if (Result<void> read = scanner_->end(); !read) return std::move(read).take_error();
  if (store->text().size() != scanner_->size()) return fail("not the text that was checked");
  JsonText checked;
  checked.store_ = std::move(store);
  checked.steps_ = std::move(steps_);
  return checked;
}

Result<JsonText> check_json_text(std::shared_ptr<const TextStore> store, std::size_t slice_bytes) {
  TextChecker checker(slice_bytes);
  checker.feed(store->text());
  return checker.finish(std::move(store));
}

Result<JsonText> check_json_text(std::string text, std::size_t slice_bytes) {
  return check_json_text(std::make_shared<const OwnedText>(std::move(text)), slice_bytes);
}

bool is_json_text(std::string_view text) {
  TextChecker::Scanner scanner(0, nullptr);
  scanner.feed(text);
  return scanner.end().ok();
}

}  // namespace warderlyn::json
