#include "identity/email_security_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

Async<Result<Json>> agent_email_security_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/email-security/policy");
}

Async<Result<Json>> agent_email_security_assessments(const AppState& state) {
  return agent_get(state, "/v1/local-agent/email-security/assessments");
}

Async<Result<Json>> agent_email_security_analyze(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/email-security/analyze", request);
}

}  // namespace warderlyn::identity
