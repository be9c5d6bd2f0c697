/*
 * Checks how ill-formed UTF-8 is repaired and recognised, through one parameterised test run over
 * a table of byte strings. A row gives the bytes and the repaired text, and so also tells whether
 * the input was valid, since valid input comes back unchanged. The repaired text must itself pass
 * as valid.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace warderlyn {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string text;  // what to_valid_utf8 makes of them
};

const std::string kFFFD(kReplacementCharacter);

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, ReplacesEachMaximalIllFormedPrefixOnce) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(to_valid_utf8(c.bytes), c.text);
  EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
  EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.bytes)));
}

// Bytes that could still begin a character are replaced together: E2 82 gives one replacement. E0
// 9F BF gives three, since 9F cannot follow E0 and no byte of it belongs to a longer beginning.
// The first row passes its length, as its NUL would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Edges, Utf8Table,
    ::testing::Values(
        Utf8Case{"ascii_and_c0", std::string("a\0\x1f\x7f", 4), std::string("a\0\x1f\x7f", 4)},
        Utf8Case{"c1_lead_bytes", "\xC0\xAF\xC1\xBF", kFFFD + kFFFD + kFFFD + kFFFD},
        Utf8Case{"lone_continuation", "a\x80z", "a" + kFFFD + "z"},
        Utf8Case{"two_byte", "\xC2\xA9", "\xC2\xA9"},
        Utf8Case{"overlong_three_byte", "\xE0\x9F\xBF", kFFFD + kFFFD + kFFFD},
        Utf8Case{"smallest_three_byte", "\xE0\xA0\x80", "\xE0\xA0\x80"},
        Utf8Case{"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        Utf8Case{"last_before_surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        Utf8Case{"overlong_four_byte", "\xF0\x8F\xBF\xBF", kFFFD + kFFFD + kFFFD + kFFFD},
        Utf8Case{"highest_code_point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"above_highest", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        Utf8Case{"f5_lead", "\xF5\x80", kFFFD + kFFFD},
        Utf8Case{"cut_off_three_byte", "\xE2\x82", kFFFD},
        Utf8Case{"cut_off_four_byte_then_ascii", "\xF0\x9F\x98z", kFFFD + "z"},
        Utf8Case{"cut_off_by_a_new_lead", "\xE2\x82\xE2\x82\xAC", kFFFD + "\xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace warderlyn
