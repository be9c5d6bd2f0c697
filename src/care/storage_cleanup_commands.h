#pragma once
// The agent's storage cleanup: policy, recommendations, runs with their results, and the delete
// job. Run and job ids go into the path as received, without trimming.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_storage_cleanup_policy(const AppState& state);
// Without a limit the request carries no query at all.
Async<Result<Json>> agent_storage_cleanup_recommendations(const AppState& state,
                                                          std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_storage_cleanup_runs(const AppState& state,
                                               std::optional<std::string> status,
                                               std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_storage_cleanup_run(const AppState& state, std::string run_id);
Async<Result<Json>> agent_storage_cleanup_create_run(const AppState& state, Json request);
Async<Result<Json>> agent_storage_cleanup_start_job(const AppState& state, Json request);
Async<Result<Json>> agent_storage_cleanup_job(const AppState& state, std::string job_id);
Async<Result<Json>> agent_storage_cleanup_submit_results(const AppState& state, std::string run_id,
                                                         Json request);

}  // namespace warderlyn::care
