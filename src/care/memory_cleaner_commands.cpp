/*
 * Reads the memory cleaner's state from the local agent, starts a job there and looks a job up by
 * its id, each as one agent request.
 */
#include "care/memory_cleaner_commands.h"

#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::care {

using namespace agent;

namespace {

Async<Result<json::JsonText>> agent_memory_cleaner_state(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/memory-cleaner/state");
}

// Posting to the jobs path starts the work; following it takes agent_memory_cleaner_job with an
// id, since nothing about the job is kept here.
Async<Result<json::JsonText>> agent_start_memory_cleaner(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/memory-cleaner/jobs", request);
}

// Job 5 is read from the jobs path followed by 5.
Async<Result<json::JsonText>> agent_memory_cleaner_job(const AppState& state, std::string job_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/memory-cleaner/jobs/", job_id));
}

}  // namespace

std::span<const command::CommandEntry> memory_cleaner_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_memory_cleaner_state),
      WARDERLYN_COMMAND(agent_start_memory_cleaner, "request"),
      WARDERLYN_COMMAND(agent_memory_cleaner_job, "jobId"),
  };
  return commands;
}

}  // namespace warderlyn::care
