/*
 * Runs tables of commands through invoke_command and compares the outcome, and what the recording
 * peer saw, with each row. A row becomes a message, and its outcome is flattened to one text so
 * that values, errors and unsettled calls compare alike. The peer is shared by all rows of a
 * table, so it has to be cleared before its requests are counted.
 */
#include "protection/protection_calls.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "json/write.h"
#include "protection/protection_commands.h"

namespace warderlyn::testing {
namespace {

// The arguments must be a JSON object; the three envelope keys are added after parsing and would
// replace arguments of the same name.
Json message(const char* command, const char* arguments) {
  Json call = Json::parse(arguments);
  call["cmd"] = command;
  call["callback"] = 1;
  call["error"] = 2;
  return call;
}

// An error wins over a value, and a call that did neither gets a text that matches no expected
// one.
std::string text_of(const InvokeOutcome& outcome) {
  if (outcome.error) return "error: " + *outcome.error;
  if (outcome.value) return json::write_json(*outcome.value);
  return "<unsettled>";
}

// A reply whose member order, nesting and number forms show any re-shaping, and which names the
// command so that one reply cannot stand in for another.
std::string reply_for(std::string_view command) {
  return R"({"z":")" + std::string(command) + R"(","a":[1,-2.5,null,{"y":true,"b":"\u00e9"}],"m":{}})";
}

}  // namespace

void RecordingAgentTest::expect_sent_and_passed_through(const std::vector<SentCall>& calls) {
  for (const SentCall& call : calls) {
    SCOPED_TRACE(std::string(call.command) + " " + call.arguments);
    // Without this, the count of one below would include requests of earlier rows.
    agent.clear();
    const std::string reply = reply_for(call.command);
    agent.reply_always(ScriptedReply::json(200, reply));
    EXPECT_EQ(text_of(invoke_command(state, message(call.command, call.arguments))),
              json::write_json(Json::parse(reply)));
    ASSERT_EQ(agent.requests().size(), 1u);
    const RecordedRequest seen = agent.last_request();
    EXPECT_EQ(seen.method, call.method);
    EXPECT_EQ(seen.target, call.target);
    EXPECT_EQ(seen.body, call.body.value_or(""));
    // An absent body already compares as empty above; the header tells it from an empty body that
    // was sent.
    EXPECT_EQ(seen.header("content-type"), call.body ? std::optional<std::string>("application/json") : std::nullopt);
    EXPECT_EQ(seen.header("x-password-manager-step-up"), std::nullopt);
  }
}

void RecordingAgentTest::expect_refused_unsent(const std::shared_ptr<AppState>& from,
                                               const std::vector<RefusedCall>& calls) {
  agent.clear();
  for (const RefusedCall& call : calls) {
    SCOPED_TRACE(std::string(call.command) + " " + call.arguments);
    EXPECT_EQ(text_of(invoke_command(from, message(call.command, call.arguments))), "error: " + call.error);
  }
  // Checked once after the loop, since nothing clears the peer between rows.
  EXPECT_TRUE(agent.requests().empty());
}

namespace {

TEST(ProtectionCommands, TheAreaTablesReachEveryRegisteredCommand) {
  std::set<std::string> registered;
  for (const auto& entry : protection::protection_commands()) {
    // A synchronous entry in the registry fails here under its own name.
    EXPECT_FALSE(entry.synchronous) << entry.name;
    registered.emplace(entry.name);
  }
  std::set<std::string> called;
  for (const auto& calls : {network_protection_calls(), threat_protection_calls()}) {
    for (const SentCall& call : calls) called.emplace(call.command);
  }
  // Sets drop repeated rows, and equality also catches a row for an unregistered command.
  EXPECT_EQ(called, registered);
}

}  // namespace
}  // namespace warderlyn::testing
