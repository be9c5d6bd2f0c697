/*
 * Connects the page's secure browser commands to the local agent's endpoints for policy,
 * installations, sessions and events. Reads take no arguments, and changes send a JSON body that
 * is passed on unread. Sessions are started and ended by separate calls, and no session is tracked
 * here in between, so the caller has to keep the id it wants to end.
 */
#include "identity/secure_browser_commands.h"

#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::path_with;

namespace {

Async<Result<json::JsonText>> agent_secure_browser_control_plane(const AppState& state) {
  return agent_get(state, "/v1/local-agent/privacy-browser/secure-browser/control-plane");
}

Async<Result<json::JsonText>> agent_secure_browser_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/privacy-browser/secure-browser/policy");
}

Async<Result<json::JsonText>> agent_secure_browser_policy_update(const AppState& state,
                                                                 Json request) {
  // PUT goes to the same path that the policy is read from, so the two strings have to be changed
  // together.
  return agent_put(state, "/v1/local-agent/privacy-browser/secure-browser/policy", request);
}

Async<Result<json::JsonText>> agent_secure_browser_installations(const AppState& state) {
  return agent_get(state, "/v1/local-agent/privacy-browser/secure-browser/installations");
}

Async<Result<json::JsonText>> agent_secure_browser_installation_register(const AppState& state,
                                                                         Json request) {
  // Registering has its own path below the installations list, so a POST is never sent to the list
  // path itself.
  return agent_post(state, "/v1/local-agent/privacy-browser/secure-browser/installations/register",
                    request);
}

Async<Result<json::JsonText>> agent_secure_browser_sessions(const AppState& state) {
  return agent_get(state, "/v1/local-agent/privacy-browser/secure-browser/sessions");
}

Async<Result<json::JsonText>> agent_secure_browser_session_start(const AppState& state,
                                                                 Json request) {
  // No session id is passed separately at the start; anything the agent should know about the new
  // session has to be in the body.
  return agent_post(state, "/v1/local-agent/privacy-browser/secure-browser/sessions/start",
                    request);
}

Async<Result<json::JsonText>> agent_secure_browser_session_end(const AppState& state,
                                                               std::string session_id,
                                                               Json request) {
  // The id sits in the middle of the path, between the sessions prefix and the action: id s1 gives
  // a path ending in sessions/s1/end. The body goes along separately and does not affect which
  // session is addressed.
  return agent_post(
      state,
      path_with("/v1/local-agent/privacy-browser/secure-browser/sessions/", session_id, "/end"),
      request);
}

Async<Result<json::JsonText>> agent_secure_browser_events(const AppState& state) {
  return agent_get(state, "/v1/local-agent/privacy-browser/secure-browser/events");
}

}  // namespace

std::span<const command::CommandEntry> secure_browser_commands() {
  // For the session end, the two names stand in the same order as the handler's parameters, id
  // before body. The rows are static because the caller receives a view of them, not a copy.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_secure_browser_control_plane),
      WARDERLYN_COMMAND(agent_secure_browser_policy),
      WARDERLYN_COMMAND(agent_secure_browser_policy_update, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_installations),
      WARDERLYN_COMMAND(agent_secure_browser_installation_register, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_sessions),
      WARDERLYN_COMMAND(agent_secure_browser_session_start, "request"),
      WARDERLYN_COMMAND(agent_secure_browser_session_end, "sessionId", "request"),
      WARDERLYN_COMMAND(agent_secure_browser_events),
  };
  return commands;
}

}  // namespace warderlyn::identity
