#pragma once
// Secure calendar: its policy, invitation assessments and evaluations.

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_secure_calendar_policy(const AppState& state);
Async<Result<Json>> agent_secure_calendar_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_secure_calendar_events(const AppState& state);
Async<Result<Json>> agent_secure_calendar_evaluate(const AppState& state, Json request);

}  // namespace warderlyn::identity
