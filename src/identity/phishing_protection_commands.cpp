#include "identity/phishing_protection_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

Async<Result<Json>> agent_phishing_protection_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/phishing/policy");
}

Async<Result<Json>> agent_phishing_protection_assessments(const AppState& state) {
  return agent_get(state, "/v1/local-agent/phishing/assessments");
}

Async<Result<Json>> agent_phishing_protection_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/phishing/evaluate", request);
}

}  // namespace warderlyn::identity
