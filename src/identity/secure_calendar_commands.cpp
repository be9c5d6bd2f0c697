/*
 * Relays secure calendar commands to the local agent: reading and replacing the policy, reading
 * events, and evaluating a request. Bodies are passed on unread and the outcome of each agent call
 * is returned unchanged, so no calendar data is interpreted or kept here.
 */
#include "identity/secure_calendar_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;

namespace {

Async<Result<json::JsonText>> agent_secure_calendar_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/secure-calendar/policy");
}

Async<Result<json::JsonText>> agent_secure_calendar_policy_update(const AppState& state,
                                                                  Json request) {
  // The update uses PUT on the path the policy is read from; the method is the only difference
  // between the two calls.
  return agent_put(state, "/v1/local-agent/secure-calendar/policy", request);
}

Async<Result<json::JsonText>> agent_secure_calendar_events(const AppState& state) {
  return agent_get(state, "/v1/local-agent/secure-calendar/events");
}

Async<Result<json::JsonText>> agent_secure_calendar_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/secure-calendar/evaluate", request);
}

}  // namespace

std::span<const command::CommandEntry> secure_calendar_commands() {
  // The two commands that send a body name it "request"; the reads take nothing from the page.
  // Static storage lets the span outlive this call.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_secure_calendar_policy),
      WARDERLYN_COMMAND(agent_secure_calendar_policy_update, "request"),
      WARDERLYN_COMMAND(agent_secure_calendar_events),
      WARDERLYN_COMMAND(agent_secure_calendar_evaluate, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
