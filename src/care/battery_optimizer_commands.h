#pragma once
// The agent's battery and performance optimizer: policy, telemetry, the evaluation history and the
// optimization job. The job id goes into the path as received, without trimming.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_battery_optimizer_policy(const AppState& state);
Async<Result<Json>> agent_battery_optimizer_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_battery_optimizer_telemetry(const AppState& state);
// The status filter is trimmed but keeps its case.
Async<Result<Json>> agent_battery_optimizer_executions(const AppState& state,
                                                       std::optional<std::string> status,
                                                       std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_battery_optimizer_start_job(const AppState& state, Json request);
Async<Result<Json>> agent_battery_optimizer_job(const AppState& state, std::string job_id);

}  // namespace warderlyn::care
