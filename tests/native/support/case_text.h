#pragma once
// The input text of a table case: written out, or made when the test runs. Every test process
// registers every case of the table (CTest starts one process per test), and gtest copies each
// case's value several times while it does, so a case of megabytes cost every test process
// seconds before its one test began.

#include <functional>
#include <string>
#include <utility>

namespace warderlyn::testing {

class CaseText {
 public:
  CaseText(const char* text) : text_(text) {}
  CaseText(std::string text) : text_(std::move(text)) {}

  // Made only when a test asks for it.
  static CaseText made(std::function<std::string()> make) {
    CaseText text{std::string()};
    text.make_ = std::move(make);
    return text;
  }

  std::string get() const { return make_ ? make_() : text_; }

 private:
  std::string text_;
  std::function<std::string()> make_;
};

}  // namespace warderlyn::testing
