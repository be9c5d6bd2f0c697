/*
 * Relays safe SMS requests to the local agent: two reads without arguments, and an evaluation
 * whose JSON body is passed on unread. The agent call's outcome is returned unchanged, and no
 * state is kept between calls.
 */
#include "identity/safe_sms_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;

namespace {

Async<Result<json::JsonText>> agent_safe_sms_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/mobile-security/safe-sms/policy");
}

Async<Result<json::JsonText>> agent_safe_sms_events(const AppState& state) {
  return agent_get(state, "/v1/local-agent/mobile-security/safe-sms/events");
}

Async<Result<json::JsonText>> agent_safe_sms_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/mobile-security/safe-sms/evaluate", request);
}

}  // namespace

std::span<const command::CommandEntry> safe_sms_commands() {
  // Static storage keeps the rows alive for the returned span; a handler is reachable through this
  // table only once it has a row.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_safe_sms_policy),
      WARDERLYN_COMMAND(agent_safe_sms_events),
      WARDERLYN_COMMAND(agent_safe_sms_evaluate, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
