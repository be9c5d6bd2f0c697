#pragma once
// The two questions asked of the service's gateway rather than the local agent.

#include "agent/core_records.h"
#include "common/async.h"
#include "common/result.h"
#include "shell/app_state.h"

namespace warderlyn::agent {

// Whether the gateway answers at all and how fast; never fails, never reads the reply body.
Async<Result<GatewayHealthResponse>> gateway_health(const AppState& state);
Async<Result<PlatformStatusResponse>> platform_status(const AppState& state);

}  // namespace warderlyn::agent
