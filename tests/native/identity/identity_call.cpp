/*
 * Sends each table row's command through invoke_command to the fixture's peer, then checks the
 * settled text and the recorded request. invoke_message builds the input and settled_text flattens
 * the outcome to one string. The peer is shared, so its recordings are cleared before being
 * checked.
 */
#include "identity/identity_call.h"

#include "json/write.h"

namespace warderlyn::testing {

// The command name joins the arguments in one flat object, so an argument named cmd, callback or
// error would be overwritten.
Json invoke_message(const std::string& command, const std::string& arguments) {
  Json message = Json::parse(arguments);
  message["cmd"] = command;
  message["callback"] = 1;
  message["error"] = 2;
  return message;
}

// An outcome holding both reads as its error.
std::string settled_text(const InvokeOutcome& outcome) {
  if (outcome.error) return "error: " + *outcome.error;
  if (outcome.value) return json::write_json(*outcome.value);
  return "<unsettled>";
}

void IdentityCallTest::expect_sent(const std::vector<SentCall>& calls) {
  for (const SentCall& call : calls) {
    SCOPED_TRACE(call.command + " " + call.arguments);
    // Member order and odd values show the reply is passed through, not rebuilt.
    const std::string reply =
        R"({"zeta":[3,1.5,null],"command":")" + call.command + R"(","alpha":{"b":true,"a":"\u00e9"}})";
    agent.clear();
    agent.reply_always(ScriptedReply::json(200, reply));
    EXPECT_EQ(settled_text(invoke_command(state, invoke_message(call.command, call.arguments))),
              json::write_json(Json::parse(reply)));
    // Ends the whole table on a mismatch, since the checks below need exactly one request.
    ASSERT_EQ(agent.requests().size(), 1u);
    const RecordedRequest seen = agent.last_request();
    EXPECT_EQ(seen.request_line, call.method + " " + call.target + " HTTP/1.1");
    EXPECT_EQ(seen.body, call.body.value_or(""));
    EXPECT_EQ(seen.header("content-type"),
              call.body ? std::optional<std::string>("application/json") : std::nullopt);
    EXPECT_EQ(seen.header("x-password-manager-step-up"), call.step_up);
  }
}

void IdentityCallTest::expect_refused(const std::vector<SentCall>& calls, const std::string& error) {
  agent.clear();
  // Compared by difference because an earlier expect_sent in the same test has already connected.
  const int connections = agent.connections_accepted();
  for (const SentCall& call : calls) {
    SCOPED_TRACE(call.command + " " + call.arguments);
    EXPECT_EQ(settled_text(invoke_command(state, invoke_message(call.command, call.arguments))),
              "error: " + error);
  }
  EXPECT_TRUE(agent.requests().empty());
  EXPECT_EQ(agent.connections_accepted(), connections);
}

}  // namespace warderlyn::testing
