// Texts passed on unread and cut for rebuilding a slice at a time: each slice parses on its own,
// stays near the size asked for, and applying the steps as the page's bridge does gives exactly
// the value the strict reader reads from the whole text. (Which texts are JSON at all is the
// table in parse_test.cpp, shared with the readers.)

#include "json/text_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parse.h"
#include "json/write.h"
#include "support/text_rebuild.h"

namespace warderlyn::json {
namespace {

std::string records(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i) text += " , ";
    text += R"({"id":"item-)" + std::to_string(i) + R"(","score":12.5,"tags":["a","é"],"on":true})";
  }
  return text + "]";
}

std::string deep(int levels) {
  std::string text = records(40);
  for (int i = 0; i < levels; ++i) {
    text = R"({"level)" + std::to_string(i) + R"(": )" + text + R"(, "empty": {}, "none": []})";
  }
  return text;
}

TEST(CheckJsonText, CutsRebuildTheValueTheReaderReads) {
  const std::string escapes = R"(ab\u00e9\ud83d\ude00\"\\\n)";
  const std::string wide = "ç😀€x";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"records", records(300)},
      {"long_string", "\"" +
                          [&] {
                            std::string s;
                            for (int i = 0; i < 400; ++i) s += i % 2 ? escapes : wide;
                            return s;
                          }() +
                          "\""},
      {"nested_objects", deep(30)},
      {"string_members", R"({"a":")" + std::string(5000, 'x') + R"(","b":[")" +
                             std::string(3000, 'y') + R"(",1,2],"a":"again"})"},
      {"repeated_names_across_slices",
       [] {
         std::string text = "{";
         for (int i = 0; i < 400; ++i)
           text += "\"k" + std::to_string(i % 50) + "\":" + std::to_string(i) + ",";
         return text + "\"__proto__\":{\"x\":1}}";
       }()},
      {"white_space_everywhere",
       " \n[ [ ] , { } , [ 1 , [ 2 , \"" + std::string(900, 'z') + "\" ] ] , \"\" ]\t"},
      {"scalar", "  -12.5e3 "},
      {"small_array", "[1,2]"},
  };
  for (const Case& c : cases) {
    const auto expected = parse_json(c.text);
    ASSERT_TRUE(expected) << c.name;
    for (std::size_t slice : {1, 7, 64, 500, 1 << 20}) {
      auto checked = check_json_text(c.text, slice);
      ASSERT_TRUE(checked) << c.name << ": " << checked.error();
      ASSERT_FALSE(checked->steps().empty()) << c.name;
      const auto rebuilt = testing::rebuild_text(*checked);
      ASSERT_TRUE(rebuilt) << c.name << " in " << slice << ": a slice does not parse alone";
      EXPECT_EQ(write_json(rebuilt->value), write_json(*expected)) << c.name << " in " << slice;
      // A slice ends at the first boundary after its size (twice that inside a value not yet
      // opened): one value or character beyond it.
      if (slice >= 64) {
        EXPECT_LE(rebuilt->largest_slice, 2 * slice + 160) << c.name << " in " << slice;
      }
    }
  }
}

TEST(CheckJsonText, ALargeValueIsCutNearTheSizeAskedFor) {
  const std::string text = records(20000);
  auto checked = check_json_text(text, 64 * 1024);
  ASSERT_TRUE(checked);
  const std::size_t slices = checked->steps().size() - 2;  // the open and close of the array
  EXPECT_GE(slices, text.size() / (64 * 1024));
  EXPECT_LE(slices, text.size() / (64 * 1024) + 1);
  EXPECT_EQ(checked->steps().front(), (TextStep{TextStep::OpenArray, 0, 0}));
}

TEST(CheckJsonText, WithoutCutsTheTextIsOnlyChecked) {
  auto checked = check_json_text(records(50));
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked->steps().empty());
  EXPECT_EQ(checked->text(), records(50));
  // A small text asked to be cut is one step: the whole value.
  auto whole = check_json_text(" [1] ", 1024);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->steps(), (std::vector<TextStep>{{TextStep::Values, 1, 4}}));
}

}  // namespace
}  // namespace warderlyn::json
