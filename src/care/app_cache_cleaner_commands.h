#pragma once
// The agent's app cache cleaner: policy, inventory, plans, the delete job and the execution
// history. The job id goes into the path as received, without trimming.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_app_cache_cleaner_policy(const AppState& state);
Async<Result<Json>> agent_app_cache_cleaner_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_app_cache_cleaner_inventory(const AppState& state,
                                                      std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_app_cache_cleaner_plan(const AppState& state, Json request);
Async<Result<Json>> agent_app_cache_cleaner_start_job(const AppState& state, Json request);
Async<Result<Json>> agent_app_cache_cleaner_job(const AppState& state, std::string job_id);
Async<Result<Json>> agent_app_cache_cleaner_executions(const AppState& state,
                                                       std::optional<std::string> endpoint_id,
                                                       std::optional<std::uint32_t> limit);

}  // namespace warderlyn::care
