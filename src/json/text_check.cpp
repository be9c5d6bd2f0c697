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

// The first byte at or after `at` and before `stop` that is not plain, or `stop`. Eight bytes at a
// time while none of them is: a long string is most of a large reply.
std::size_t plain_run_end(std::string_view text, std::size_t at, std::size_t stop) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  while (at + 8 <= stop) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t slice_bytes, std::vector<TextStep>* steps)
      : text_(text), slice_(steps ? slice_bytes : 0), steps_(steps) {}

  Result<void> run() {
    skip_space();
    const std::size_t begin = at_;
    if (!value()) return failure();
    const std::size_t end = at_;
    skip_space();
    if (at_ != text_.size()) return failure();
    if (slice_ && steps_->empty()) steps_->push_back({TextStep::Values, begin, end});
    return success();
  }

 private:
  struct Frame {
    TextStep::Kind kind;
    bool emitted;
    // The member being read (an object's): where its name begins and ends.
    std::size_t member_begin;
    std::size_t name_end;
    // Completed values not yet in a step: from the first one's start to the last one's end. For
    // a string, the text not yet in a step.
    std::size_t run_first;
    std::size_t run_end;
  };

  Result<void> failure() const {
    if (depth_ > kMaxDepth)
      return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    if (out_of_range_) return fail("number out of range at byte " + std::to_string(at_));
    return fail("syntax error at byte " + std::to_string(at_ + 1));
  }

  // A NUL never belongs in JSON, so it stands for the end of the text as well.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void skip_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  bool value() {
    switch (peek()) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string(true);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    last_emitted_ = false;
    return true;
  }

  bool array() {
    if (!open(TextStep::OpenArray)) return false;
    Frame& frame = frames_[open_ - 1];
    ++at_;
    skip_space();
    if (peek() == ']') return close();
    for (;;) {
      if (frame.run_first == kNone) frame.run_first = at_;
      if (!value()) return false;
      completed(frame);
      skip_space();
      const char c = peek();
      if (c == ']') return close();
      if (c != ',') return false;
      ++at_;
      skip_space();
    }
  }

  bool object() {
    if (!open(TextStep::OpenObject)) return false;
    Frame& frame = frames_[open_ - 1];
    ++at_;
    skip_space();
    if (peek() == '}') return close();
    for (;;) {
      if (peek() != '"') return false;
      frame.member_begin = at_;
      if (frame.run_first == kNone) frame.run_first = at_;
      if (!string(false)) return false;
      frame.name_end = at_;
      skip_space();
      if (peek() != ':') return false;
      ++at_;
      skip_space();
      if (!value()) return false;
      completed(frame);
      skip_space();
      const char c = peek();
      if (c == '}') return close();
      if (c != ',') return false;
      ++at_;
      skip_space();
    }
  }

  // A value of `frame` has just ended.
  void completed(Frame& frame) {
    if (!last_emitted_) frame.run_end = at_;
    if (slice_ && at_ - cut_ >= full(frame)) cut_here();
  }

  // How much makes a slice full at a boundary inside `frame`. Slices end between the values of
  // the value already opened in steps (or of the outermost), so a long array of records is cut
  // between records; only a value inside them that holds twice as much is opened as well.
  std::size_t full(const Frame& frame) const {
    return frame.emitted || &frame == &frames_[0] ? slice_ : 2 * slice_;
  }

  // At the opening quote. Only a value's string may be cut, never a name.
  bool string(bool value) {
    const bool cuttable = value && slice_;
    if (cuttable) {
      frames_[open_++] = Frame{TextStep::OpenString, false, 0, 0, at_ + 1, at_ + 1};
    }
    ++at_;
    const std::size_t size = text_.size();
    for (;;) {
      // Plain bytes in one sweep, stopping where a slice would be full.
      const std::size_t stop =
          cuttable ? std::min(size, std::max(cut_ + full(frames_[open_ - 1]), at_ + 1)) : size;
      at_ = plain_run_end(text_, at_, stop);
      if (at_ >= size) return false;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') break;
      if (at_ == stop && kPlain[c]) {
        // Stopped on a full slice, between two characters.
      } else if (c == '\\') {
        if (!escape()) return false;
      } else if (c >= 0x80) {
        if (!multibyte()) return false;
      } else {
        return false;  // a control character
      }
      if (cuttable && at_ - cut_ >= full(frames_[open_ - 1])) {
        frames_[open_ - 1].run_end = at_;
        cut_here();
      }
    }
    if (cuttable) {
      Frame& frame = frames_[open_ - 1];
      frame.run_end = at_;
      finish(frame, at_);
    } else {
      last_emitted_ = false;
    }
    ++at_;
    return true;
  }

  // At a backslash.
  bool escape() {
    const char c = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        at_ += 2;
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int unit = code_unit(at_);
    if (unit < 0) return false;
    at_ += 6;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    // A high surrogate must be followed by an escaped low one.
    if (text_.substr(at_, 2) != "\\u") return false;
    const int low = code_unit(at_);
    if (low < 0xDC00 || low > 0xDFFF) return false;
    at_ += 6;
    return true;
  }

  // The four hexadecimal digits after "\u" at `at`, or -1.
  int code_unit(std::size_t at) const {
    if (at + 6 > text_.size()) return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      const int digit = hex_value(text_[i]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  // At a byte above 0x7F: one well-formed UTF-8 sequence (no overlong form, no surrogate,
  // nothing above U+10FFFF).
  bool multibyte() {
    auto byte = [this](std::size_t i) -> unsigned {
      return at_ + i < text_.size() ? static_cast<unsigned char>(text_[at_ + i]) : 0;
    };
    const unsigned lead = byte(0);
    auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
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
      return false;
    }
    if (!in(byte(1), low, high)) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!in(byte(i), 0x80, 0xBF)) return false;
    }
    at_ += length;
    return true;
  }

  bool number() {
    const std::size_t begin = at_;
    if (peek() == '-') ++at_;
    const std::size_t integer = at_;
    if (peek() == '0') {
      ++at_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++at_;
    } else {
      return false;
    }
    const std::size_t integer_end = at_;
    std::size_t fraction = at_, fraction_end = at_;
    if (peek() == '.') {
      ++at_;
      fraction = at_;
      if (!is_digit(peek())) return false;
      while (is_digit(peek())) ++at_;
      fraction_end = at_;
    }
    bool exponent = false;
    if (peek() == 'e' || peek() == 'E') {
      exponent = true;
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!is_digit(peek())) return false;
      while (is_digit(peek())) ++at_;
    }
    last_emitted_ = false;
    // Below 309 integer digits and without an exponent a number always fits a double.
    if (!exponent && integer_end - integer < 309) return true;
    double parsed = 0;
    const auto [end, error] = std::from_chars(text_.data() + begin, text_.data() + at_, parsed);
    if (error != std::errc::result_out_of_range) return true;
    // Out of range either way; only too large a number is refused (a tiny one reads as zero).
    if (overflows(integer, integer_end, fraction, fraction_end)) {
      out_of_range_ = true;
      return false;
    }
    return true;
  }

  // Whether the number's order of magnitude is above zero, given that it is not zero.
  bool overflows(std::size_t integer, std::size_t integer_end, std::size_t fraction,
                 std::size_t fraction_end) const {
    long long magnitude = 0;
    std::size_t first = integer;
    while (first < integer_end && text_[first] == '0') ++first;
    if (first < integer_end) {
      magnitude = static_cast<long long>(integer_end - first) - 1;
    } else {
      std::size_t at = fraction;
      while (at < fraction_end && text_[at] == '0') ++at;
      magnitude = -static_cast<long long>(at - fraction + 1);
    }
    std::size_t at = fraction_end;
    if (at < at_ && (text_[at] == 'e' || text_[at] == 'E')) {
      ++at;
      const bool negative = text_[at] == '-';
      if (text_[at] == '+' || text_[at] == '-') ++at;
      long long exponent = 0;
      for (; at < at_; ++at) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text_[at] - '0');
      }
      magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
  }

  bool open(TextStep::Kind kind) {
    if (++depth_ > kMaxDepth) return false;
    frames_[open_++] = Frame{kind, false, 0, 0, kNone, 0};
    return true;
  }

  // At the closer of the innermost array or object.
  bool close() {
    --depth_;
    finish(frames_[open_ - 1], at_);
    ++at_;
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

  std::string_view text_;
  std::size_t slice_;
  std::vector<TextStep>* steps_;
  std::size_t at_ = 0;
  std::size_t depth_ = 0;
  bool out_of_range_ = false;
  // Set by each value read: whether it went out in steps of its own.
  bool last_emitted_ = false;
  std::array<Frame, kMaxDepth + 1> frames_{};
  std::size_t open_ = 0;
  std::size_t cut_ = 0;
};

}  // namespace

Result<JsonText> check_json_text(std::shared_ptr<const TextStore> store, std::size_t slice_bytes) {
  JsonText checked;
  Scanner scanner(store->text(), slice_bytes, slice_bytes ? &checked.steps_ : nullptr);
  if (Result<void> read = scanner.run(); !read) return std::move(read).take_error();
  checked.store_ = std::move(store);
  return checked;
}

Result<JsonText> check_json_text(std::string text, std::size_t slice_bytes) {
  return check_json_text(std::make_shared<const OwnedText>(std::move(text)), slice_bytes);
}

bool is_json_text(std::string_view text) { return Scanner(text, 0, nullptr).run().ok(); }

}  // namespace warderlyn::json
