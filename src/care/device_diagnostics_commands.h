#pragma once
// The agent's device diagnostics: policy, support diagnostics runs and the support case opened
// from a run. The run id goes into the path as received, without trimming.

#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_device_diagnostics_policy(const AppState& state);
Async<Result<Json>> agent_device_diagnostics_run_create(const AppState& state, Json request);
Async<Result<Json>> agent_device_diagnostics_runs(const AppState& state);
Async<Result<Json>> agent_device_diagnostics_run(const AppState& state, std::string run_id);
Async<Result<Json>> agent_device_diagnostics_support_case_create(const AppState& state,
                                                                 std::string run_id, Json request);

}  // namespace warderlyn::care
