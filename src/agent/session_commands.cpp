/*
 * Sends the session requests to the local agent, one per function, through the shared typed GET
 * and POST helpers. Nothing is kept here between calls, and no function checks that another ran
 * first; results and errors come back through the returned `Async`.
 */
#include "agent/session_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::agent {

Async<Result<StatusResponse>> agent_status(const AppState& state) {
  return agent_get<StatusResponse>(state, "/v1/local-agent/status");
}

Async<Result<ConnectResponse>> agent_connect(const AppState& state, ConnectRequest request) {
  return agent_post<ConnectResponse>(state, "/v1/local-agent/connect", request);
}

Async<Result<DisconnectResponse>> agent_disconnect(const AppState& state) {
  return agent_post<DisconnectResponse>(state, "/v1/local-agent/disconnect");
}

Async<Result<SessionAuthenticateResponse>> agent_authenticate(const AppState& state,
                                                              SessionAuthenticateRequest request) {
  return agent_post<SessionAuthenticateResponse>(state, "/v1/local-agent/session/authenticate",
                                                 request);
}

// Shares its response type with `agent_disconnect` but posts to a different path, so the two are
// not interchangeable.
Async<Result<DisconnectResponse>> agent_clear_session(const AppState& state) {
  return agent_post<DisconnectResponse>(state, "/v1/local-agent/session/clear");
}

}  // namespace warderlyn::agent
