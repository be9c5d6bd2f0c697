/*
 * Gives the page three phishing protection commands, each a single call to the local agent whose
 * outcome is returned unchanged. Two read from the agent and one posts a body for evaluation; no
 * verdict is worked out or kept here.
 */
#include "identity/phishing_protection_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

namespace {

Async<Result<json::JsonText>> agent_phishing_protection_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/phishing/policy");
}

Async<Result<json::JsonText>> agent_phishing_protection_assessments(const AppState& state) {
  return agent_get(state, "/v1/local-agent/phishing/assessments");
}

Async<Result<json::JsonText>> agent_phishing_protection_evaluate(const AppState& state,
                                                                 Json request) {
  return agent_post(state, "/v1/local-agent/phishing/evaluate", request);
}

}  // namespace

std::span<const command::CommandEntry> phishing_protection_commands() {
  // Only the evaluation takes an argument, so the two reads are listed without names. The array is
  // static so that the returned span stays valid.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_phishing_protection_policy),
      WARDERLYN_COMMAND(agent_phishing_protection_assessments),
      WARDERLYN_COMMAND(agent_phishing_protection_evaluate, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
