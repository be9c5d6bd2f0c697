#pragma once
// A JSON text checked without building its value, for replies the program only passes on: the
// rules of the strict reader (json/parse.h) in one pass over the bytes, nothing allocated per
// value. The same pass can mark where the text is cut into slices of about a given size that each
// parse on their own, so that whoever reads it can rebuild the value a slice at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "common/text_store.h"

namespace warderlyn::json {

// One step of rebuilding a cut text, applied in order to a stack of open values. `begin` and
// `end` are byte offsets into the text.
struct TextStep {
  enum Kind : std::uint8_t {
    OpenArray = 0,
    OpenObject = 1,
    OpenString = 2,
    Close = 3,       // the open value is placed in its parent, or becomes the result
    Name = 4,        // the slice is the quoted name of the member opened next
    Values = 5,      // whole values: elements of the open array ("v,v"), members of the open
                     // object ("\"n\":v,\"m\":w"), or with nothing open the one value
    StringText = 6,  // the slice is more of the open string, as written between its quotes
  };
  Kind kind;
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const TextStep&, const TextStep&) = default;
};

// A text known to be one JSON document, with its cuts when some were asked for.
class JsonText {
 public:
  std::string_view text() const { return store_->text(); }
  const std::shared_ptr<const TextStore>& store() const { return store_; }
  // Empty when no cuts were asked for; otherwise the steps rebuild the whole value.
  const std::vector<TextStep>& steps() const { return steps_; }

 private:
  friend class TextChecker;
  std::shared_ptr<const TextStore> store_;
  std::vector<TextStep> steps_;
};

// The check fed a piece at a time, each right after the one before, as a text arrives: nothing
// of a piece is kept once it has been read but the end of a token it cuts short.
class TextChecker {
 public:
  // `slice_bytes` above 0 asks for cuts (see check_json_text).
  explicit TextChecker(std::size_t slice_bytes = 0);
  ~TextChecker();
  TextChecker(const TextChecker&) = delete;
  TextChecker& operator=(const TextChecker&) = delete;

  // False once the bytes so far can no longer begin one JSON document.
  bool feed(std::string_view bytes);
  // The bytes fed so far.
  std::size_t size() const;
  // The text has ended; `store` holds exactly the bytes fed and becomes the checked text's.
  Result<JsonText> finish(std::shared_ptr<const TextStore> store);

 private:
  class Scanner;
  friend bool is_json_text(std::string_view text);
  std::vector<TextStep> steps_;
  std::unique_ptr<Scanner> scanner_;
};

// Fails with the strict reader's kind of text when the text is not JSON. `slice_bytes` above 0
// asks for cuts: a slice ends at the first boundary between values, or between characters of a
// string, after that many bytes (a name or a number is never cut).
Result<JsonText> check_json_text(std::shared_ptr<const TextStore> store,
                                 std::size_t slice_bytes = 0);
Result<JsonText> check_json_text(std::string text, std::size_t slice_bytes = 0);

// The same check, on text that stays where it is.
bool is_json_text(std::string_view text);

}  // namespace warderlyn::json
