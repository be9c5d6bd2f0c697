#pragma once
// Read-only text with an owner of its own: a string of the program's, or bytes that live
// elsewhere (a memory file another process can map as well). The text stays valid, and the same,
// for as long as anyone holds the store.

#include <string>
#include <string_view>
#include <utility>

namespace warderlyn {

class TextStore {
 public:
  virtual ~TextStore() = default;
  virtual std::string_view text() const = 0;
};

class OwnedText final : public TextStore {
 public:
  explicit OwnedText(std::string text) : text_(std::move(text)) {}
  std::string_view text() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace warderlyn
