#pragma once
// The agent's junk-file cleanup: its snapshot and a run; both bodies are the agent's own.

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::care {

Async<Result<Json>> agent_junk_cleanup_snapshot(const AppState& state);
Async<Result<Json>> agent_junk_cleanup_run(const AppState& state, Json request);

}  // namespace warderlyn::care
