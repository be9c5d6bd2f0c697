/*
 * Runs table rows through invoke_command against the recording agent and checks both ends: the
 * request that arrived and the outcome that came back. Each row clears the agent and scripts its
 * own reply first, so nothing carries over from the row before.
 */
#include "care/care_command_rows.h"

#include "json/json.h"
#include "json/write.h"

namespace warderlyn::testing {
namespace {

// The arguments must parse to a JSON object, since the three envelope keys are added to it.
Json message(const char* command, const char* arguments) {
  Json call = Json::parse(arguments);
  call["cmd"] = command;
  call["callback"] = 1;
  call["error"] = 2;
  return call;
}

// Tests the error first and marks it with a prefix, so a failure cannot pass for a reply with the
// same text.
std::string text_of(const InvokeOutcome& outcome) {
  if (outcome.error) return "error: " + *outcome.error;
  if (outcome.value) return json::write_json(*outcome.value);
  return "<unsettled>";
}

// Members out of alphabetical order, nesting, null and a fraction: what a re-encoding would
// disturb. The command's name shows the reply came from its own call.
std::string distinctive_reply(const char* command) {
  return std::string(R"({"z":[1,")") + command + R"(",null],"a":{"y":2.5,"b":false}})";
}

}  // namespace

void CareCommandsTest::expect_sent(const std::vector<SentRow>& rows) {
  for (const SentRow& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.arguments);
    agent.clear();
    const std::string reply = distinctive_reply(row.command);
    agent.reply_always(ScriptedReply::json(200, reply));
    EXPECT_EQ(text_of(invoke_command(state, message(row.command, row.arguments))), reply);
    // Fatal, so a row that sent nothing or sent twice ends the whole run of rows before
    // last_request is read.
    ASSERT_EQ(agent.requests().size(), 1u);
    const RecordedRequest seen = agent.last_request();
    EXPECT_EQ(seen.method, row.method);
    EXPECT_EQ(seen.target, row.target);
    // An absent body is recorded as empty text; the content type below tells it from an empty one.
    EXPECT_EQ(seen.body, row.body.value_or(""));
    EXPECT_EQ(seen.header("content-type"),
              row.body ? std::optional<std::string>("application/json") : std::nullopt);
    EXPECT_EQ(seen.header("accept"), "*/*");
  }
}

void CareCommandsTest::expect_refused(const std::vector<RefusedRow>& rows) { expect_refused(state, rows); }

void CareCommandsTest::expect_refused(const std::shared_ptr<AppState>& at, const std::vector<RefusedRow>& rows) {
  for (const RefusedRow& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.arguments);
    agent.clear();
    // A good reply is ready even here, so a call that wrongly got through would resolve and fail
    // the comparison.
    agent.reply_always(ScriptedReply::json(200, distinctive_reply(row.command)));
    EXPECT_EQ(text_of(invoke_command(at, message(row.command, row.arguments))), "error: " + row.error);
    EXPECT_TRUE(agent.requests().empty());
  }
}

}  // namespace warderlyn::testing
