#include "care/storage_cleanup_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::care {

using namespace agent;

Async<Result<Json>> agent_storage_cleanup_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/storage-cleanup/policy");
}

Async<Result<Json>> agent_storage_cleanup_recommendations(const AppState& state,
                                                          std::optional<std::uint32_t> limit) {
  if (!limit)
    return agent_get(state, "/v1/local-agent/device-optimization/storage-cleanup/recommendations");
  return agent_get(
      state, path_with("/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=",
                       clamp_limit(limit, limits::agent_storage_cleanup_recommendations)));
}

Async<Result<Json>> agent_storage_cleanup_runs(const AppState& state,
                                               std::optional<std::string> status,
                                               std::optional<std::uint32_t> limit) {
  return agent_get(
      state,
      path_with("/v1/local-agent/device-optimization/storage-cleanup/runs?",
                join_query_parts(clamp_limit(limit, limits::agent_storage_cleanup_runs), status)));
}

Async<Result<Json>> agent_storage_cleanup_run(const AppState& state, std::string run_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/storage-cleanup/runs/", run_id));
}

Async<Result<Json>> agent_storage_cleanup_create_run(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/storage-cleanup/runs", request);
}

Async<Result<Json>> agent_storage_cleanup_start_job(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/storage-cleanup/jobs", request);
}

Async<Result<Json>> agent_storage_cleanup_job(const AppState& state, std::string job_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/storage-cleanup/jobs/", job_id));
}

Async<Result<Json>> agent_storage_cleanup_submit_results(const AppState& state, std::string run_id,
                                                         Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/device-optimization/storage-cleanup/runs/", run_id, "/results"),
      request);
}

}  // namespace warderlyn::care
