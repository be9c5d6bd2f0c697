/*
 * Serves the file eraser's commands along two routes. Most go to the local agent, which holds the
 * runs and the secure-erase jobs and is addressed by run or job id. The inspection stays in this
 * program: it examines the requested paths on the shared worker pool and returns a typed response,
 * not agent JSON. No handler erases a file itself, and the stage a run has reached is not tracked
 * here, so each step is a call of its own with the run id.
 */
#include "identity/secure_file_eraser_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "framework/worker_pool.h"
#include "identity/secure_file_eraser_inspection.h"
#include "identity/secure_file_eraser_records.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::clamp_limit;
using agent::join_query_parts;
using agent::path_with;
namespace limits = agent::limits;

namespace {

Async<Result<json::JsonText>> agent_secure_file_eraser_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/data-hygiene/secure-file-eraser/policy");
}

Async<Result<json::JsonText>> agent_secure_file_eraser_runs(const AppState& state,
                                                            std::optional<std::string> status,
                                                            std::optional<std::uint32_t> limit) {
  // The path already ends in a question mark, so join_query_parts supplies just the parameters. It
  // takes the limit before the status, the reverse of this handler's own parameter order.
  return agent_get(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs?",
                       join_query_parts(clamp_limit(limit, limits::agent_secure_file_eraser_runs),
                                        status)));
}

Async<Result<json::JsonText>> agent_secure_file_eraser_run(
    const AppState& state, std::string run_id, std::optional<std::uint32_t> item_limit) {
  // The limit here applies to the items within one run and has its own setting, separate from the
  // one for the list of runs.
  return agent_get(state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id,
                                    "?item_limit=",
                                    clamp_limit(item_limit, limits::agent_secure_file_eraser_run)));
}

Async<Result<json::JsonText>> agent_secure_file_eraser_create_run(const AppState& state,
                                                                  Json request) {
  return agent_post(state, "/v1/local-agent/data-hygiene/secure-file-eraser/runs", request);
}

Async<Result<json::JsonText>> agent_secure_file_eraser_approve_run(const AppState& state,
                                                                   std::string run_id,
                                                                   Json request) {
  // Approval is a separate call on an existing run; creating a run does not send it.
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/approve"),
      request);
}

Async<Result<json::JsonText>> agent_secure_file_eraser_submit_results(const AppState& state,
                                                                      std::string run_id,
                                                                      Json request) {
  // The results come from the caller's body; nothing here gathers them or compares them with the
  // run.
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/results"),
      request);
}

Async<Result<json::JsonText>> agent_secure_file_eraser_build_report(const AppState& state,
                                                                    std::string run_id,
                                                                    Json request) {
  // Building a report is a POST with a body, not a read, although it concerns a run that already
  // exists.
  return agent_post(
      state, path_with("/v1/local-agent/data-hygiene/secure-file-eraser/runs/", run_id, "/report"),
      request);
}

Async<Result<json::JsonText>> agent_secure_erase_start_job(const AppState& state, Json request) {
  // Jobs live under secure-erase, not under secure-file-eraser like the runs, so a job id and a
  // run id are not interchangeable in these paths.
  return agent_post(state, "/v1/local-agent/data-hygiene/secure-erase/jobs", request);
}

Async<Result<json::JsonText>> agent_secure_erase_job(const AppState& state, std::string job_id) {
  return agent_get(state, path_with("/v1/local-agent/data-hygiene/secure-erase/jobs/", job_id));
}

// Runs on the worker pool; never fails once the request is read.
Async<Result<SecureFileEraserInspectResponse>> inspect_secure_file_eraser_targets(
    SecureFileEraserInspectRequest request) {
  // Walking a large directory tree can take long, so the work is moved off the calling thread. The
  // request is moved into the closure because this function's parameter may be gone before the
  // worker gets to it.
  return framework::shared_worker_pool().run([request = std::move(request)] {
    // A path that cannot be inspected is reported inside the response, so the outer result holds a
    // value even if every target failed.
    return Result<SecureFileEraserInspectResponse>(inspect_secure_file_eraser_request(request));
  });
}

}  // namespace

std::span<const command::CommandEntry> secure_file_eraser_commands() {
  // The inspection is listed with the agent commands although it takes no state and returns a
  // record, so the page calls both kinds in the same way. Names such as "runId" and "itemLimit"
  // keep the order of the handler's parameters.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(inspect_secure_file_eraser_targets, "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_policy),
      WARDERLYN_COMMAND(agent_secure_file_eraser_runs, "status", "limit"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_run, "runId", "itemLimit"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_create_run, "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_approve_run, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_submit_results, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_file_eraser_build_report, "runId", "request"),
      WARDERLYN_COMMAND(agent_secure_erase_start_job, "request"),
      WARDERLYN_COMMAND(agent_secure_erase_job, "jobId"),
  };
  return commands;
}

}  // namespace warderlyn::identity
