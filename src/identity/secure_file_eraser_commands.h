#pragma once
// The secure file eraser: its runs and secure-erase jobs at the agent, and the local inspection of
// the targets that comes before them.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "identity/secure_file_eraser_records.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_secure_file_eraser_policy(const AppState& state);
Async<Result<Json>> agent_secure_file_eraser_runs(const AppState& state,
                                                  std::optional<std::string> status,
                                                  std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_secure_file_eraser_run(const AppState& state, std::string run_id,
                                                 std::optional<std::uint32_t> item_limit);
Async<Result<Json>> agent_secure_file_eraser_create_run(const AppState& state, Json request);
Async<Result<Json>> agent_secure_file_eraser_approve_run(const AppState& state, std::string run_id,
                                                         Json request);
Async<Result<Json>> agent_secure_file_eraser_submit_results(const AppState& state,
                                                            std::string run_id, Json request);
Async<Result<Json>> agent_secure_file_eraser_build_report(const AppState& state, std::string run_id,
                                                          Json request);
Async<Result<Json>> agent_secure_erase_start_job(const AppState& state, Json request);
Async<Result<Json>> agent_secure_erase_job(const AppState& state, std::string job_id);

// Runs on the worker pool; never fails once the request is read.
Async<Result<SecureFileEraserInspectResponse>> inspect_secure_file_eraser_targets(
    SecureFileEraserInspectRequest request);

}  // namespace warderlyn::identity
