// Texts passed on unread and cut for rebuilding a slice at a time: each slice parses on its own,
// stays near the size asked for, and applying the steps as the page's bridge does gives exactly
// the value the strict reader reads from the whole text. (Which texts are JSON at all is the
// table in parse_test.cpp, shared with the readers.)

#include "json/text_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "json/parse.h"
#include "json/write.h"
#include "support/text_rebuild.h"

namespace warderlyn::json {

void PrintTo(const TextStep& step, std::ostream* out) {
  *out << '{' << int(step.kind) << ' ' << step.begin << '-' << step.end << '}';
}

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
      {"strings_and_literals",
       [] {
         std::string text = "[";
         for (int i = 0; i < 300; ++i)
           text += i % 4 ? "\"s" + std::to_string(i) + "\"," : "true, null ,";
         return text + "false]";
       }()},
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

// Fed a piece at a time as a body arrives, the check decides and cuts exactly as it does on the
// whole text, wherever the pieces end: inside a number, a literal, an escape, a surrogate pair, a
// character of several bytes or a name.
TEST(CheckJsonText, FedInPiecesItComesOutAsOnTheWholeText) {
  const std::vector<std::string> texts = {
      records(120),
      deep(4),
      R"(["ab\u00e9\ud83d\ude00\"\\\n", "ç😀€x", -0.5e-3, 1E+2, true, false, null, {"k\u00e9y": []}])",
      "  12345.678e9  ",
      [] {
        std::string text = "[";
        for (int i = 0; i < 400; ++i) {
          text += i ? (i % 7 ? "," : " ,\n ") : "";
          text += i % 5 ? std::to_string(i * 37 % 1009) : "-" + std::to_string(i) + ".25e-2";
        }
        return text + "]";
      }(),
      "\"" + std::string(3000, 'q') + "\\t" + std::string(3000, 'r') + "\"",
      // Refused, each at a token a piece may cut.
      "[1,tru]",
      "[5,-]",
      "[5,6 7]",
      "[01]",
      "[1.]",
      "[1e400]",
      "[1e-400]",
      R"(["\ud83d\u0041"])",
      R"(["\ud83d"])",
      R"(["\x"])",
      "[\"\xC3(\"]",
      "[\"\xF0\x9F\x98\"]",
      R"({"a" 1})",
      "[1] [2]",
      "[1,2",
      "\"open",
      "12 ",
      "nul",
  };
  for (const std::string& text : texts) {
    for (std::size_t slice : {std::size_t{0}, std::size_t{7}, std::size_t{600}}) {
      const auto whole = check_json_text(text, slice);
      for (std::size_t piece : {1, 2, 3, 5, 11, 64, 4096}) {
        TextChecker checker(slice);
        for (std::size_t at = 0; at < text.size(); at += piece) {
          checker.feed(std::string_view(text).substr(at, piece));
        }
        EXPECT_EQ(checker.size(), text.size());
        auto fed = checker.finish(std::make_shared<const OwnedText>(text));
        ASSERT_EQ(fed.ok(), whole.ok()) << text.substr(0, 40) << " in pieces of " << piece;
        if (whole) {
          EXPECT_EQ(fed->steps(), whole->steps()) << text.substr(0, 40) << " in " << piece;
          EXPECT_EQ(fed->text(), text);
        } else {
          EXPECT_FALSE(fed.error().empty());
        }
      }
    }
  }
}

TEST(CheckJsonText, FedTextMustBeTheStoredOne) {
  TextChecker checker;
  EXPECT_TRUE(checker.feed("[1,"));
  EXPECT_TRUE(checker.feed("2]"));
  EXPECT_FALSE(checker.finish(std::make_shared<const OwnedText>(std::string("[1,2,3]"))));
  // Once refused, what follows changes nothing.
  TextChecker refused;
  EXPECT_FALSE(refused.feed("[1,]"));
  EXPECT_FALSE(refused.feed("2]"));
  EXPECT_FALSE(refused.finish(std::make_shared<const OwnedText>(std::string("[1,]2]"))));
}

}  // namespace
}  // namespace warderlyn::json
