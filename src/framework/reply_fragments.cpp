/*
 * Turns a JSON value into pieces of step text by walking it depth first. At each value, write()
 * asks fits() whether the text is small: a small one joins the current run of whole values, a
 * larger one is opened, filled by further calls and closed. All steps go into one buffer, which is
 * cut into a piece once it reaches the piece size, so a value may be opened in one piece and
 * closed in a later one. finish() has to come last, as it flushes the remaining buffer.
 */
#include "framework/reply_fragments.h"

#include <string_view>

#include "json/write.h"

namespace warderlyn::framework {
namespace {

// Worst case of a number's or literal's text.
constexpr std::size_t kScalarBytes = 24;

// Estimates the text length without producing it. The budget is shared by reference across the
// whole recursion, so siblings draw on the same sum and the walk stops at the first overrun. For
// ["ab"] it spends 2 for the brackets, 1 for a comma and 4 for the quoted string, 7 in all.
// Escapes are not counted, so a string full of them comes out longer than estimated.
bool fits(const Json& value, std::size_t& budget) {
  auto spend = [&budget](std::size_t bytes) {
    if (bytes > budget) return false;
    budget -= bytes;
    return true;
  };
  switch (value.type()) {
    case Json::value_t::string:
      return spend(value.get_ref<const std::string&>().size() + 2);
    case Json::value_t::array:
      if (!spend(2)) return false;
      for (const Json& element : value.get_ref<const Json::array_t&>()) {
        if (!spend(1) || !fits(element, budget)) return false;
      }
      return true;
    case Json::value_t::object:
      if (!spend(2)) return false;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
        if (!spend(key.size() + 4) || !fits(member, budget)) return false;
      }
      return true;
    default:
      return spend(kScalarBytes);
  }
}

// A UTF-8 text cut at most `bytes` in, never inside a character.
std::size_t slice_end(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // If stepping back over continuation bytes reaches the start, the cut is made at `bytes` after
  // all: an empty slice would keep the caller's loop from ever ending.
  return end == 0 ? bytes : end;
}

class FragmentWriter {
 public:
  // With the default piece of 256 KiB a value counts as small up to 16 KiB; the floor of 64 keeps
  // numbers and literals, at 24 each, on the small side for any piece size.
  explicit FragmentWriter(std::size_t piece_bytes)
      : piece_bytes_(piece_bytes), whole_bytes_(std::max<std::size_t>(piece_bytes / 16, 64)) {
    current_.reserve(piece_bytes_ + whole_bytes_);
  }

  std::vector<std::string> finish() {
    end_piece();
    return std::move(pieces_);
  }

  // `key` is null inside an array and at the top.
  void write(const Json& value, const std::string* key) {
    std::size_t budget = whole_bytes_;
    if (fits(value, budget)) return whole(value, key);
    // The opening steps carry no name, so a member's key has to go out just before its value is
    // opened.
    if (key) named(*key);
    if (value.is_string()) {
      step("[2]");
      std::string_view text = value.get_ref<const std::string&>();
      while (!text.empty()) {
        const std::size_t end = slice_end(text, whole_bytes_);
        begin_step();
        current_ += "[6,";
        json::append_string(current_, text.substr(0, end));
        current_ += ']';
        text.remove_prefix(end);
        after_step();
      }
    } else if (value.is_array()) {
      step("[0]");
      for (const Json& element : value.get_ref<const Json::array_t&>()) write(element, nullptr);
    } else {
      // Only an object gets here, since a scalar always fits the budget of at least 64. An
      // object's members go through the same size test, each with its own name.
      step("[1]");
      for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
        write(member, &name);
      }
    }
    step("[3]");
  }

 private:
  void whole(const Json& value, const std::string* key) {
    // Neighbouring small values share one step, left open between calls: 1 and 2 in a large array
    // become [5,1,2]. Any other step, or the end of the piece, closes it.
    if (!values_open_) {
      begin_step();
      current_ += "[5";
      values_open_ = true;
    }
    current_ += ',';
    if (key) {
      json::append_string(current_, *key);
      current_ += ',';
    }
    json::append_json(current_, value);
    if (current_.size() >= piece_bytes_) end_piece();
  }

  void named(const std::string& key) {
    begin_step();
    current_ += "[4,";
    json::append_string(current_, key);
    current_ += ']';
    after_step();
  }

  void step(std::string_view text) {
    begin_step();
    current_ += text;
    after_step();
  }

  // An open run of values has to be closed before the separator is added, or the comma would land
  // inside that run. An empty buffer means a new piece, whose outer array starts here.
  void begin_step() {
    if (values_open_) {
      current_ += ']';
      values_open_ = false;
    }
    current_ += current_.empty() ? '[' : ',';
  }

  void after_step() {
    if (current_.size() >= piece_bytes_) end_piece();
  }

  // Closes the run of values, if one is open, and then the piece's outer array, so that each piece
  // parses alone. Does nothing on an empty buffer, so no empty piece is produced.
  void end_piece() {
    if (current_.empty()) return;
    if (values_open_) current_ += ']';
    values_open_ = false;
    current_ += ']';
    pieces_.push_back(std::move(current_));
    // A moved-from string has unspecified content, and begin_step relies on an empty buffer to
    // recognise a new piece.
    current_.clear();
    current_.reserve(piece_bytes_ + whole_bytes_);
  }

  std::size_t piece_bytes_;
  std::size_t whole_bytes_;
  std::string current_;
  bool values_open_ = false;
  std::vector<std::string> pieces_;
};

}  // namespace

// `bytes` is a copy here, so the walk can use it up as its budget.
bool is_small_value(const Json& value, std::size_t bytes) { return fits(value, bytes); }

std::vector<std::string> reply_fragments(const Json& value, std::size_t piece_bytes) {
  FragmentWriter writer(piece_bytes);
  writer.write(value, nullptr);
  return writer.finish();
}

}  // namespace warderlyn::framework
