/*
 * Sends the storage cleanup commands to the local agent and hands back what it answers. A run is
 * created, listed, read and given results at or below the runs path, while a job is started and
 * read at or below the jobs path. Arguments come from the invoke message by the table's keys, and
 * the only state used is the AppState passed in, which the handlers don't change.
 */
#include "care/storage_cleanup_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::care {

using namespace agent;

namespace {

Async<Result<json::JsonText>> agent_storage_cleanup_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/storage-cleanup/policy");
}

// Without a limit the request carries no query at all.
Async<Result<json::JsonText>> agent_storage_cleanup_recommendations(
    const AppState& state, std::optional<std::uint32_t> limit) {
  // clamp_limit is called only past this point, so a missing limit sends no number, whereas the
  // runs command calls clamp_limit even when the limit is missing. A limit of 0 counts as given
  // and takes the second path.
  if (!limit)
    return agent_get(state, "/v1/local-agent/device-optimization/storage-cleanup/recommendations");
  return agent_get(
      state, path_with("/v1/local-agent/device-optimization/storage-cleanup/recommendations?limit=",
                       clamp_limit(limit, limits::agent_storage_cleanup_recommendations)));
}

Async<Result<json::JsonText>> agent_storage_cleanup_runs(const AppState& state,
                                                         std::optional<std::string> status,
                                                         std::optional<std::uint32_t> limit) {
  // The path ends in a question mark, and join_query_parts supplies what follows it from the limit
  // and the optional status.
  return agent_get(
      state,
      path_with("/v1/local-agent/device-optimization/storage-cleanup/runs?",
                join_query_parts(clamp_limit(limit, limits::agent_storage_cleanup_runs), status)));
}

Async<Result<json::JsonText>> agent_storage_cleanup_run(const AppState& state, std::string run_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/storage-cleanup/runs/", run_id));
}

// Same path as the list of runs; POST makes it a creation.
Async<Result<json::JsonText>> agent_storage_cleanup_create_run(const AppState& state,
                                                               Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/storage-cleanup/runs", request);
}

Async<Result<json::JsonText>> agent_storage_cleanup_start_job(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/storage-cleanup/jobs", request);
}

Async<Result<json::JsonText>> agent_storage_cleanup_job(const AppState& state, std::string job_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/storage-cleanup/jobs/", job_id));
}

// For run 7 the body goes to the path ending in /runs/7/results.
Async<Result<json::JsonText>> agent_storage_cleanup_submit_results(const AppState& state,
                                                                   std::string run_id,
                                                                   Json request) {
  return agent_post(
      state,
      path_with("/v1/local-agent/device-optimization/storage-cleanup/runs/", run_id, "/results"),
      request);
}

}  // namespace

std::span<const command::CommandEntry> storage_cleanup_commands() {
  // A missing status or limit is no error, but a missing runId, jobId or request is.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_storage_cleanup_policy),
      WARDERLYN_COMMAND(agent_storage_cleanup_recommendations, "limit"),
      WARDERLYN_COMMAND(agent_storage_cleanup_runs, "status", "limit"),
      WARDERLYN_COMMAND(agent_storage_cleanup_run, "runId"),
      WARDERLYN_COMMAND(agent_storage_cleanup_create_run, "request"),
      WARDERLYN_COMMAND(agent_storage_cleanup_start_job, "request"),
      WARDERLYN_COMMAND(agent_storage_cleanup_job, "jobId"),
      WARDERLYN_COMMAND(agent_storage_cleanup_submit_results, "runId", "request"),
  };
  return commands;
}

}  // namespace warderlyn::care
