#pragma once
// Safe SMS: its policy, the events of linked devices, and message evaluations.

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_safe_sms_policy(const AppState& state);
Async<Result<Json>> agent_safe_sms_events(const AppState& state);
Async<Result<Json>> agent_safe_sms_evaluate(const AppState& state, Json request);

}  // namespace warderlyn::identity
