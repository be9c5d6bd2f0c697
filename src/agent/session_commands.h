#pragma once
// Status, connect, disconnect, sign-in and sign-out: one agent request each, typed both ways.

#include "agent/core_records.h"
#include "common/async.h"
#include "common/result.h"
#include "shell/app_state.h"

namespace warderlyn::agent {

Async<Result<StatusResponse>> agent_status(const AppState& state);
Async<Result<ConnectResponse>> agent_connect(const AppState& state, ConnectRequest request);
Async<Result<DisconnectResponse>> agent_disconnect(const AppState& state);
Async<Result<SessionAuthenticateResponse>> agent_authenticate(const AppState& state,
                                                              SessionAuthenticateRequest request);
Async<Result<DisconnectResponse>> agent_clear_session(const AppState& state);

}  // namespace warderlyn::agent
