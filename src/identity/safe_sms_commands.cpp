#include "identity/safe_sms_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

Async<Result<Json>> agent_safe_sms_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/mobile-security/safe-sms/policy");
}

Async<Result<Json>> agent_safe_sms_events(const AppState& state) {
  return agent_get(state, "/v1/local-agent/mobile-security/safe-sms/events");
}

Async<Result<Json>> agent_safe_sms_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/mobile-security/safe-sms/evaluate", request);
}

}  // namespace warderlyn::identity
