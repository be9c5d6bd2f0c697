#pragma once
// The private browser: its control plane, policy, installations, sessions and events.

#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_secure_browser_control_plane(const AppState& state);
Async<Result<Json>> agent_secure_browser_policy(const AppState& state);
Async<Result<Json>> agent_secure_browser_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_secure_browser_installations(const AppState& state);
Async<Result<Json>> agent_secure_browser_installation_register(const AppState& state, Json request);
Async<Result<Json>> agent_secure_browser_sessions(const AppState& state);
Async<Result<Json>> agent_secure_browser_session_start(const AppState& state, Json request);
Async<Result<Json>> agent_secure_browser_session_end(const AppState& state, std::string session_id,
                                                     Json request);
Async<Result<Json>> agent_secure_browser_events(const AppState& state);

}  // namespace warderlyn::identity
