/*
 * Maps five session commands onto fixed paths of the local agent and publishes them in one table.
 * Each handler starts a single request through agent_get or agent_post and returns its pending
 * result unchanged, so no session state is kept here.
 */
#include "core/session_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "core/core_records.h"

namespace warderlyn::core {

using namespace agent;

namespace {

Async<Result<StatusResponse>> agent_status(const AppState& state) {
  return agent_get<StatusResponse>(state, "/v1/local-agent/status");
}

// The name "request" in this command's table entry matches the parameter here; agent_authenticate
// follows the same pattern.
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

// Shares DisconnectResponse with agent_disconnect, so a change to that type alters what both
// commands answer.
Async<Result<DisconnectResponse>> agent_clear_session(const AppState& state) {
  return agent_post<DisconnectResponse>(state, "/v1/local-agent/session/clear");
}

}  // namespace

// The span views a static array, so it stays valid after the call.
std::span<const command::CommandEntry> session_commands() {
  // One command a line, as in every table (a short list would be packed into columns).
  // clang-format off
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_status),
      WARDERLYN_COMMAND(agent_connect, "request"),
      WARDERLYN_COMMAND(agent_disconnect),
      WARDERLYN_COMMAND(agent_authenticate, "request"),
      WARDERLYN_COMMAND(agent_clear_session),
  };
  // clang-format on
  return commands;
}

}  // namespace warderlyn::core
