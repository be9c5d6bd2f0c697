#include "identity/secure_file_eraser_commands.h"

#include <utility>

#include "agent/agent_request.h"
#include "framework/worker_pool.h"
#include "identity/secure_file_eraser_inspection.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::clamp_limit;
using agent::join_query_parts;
using agent::path_with;
namespace limits = agent::limits;

Async<Result<Json>> agent_secure_file_eraser_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/data-hygiene/secure-file-eraser/policy");
}

Async<Result<Json>> agent_secure_file_eraser_runs(const AppState& state,
                                                  std::optional<std::string> status,
                                                  std::optional<std::uint32_t> limit) {
  return agent_get(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs?",
                       join_query_parts(clamp_limit(limit, limits::agent_secure_file_eraser_runs),
                                        status)));
}

Async<Result<Json>> agent_secure_file_eraser_run(const AppState& state, std::string run_id,
                                                 std::optional<std::uint32_t> item_limit) {
  return agent_get(state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id,
                                    "?item_limit=",
                                    clamp_limit(item_limit, limits::agent_secure_file_eraser_run)));
}

Async<Result<Json>> agent_secure_file_eraser_create_run(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/data-hygiene/secure-file-eraser/runs", request);
}

Async<Result<Json>> agent_secure_file_eraser_approve_run(const AppState& state, std::string run_id,
                                                         Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/approve"),
      request);
}

Async<Result<Json>> agent_secure_file_eraser_submit_results(const AppState& state,
                                                            std::string run_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/results"),
      request);
}

Async<Result<Json>> agent_secure_file_eraser_build_report(const AppState& state, std::string run_id,
                                                          Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/report"),
      request);
}

Async<Result<Json>> agent_secure_erase_start_job(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/data-hygiene/secure-erase/jobs", request);
}

Async<Result<Json>> agent_secure_erase_job(const AppState& state, std::string job_id) {
  return agent_get(state, path_with("/v1/local-agent/data-hygiene/secure-erase/jobs/", job_id));
}

Async<Result<SecureFileEraserInspectResponse>> inspect_secure_file_eraser_targets(
    SecureFileEraserInspectRequest request) {
  return framework::shared_worker_pool().run([request = std::move(request)] {
    return Result<SecureFileEraserInspectResponse>(inspect_secure_file_eraser_request(request));
  });
}

}  // namespace warderlyn::identity
