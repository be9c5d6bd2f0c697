#include "json/parse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "json/read.h"
#include "json/write.h"
#include "support/case_text.h"

namespace warderlyn::json {
namespace {

std::string nested(std::size_t levels, char open, char close) {
  return std::string(levels, open) + std::string(levels, close);
}

// `{"a":{"a":...{}...}}` with `levels` objects.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 1; i < levels; ++i) text += "{\"a\":";
  text += "{}";
  text += std::string(levels - 1, '}');
  return text;
}

using testing::CaseText;

struct DocumentCase {
  std::string name;
  CaseText text;
  bool accepted;
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class DocumentRules : public ::testing::TestWithParam<DocumentCase> {};

// The untyped and the typed reader must agree on what is JSON.
TEST_P(DocumentRules, BothReadersAgree) {
  const DocumentCase& c = GetParam();
  const std::string text = c.text.get();
  auto untyped = parse_json(text);
  auto document = parse_document(text);
  EXPECT_EQ(untyped.ok(), c.accepted) << (untyped ? write_json(*untyped) : untyped.error());
  EXPECT_EQ(document.ok(), c.accepted) << (document ? "" : document.error());
}

INSTANTIATE_TEST_SUITE_P(
    Json, DocumentRules,
    ::testing::Values(DocumentCase{"white_space_around", " \t\r\n{\"a\":[1,2]} \n\t\r", true},
                      DocumentCase{"scalar_document", "42", true},
                      DocumentCase{"null_document", "null", true},
                      DocumentCase{"empty_text", "", false},
                      DocumentCase{"only_white_space", "  \n", false},
                      DocumentCase{"byte_order_mark", "\xEF\xBB\xBF{}", false},
                      DocumentCase{"trailing_text", "{} x", false},
                      DocumentCase{"second_document", "{}{}", false},
                      DocumentCase{"trailing_nul", std::string("{}\0", 3), false},
                      DocumentCase{"form_feed_is_not_white_space", "{}\f", false},
                      DocumentCase{"comment", "{} // note", false},
                      DocumentCase{"invalid_utf8_in_string", "[\"\xC3\x28\"]", false},
                      DocumentCase{"overlong_utf8", "[\"\xC0\xAF\"]", false},
                      DocumentCase{"lone_surrogate_escape", "[\"\\ud800\"]", false},
                      DocumentCase{"surrogate_pair_escape", "[\"\\ud83d\\ude00\"]", true},
                      DocumentCase{"number_beyond_double", "[1e400]", false},
                      DocumentCase{"leading_zero", "[01]", false},
                      DocumentCase{"arrays_127_levels", nested(127, '[', ']'), true},
                      DocumentCase{"arrays_128_levels", nested(128, '[', ']'), false},
                      DocumentCase{"objects_127_levels", nested_objects(127), true},
                      DocumentCase{"objects_128_levels", nested_objects(128), false},
                      DocumentCase{"far_too_deep",
                                   CaseText::made([] { return nested(200000, '[', ']'); }), false}),
    [](const auto& info) { return info.param.name; });

TEST(ParseJson, RepeatedNameKeepsFirstPositionAndLastValue) {
  auto small = parse_json(R"({"a":1,"b":{"x":1,"x":[2]},"a":3})");
  ASSERT_TRUE(small) << small.error();
  EXPECT_EQ(write_json(*small), R"({"a":3,"b":{"x":[2]}})");

  // Larger objects take another path through the assembly; the rule must not change with size.
  std::string text = "{";
  std::string expected = "{";
  for (int i = 0; i < 40; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"k" + std::to_string(i) + "\":" + std::to_string(i == 7 ? 100 : i) + ",";
  }
  text += "\"k7\":100}";
  expected.back() = '}';
  auto large = parse_json(text);
  ASSERT_TRUE(large) << large.error();
  EXPECT_EQ(write_json(*large), expected);
}

TEST(ParseDocument, KeepsRepeatedNamesUntilReadAsUntyped) {
  auto document = parse_document(R"({"a":1,"a":2})");
  ASSERT_TRUE(document) << document.error();
  const JsonView root(*document);
  EXPECT_EQ(root.size(), 2u);
  EXPECT_EQ(write_json(root.to_json()), R"({"a":2})");
}

TEST(ParseJson, IntegersKeepSixtyFourBitsAndRoundBeyond) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"[18446744073709551615]", "[18446744073709551615]"},
      {"[-9223372036854775808]", "[-9223372036854775808]"},
      {"[0,-0,-1]", "[0,0,-1]"},
      {"[18446744073709551616]", "[18446744073709551616.0]"},
      {"[-9223372036854775809]", "[-9223372036854775808.0]"},
  };
  for (const Case& c : cases) {
    auto value = parse_json(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(write_json(*value), c.written) << c.text;
  }
}

TEST(ParseJson, FailureTextNeverQuotesTheInput) {
  auto bad = parse_json("[\"\xFF\xFE secret\"]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().find("secret"), std::string::npos) << bad.error();
  EXPECT_EQ(parse_json(nested(128, '[', ']')).error(), "nesting deeper than 127 levels");
  EXPECT_EQ(parse_json("\xEF\xBB\xBF{}").error(), "a byte-order mark is not JSON");
}

}  // namespace
}  // namespace warderlyn::json
