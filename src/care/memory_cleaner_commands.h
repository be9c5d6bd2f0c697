#pragma once
// The agent's memory cleaner: its state and the reclaim job. The job id goes into the path as
// received, without trimming.

#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_memory_cleaner_state(const AppState& state);
Async<Result<Json>> agent_start_memory_cleaner(const AppState& state, Json request);
Async<Result<Json>> agent_memory_cleaner_job(const AppState& state, std::string job_id);

}  // namespace warderlyn::care
