/*
 * Feeds hostile and borderline message texts through read_invoke_message and checks what comes out
 * the far end. Each table row carries a text and the exact refusal expected; the parameterised
 * test parses the text, builds a request from the result, then either rejects it with the reader's
 * error or dispatches it to a fake app. Both paths end in the same settler, whose count must be
 * one. A separate test checks that the reader keeps member order.
 */
#include "framework/invoke_message.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/dispatch.h"
#include "support/case_text.h"
#include "support/fake_app.h"

namespace warderlyn::framework {
namespace {

// The fixed parts take 27 and 2 bytes, so size must be at least 29: below that the unsigned
// subtraction wraps and the string constructor throws. The result is exactly size bytes, which
// lets the cap be tested to the byte.
std::string padded_message(std::size_t size) {
  const std::string head = R"({"cmd":"get_config","pad":")";
  const std::string tail = "\"}";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The enclosing object counts as one level, so 127 gives 126 nested arrays inside it. Levels must
// be at least 1, or the subtraction wraps.
std::string deep_argument(std::size_t levels) {
  return R"({"cmd":"get_config","request":)" + std::string(levels - 1, '[') +
         std::string(levels - 1, ']') + "}";
}

using testing::CaseText;

struct MessageCase {
  std::string name;
  CaseText text;
  std::string error;  // empty: accepted
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of dumping the
// bytes of the case.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class HostileMessages : public ::testing::TestWithParam<MessageCase> {};

// What the bridge does with every page message: read it, then settle a refusal or dispatch.
TEST_P(HostileMessages, SettledOnceWithoutCrashing) {
  const MessageCase& c = GetParam();
  testing::FakeApp app;
  auto message = read_invoke_message(c.text.get());
  // A refused message has no value to pass on, yet a request is still needed to carry the
  // rejection, so null stands in.
  auto call = testing::make_request(message ? *message : Json(nullptr));
  if (!message) {
    call.request.reject(message.error());
  } else {
    app::dispatch_command(app, call.request);
  }

  // Checked straight after the branch with no waiting, so dispatch has to settle get_config before
  // it returns.
  EXPECT_EQ(call.settler->settle_count(), 1u);
  if (c.error.empty()) {
    EXPECT_TRUE(message.ok()) << message.error();
  } else {
    EXPECT_EQ(call.settler->rejected(), c.error);
  }
}

// Byte positions count from 1, and input that ends early is reported one past its end: the
// truncated text has 15 bytes and fails at 16. The NUL case passes its length, 23, explicitly
// because a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Bridge, HostileMessages,
    ::testing::Values(
        MessageCase{"array", R"(["get_config"])", "invoke message is not a JSON object"},
        MessageCase{"string", R"("get_config")", "invoke message is not a JSON object"},
        MessageCase{"null", "null", "invoke message is not a JSON object"},
        MessageCase{"no_command", R"({"callback":1})", "invoke message has no command name"},
        MessageCase{"command_not_text", R"({"cmd":["get_config"]})",
                    "invoke message has no command name"},
        MessageCase{"empty", "", "invoke message is not JSON: syntax error at byte 1"},
        MessageCase{"truncated", R"({"cmd":"get_con)",
                    "invoke message is not JSON: syntax error at byte 16"},
        MessageCase{"trailing_text", R"({"cmd":"get_config"} {})",
                    "invoke message is not JSON: syntax error at byte 22"},
        MessageCase{"byte_order_mark", "\xEF\xBB\xBF{\"cmd\":\"get_config\"}",
                    "invoke message is not JSON: a byte-order mark is not JSON"},
        MessageCase{"text_after_a_nul_byte", std::string("{\"cmd\":\"get_config\"}\0{}", 23),
                    "invoke message is not JSON: syntax error at byte 21"},
        MessageCase{"invalid_utf8", "{\"cmd\":\"get_config\",\"x\":\"\xFF\"}",
                    "invoke message is not JSON: syntax error at byte 26"},
        MessageCase{"lone_surrogate", R"({"cmd":"get_config","x":"\udc00"})",
                    "invoke message is not JSON: syntax error at byte 31"},
        MessageCase{"nested_127_levels", deep_argument(127), ""},
        MessageCase{"nested_128_levels", deep_argument(128),
                    "invoke message is not JSON: nesting deeper than 127 levels"},
        MessageCase{"nested_a_million_levels",
                    CaseText::made([] { return std::string(1000000, '['); }),
                    "invoke message is not JSON: nesting deeper than 127 levels"},
        MessageCase{"at_the_size_cap",
                    CaseText::made([] { return padded_message(kMaxInvokeMessageBytes); }), ""},
        MessageCase{"over_the_size_cap",
                    CaseText::made([] { return padded_message(kMaxInvokeMessageBytes + 1); }),
                    "invoke message is larger than 16 MiB"}),
    [](const auto& info) { return info.param.name; });

TEST(ReadInvokeMessage, KeepsArgumentsAtTheTopLevelInOrder) {
  auto message = read_invoke_message(R"({"cmd":"x","callback":1,"error":2,"jobId":"j","b":[1]})");
  ASSERT_TRUE(message) << message.error();
  std::string keys;
  for (const auto& [key, value] : message->items()) keys += key + ",";
  // One joined string checks presence and order together; sorted keys would give
  // b,callback,cmd,error,jobId instead.
  EXPECT_EQ(keys, "cmd,callback,error,jobId,b,");
}

}  // namespace
}  // namespace warderlyn::framework
