/*
 * Runs tables of agent commands through invoke_command against the loopback peer and checks both
 * the recorded request and the text the call settles with. For each table row the peer is given a
 * reply, the call is invoked, and its outcome is turned into text by settled_text, so values and
 * errors are compared as plain strings. A separate check compares the command names in the tables
 * with the registered ones.
 */
#include "support/recorded_agent_calls.h"

#include "app/command_registry.h"
#include "json/write.h"

namespace warderlyn::testing {
namespace {

// Members out of alphabetical order, nesting, null, a negative fraction and an escaped letter:
// what a re-encoding would disturb. The command's name shows the reply came from its own call.
// `e_acute` is how the letter is written: escaped as the agent sends it, or as UTF-8 as the
// compact writer gives it back.
std::string reply_for(const std::string& command, const char* e_acute) {
  // The command is pasted in without escaping, so it must hold no quote or backslash.
  return R"({"z":[1,")" + command + R"(",null,-2.5],"a":{"y":true,"b":")" + e_acute +
         R"(","n":false},"m":{}})";
}

}  // namespace

void expect_tables_reach_every_command(std::string_view area,
                                       std::initializer_list<std::vector<SentCall>> tables,
                                       std::set<std::string> covered_elsewhere) {
  std::set<std::string> names;
  for (std::span<const command::CommandEntry> family : app::registered_area(area)) {
    for (const auto& entry : family) {
      EXPECT_FALSE(entry.synchronous) << entry.name;
      names.emplace(entry.name);
    }
  }
  // Sets on both sides let a command appear in several rows or tables and count once. A name left
  // in covered_elsewhere after its command is gone fails the comparison too.
  std::set<std::string> called = std::move(covered_elsewhere);
  for (const auto& calls : tables) {
    for (const SentCall& call : calls) called.emplace(call.command);
  }
  EXPECT_EQ(called, names);
}

Json invoke_message(const std::string& command, const std::string& arguments) {
  // The three keys are set after the parse, so a "cmd", "callback" or "error" key in the arguments
  // is overwritten.
  Json message = Json::parse(arguments);
  message["cmd"] = command;
  message["callback"] = 1;
  message["error"] = 2;
  return message;
}

std::string settled_text(const InvokeOutcome& outcome) {
  if (outcome.error) return "error: " + *outcome.error;
  if (outcome.value) return json::write_json(*outcome.value);
  // Neither a JSON text nor "error: " starts with "<", so an unsettled call matches no expected
  // outcome.
  return "<unsettled>";
}

void RecordedAgentCallsTest::expect_sent(const std::vector<SentCall>& calls) {
  for (const SentCall& call : calls) {
    SCOPED_TRACE(call.command + " " + call.arguments);
    agent.clear();
    agent.reply_always(ScriptedReply::json(200, reply_for(call.command, "\\u00e9")));
    EXPECT_EQ(settled_text(invoke_command(state, invoke_message(call.command, call.arguments))),
              reply_for(call.command, "\xC3\xA9"));
    // Stops the whole table, not just this row, because the checks below need a recorded request.
    ASSERT_EQ(agent.requests().size(), 1u);
    const RecordedRequest seen = agent.last_request();
    EXPECT_EQ(seen.request_line, call.method + " " + call.target + " HTTP/1.1");
    EXPECT_EQ(seen.body, call.body.value_or(""));
    EXPECT_EQ(seen.header("content-type"),
              call.body ? std::optional<std::string>("application/json") : std::nullopt);
    EXPECT_EQ(seen.header("accept"), "*/*");
    EXPECT_EQ(seen.header("x-password-manager-step-up"), call.step_up);
  }
}

void RecordedAgentCallsTest::expect_refused(const std::shared_ptr<AppState>& from,
                                            const std::vector<RefusedCall>& calls) {
  for (const RefusedCall& call : calls) {
    SCOPED_TRACE(call.command + " " + call.arguments);
    agent.clear();
    agent.reply_always(ScriptedReply::json(200, reply_for(call.command, "\\u00e9")));
    // A connection opened without sending a request would leave requests() empty, so the count is
    // compared as well.
    const int connections = agent.connections_accepted();
    EXPECT_EQ(settled_text(invoke_command(from, invoke_message(call.command, call.arguments))),
              "error: " + call.error);
    EXPECT_TRUE(agent.requests().empty());
    EXPECT_EQ(agent.connections_accepted(), connections);
  }
}

void RecordedAgentCallsTest::expect_failed_replies(const std::vector<FailedReply>& calls) {
  for (const FailedReply& call : calls) {
    SCOPED_TRACE(call.command + " " + call.arguments);
    // No clear() is needed here, since the recorded requests are not looked at.
    agent.reply_always(call.reply);
    EXPECT_EQ(settled_text(invoke_command(state, invoke_message(call.command, call.arguments))),
              "error: " + call.error);
  }
}

}  // namespace warderlyn::testing
