/*
 * Forwards two reads and one analysis request for e-mail security to the local agent, returning
 * each pending result as it comes. The handlers are visible outside only through the table.
 */
#include "identity/email_security_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

namespace {

Async<Result<json::JsonText>> agent_email_security_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/email-security/policy");
}

Async<Result<json::JsonText>> agent_email_security_assessments(const AppState& state) {
  return agent_get(state, "/v1/local-agent/email-security/assessments");
}

// The one handler here with an argument: the message data travels in the body, so this is a POST.
Async<Result<json::JsonText>> agent_email_security_analyze(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/email-security/analyze", request);
}

}  // namespace

std::span<const command::CommandEntry> email_security_commands() {
  // Static storage keeps the returned span valid for the life of the program.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_email_security_policy),
      WARDERLYN_COMMAND(agent_email_security_assessments),
      WARDERLYN_COMMAND(agent_email_security_analyze, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
