// Large replies cut into pieces for the page: every piece is JSON of bounded size, slices of a
// long string end between characters, and applying the steps as the page's bridge does gives the
// value back exactly (the page-side code itself is exercised end to end in tests/e2e).

#include "framework/reply_fragments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf8.h"
#include "json/parse.h"
#include "json/write.h"

namespace warderlyn::framework {
namespace {

// The page bridge's rebuild, step for step.
Json rebuild(const std::vector<std::string>& pieces) {
  struct Open {
    Json value;
    std::string name;  // under which it goes into its parent object
    std::string next;  // for an open object: the name of the next opened member
    std::string text;  // for an open string
    bool is_string = false;
  };
  std::vector<Open> stack;
  Json result;
  auto place = [&](Json value, const std::string& name) {
    if (stack.empty()) {
      result = std::move(value);
    } else if (stack.back().value.is_array()) {
      stack.back().value.push_back(std::move(value));
    } else {
      stack.back().value[name] = std::move(value);
    }
  };
  for (const std::string& piece : pieces) {
    auto steps = json::parse_json(piece);
    EXPECT_TRUE(steps.ok()) << steps.error();
    for (const Json& step : *steps) {
      const int kind = step[0].get<int>();
      const std::string parent_next = stack.empty() ? "" : stack.back().next;
      switch (kind) {
        case 0:
          stack.push_back({Json::array(), parent_next});
          break;
        case 1:
          stack.push_back({Json::object(), parent_next});
          break;
        case 2:
          stack.push_back({Json(), parent_next, "", "", true});
          break;
        case 3: {
          Open done = std::move(stack.back());
          stack.pop_back();
          place(done.is_string ? Json(done.text) : std::move(done.value), done.name);
          break;
        }
        case 4:
          stack.back().next = step[1].get<std::string>();
          break;
        case 5:
          if (stack.empty()) {
            result = step[1];
          } else if (stack.back().value.is_array()) {
            for (std::size_t i = 1; i < step.size(); ++i) stack.back().value.push_back(step[i]);
          } else {
            for (std::size_t i = 1; i + 1 < step.size(); i += 2) {
              stack.back().value[step[i].get<std::string>()] = step[i + 1];
            }
          }
          break;
        case 6:
          stack.back().text += step[1].get<std::string>();
          break;
        default:
          ADD_FAILURE() << "unknown step " << kind;
      }
    }
  }
  EXPECT_TRUE(stack.empty());
  return result;
}

Json sample(std::size_t records) {
  Json value = Json::object();
  Json list = Json::array();
  for (std::size_t i = 0; i < records; ++i) {
    list.push_back({{"id", "r-" + std::to_string(i)}, {"n", i}, {"f", i / 7.0}, {"none", nullptr}});
  }
  value["records"] = std::move(list);
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "a\xC3\xA9\xF0\x9F\x98\x80\"\\\n";  // 1 to 4 bytes
  value["long"] = text;
  Json deep = Json::array({1, 2, 3});
  for (int level = 0; level < 100; ++level) {
    deep =
        Json{{"inner", std::move(deep)}, {"pad", std::string(700, 'p')}, {"empty", Json::object()}};
  }
  value["deep"] = std::move(deep);
  value[""] = Json::array();
  return value;
}

TEST(ReplyFragments, PiecesRebuildTheValueExactly) {
  struct Case {
    const char* name;
    Json value;
    std::size_t piece_bytes;
  };
  const std::vector<Case> cases = {
      {"records, a long string, deep nesting", sample(20000), kReplyPieceBytes},
      {"the same in tiny pieces", sample(300), 1024},
      {"a long string alone", Json(std::string(3 << 20, 'z')), kReplyPieceBytes},
      {"a long array of numbers", Json(std::vector<double>(200000, -0.25)), 4096},
      {"a small value", Json{{"ok", true}}, kReplyPieceBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = reply_fragments(c.value, c.piece_bytes);
    ASSERT_FALSE(pieces.empty());
    for (const std::string& piece : pieces) {
      // Bounded, with room for one whole value past the mark.
      EXPECT_LE(piece.size(), c.piece_bytes + c.piece_bytes / 16 * 6 + 64);
      EXPECT_EQ(to_valid_utf8(piece), piece);
    }
    EXPECT_EQ(json::write_json(rebuild(pieces)), json::write_json(c.value));
  }
}

TEST(ReplyFragments, SmallMeansTheWrittenTextIsSmall) {
  const Json big = sample(100);
  EXPECT_FALSE(is_small_value(big, 64 * 1024));
  EXPECT_TRUE(is_small_value(big, json::write_json(big).size() * 2));
  const Json record{{"name", std::string(100, 'n')}, {"list", {1, 2, 3}}};
  EXPECT_TRUE(is_small_value(record, 200));
  EXPECT_FALSE(is_small_value(record, 100));
}

}  // namespace
}  // namespace warderlyn::framework
