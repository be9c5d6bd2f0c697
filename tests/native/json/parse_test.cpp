/*
 * Pins down which texts count as JSON and what becomes of repeated names, large integers and
 * failure messages. A table of named texts is run through the untyped parser, the document parser
 * and the two text checks, and the four must give the same verdict. The tests after it parse a
 * text and compare its written form, so they rely on the writer as well as the parser. Two helpers
 * build deeply nested texts for both sides of the limit of 127 levels.
 */
#include "json/parse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "json/read.h"
#include "json/text_check.h"
#include "json/write.h"
#include "support/case_text.h"

namespace warderlyn::json {
namespace {

// nested(3, '[', ']') gives `[[[]]]`: the innermost pair is empty and counts as a level of its
// own.
std::string nested(std::size_t levels, char open, char close) {
  return std::string(levels, open) + std::string(levels, close);
}

// `{"a":{"a":...{}...}}` with `levels` objects.
std::string nested_objects(std::size_t levels) {
  // The loop starts at 1 because the innermost `{}` is itself a level: for 3 levels it adds two
  // openings, then `{}`, then two closings. `levels` must be at least 1, since `levels - 1` is
  // unsigned.
  std::string text;
  for (std::size_t i = 1; i < levels; ++i) text += "{\"a\":";
  text += "{}";
  text += std::string(levels - 1, '}');
  return text;
}

using testing::CaseText;

struct DocumentCase {
  std::string name;
  // Holds a ready text or, through `made`, a function that builds a long one, such as the 200000
  // levels of far_too_deep.
  CaseText text;
  bool accepted;
};

// GoogleTest finds this overload by the argument's type and shows the case's name in place of the
// raw content of the struct.
void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class DocumentRules : public ::testing::TestWithParam<DocumentCase> {};

// The untyped and the typed reader, and the check of texts passed on unread, must agree on what
// is JSON.
TEST_P(DocumentRules, EveryReaderAgrees) {
  const DocumentCase& c = GetParam();
  const std::string text = c.text.get();
  auto untyped = parse_json(text);
  auto document = parse_document(text);
  // If the verdict is wrong, the message shows what was read from a text that should have failed,
  // or why a good text was refused.
  EXPECT_EQ(untyped.ok(), c.accepted) << (untyped ? write_json(*untyped) : untyped.error());
  EXPECT_EQ(document.ok(), c.accepted) << (document ? "" : document.error());
  EXPECT_EQ(is_json_text(text), c.accepted);
  EXPECT_EQ(check_json_text(text, 4).ok(), c.accepted);
}

// Many cases come in pairs around a limit. 310 nines lie beyond the largest double, about 1.8e308,
// while 1 with 308 zeros still fits; 0.001e312 is 1e309 and fails although its digits look small.
// Numbers too small for a double are accepted and read as zero. The trailing NUL needs a string
// with an explicit length, as a plain literal would end before it. The names become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Json, DocumentRules,
    ::testing::Values(
        DocumentCase{"white_space_around", " \t\r\n{\"a\":[1,2]} \n\t\r", true},
        DocumentCase{"scalar_document", "42", true}, DocumentCase{"null_document", "null", true},
        DocumentCase{"empty_text", "", false}, DocumentCase{"only_white_space", "  \n", false},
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
        DocumentCase{"negative_beyond_double", "[-1e400]", false},
        DocumentCase{"integer_beyond_double",
                     CaseText::made([] { return "[" + std::string(310, '9') + "]"; }), false},
        DocumentCase{"integer_of_309_digits_in_range",
                     CaseText::made([] { return "[1" + std::string(308, '0') + "]"; }), true},
        DocumentCase{"fraction_beyond_double", "[0.001e312]", false},
        DocumentCase{"tiny_number_reads_as_zero", "[1e-400, 0.0001e-330]", true},
        DocumentCase{"zero_with_huge_exponent", "[0e99999999999999999999]", true},
        DocumentCase{"number_forms", "[-0,0.5,-1.25e+3,7E-2,10]", true},
        DocumentCase{"bare_minus", "[-]", false},
        DocumentCase{"point_without_digits", "[1.]", false},
        DocumentCase{"point_first", "[.5]", false}, DocumentCase{"plus_sign", "[+1]", false},
        DocumentCase{"exponent_without_digits", "[1e+]", false},
        DocumentCase{"cut_literal", "[tru]", false},
        DocumentCase{"literals", "[true,false,null]", true},
        DocumentCase{"raw_control_character", "[\"a\x01\"]", false},
        DocumentCase{"delete_character", "[\"a\x7F\"]", true},
        DocumentCase{"every_escape", R"(["\"\\\/\b\f\n\r\t\u00e9\u0000"])", true},
        DocumentCase{"unknown_escape", R"(["\x41"])", false},
        DocumentCase{"short_unicode_escape", R"(["\u12"])", false},
        DocumentCase{"lone_low_surrogate_escape", R"(["\udc00"])", false},
        DocumentCase{"high_surrogate_then_letter", R"(["\ud83dx"])", false},
        DocumentCase{"high_surrogate_twice", R"(["\ud83d\ud83d"])", false},
        DocumentCase{"utf8_of_every_width", "[\"\x24\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88\"]", true},
        DocumentCase{"utf8_surrogate", "[\"\xED\xA0\x80\"]", false},
        DocumentCase{"utf8_overlong_three_bytes", "[\"\xE0\x80\xAF\"]", false},
        DocumentCase{"utf8_above_u10ffff", "[\"\xF4\x90\x80\x80\"]", false},
        DocumentCase{"utf8_cut_at_the_end", "[\"\xE2\x82", false},
        DocumentCase{"unclosed_string", "[\"abc", false},
        DocumentCase{"utf8_outside_strings", "[\xC3\xA9]", false},
        DocumentCase{"missing_colon", R"({"a" 1})", false},
        DocumentCase{"trailing_comma", "[1,]", false},
        DocumentCase{"name_not_a_string", "{a:1}", false},
        DocumentCase{"empty_containers", R"({"":[],"b":{}})", true},
        DocumentCase{"arrays_127_levels", nested(127, '[', ']'), true},
        DocumentCase{"arrays_128_levels", nested(128, '[', ']'), false},
        DocumentCase{"objects_127_levels", nested_objects(127), true},
        DocumentCase{"objects_128_levels", nested_objects(128), false},
        DocumentCase{"far_too_deep", CaseText::made([] { return nested(200000, '[', ']'); }),
                     false}),
    [](const auto& info) { return info.param.name; });

TEST(ParseJson, RepeatedNameKeepsFirstPositionAndLastValue) {
  auto small = parse_json(R"({"a":1,"b":{"x":1,"x":[2]},"a":3})");
  ASSERT_TRUE(small) << small.error();
  // The second `a` changes the value to 3 but not the place before `b`, and the same rule holds
  // inside the nested object.
  EXPECT_EQ(write_json(*small), R"({"a":3,"b":{"x":[2]}})");

  // Larger objects take another path through the assembly; the rule must not change with size.
  std::string text = "{";
  std::string expected = "{";
  // Both texts get the members k0 to k39, but the expected one already carries 100 at k7, the
  // value that the repeat appended below must put there.
  for (int i = 0; i < 40; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"k" + std::to_string(i) + "\":" + std::to_string(i == 7 ? 100 : i) + ",";
  }
  text += "\"k7\":100}";
  // The expected text ends in a comma after the loop, which the closing brace replaces; the input
  // keeps its comma because the repeated k7 follows it.
  expected.back() = '}';
  auto large = parse_json(text);
  ASSERT_TRUE(large) << large.error();
  EXPECT_EQ(write_json(*large), expected);
}

TEST(ParseDocument, KeepsRepeatedNamesUntilReadAsUntyped) {
  auto document = parse_document(R"({"a":1,"a":2})");
  ASSERT_TRUE(document) << document.error();
  const JsonView root(*document);
  // The document still counts both members. They become one only in to_json, where the last value
  // wins, and this lets the typed readers notice a repeated key.
  EXPECT_EQ(root.size(), 2u);
  EXPECT_EQ(write_json(root.to_json()), R"({"a":2})");
}

// The limits are 2^64-1 above and -2^63 below. One step past either, the number becomes a double,
// which the `.0` in the written form shows: -9223372036854775809 rounds to -9223372036854775808.0.
// A negative zero without fraction or exponent is read as the integer 0.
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
  // The bytes FF and FE cannot occur in UTF-8, so the string fails right beside the word that must
  // not turn up in the message.
  auto bad = parse_json("[\"\xFF\xFE secret\"]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().find("secret"), std::string::npos) << bad.error();
  // 128 levels is the first depth refused. The message is compared as a whole, so rewording it
  // means changing this test as well.
  EXPECT_EQ(parse_json(nested(128, '[', ']')).error(), "nesting deeper than 127 levels");
  EXPECT_EQ(parse_json("\xEF\xBB\xBF{}").error(), "a byte-order mark is not JSON");
}

}  // namespace
}  // namespace warderlyn::json
