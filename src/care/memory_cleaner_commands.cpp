#include "care/memory_cleaner_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::care {

using namespace agent;

Async<Result<Json>> agent_memory_cleaner_state(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/memory-cleaner/state");
}

Async<Result<Json>> agent_start_memory_cleaner(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/memory-cleaner/jobs", request);
}

Async<Result<Json>> agent_memory_cleaner_job(const AppState& state, std::string job_id) {
  return agent_get(state,
                   path_with("/v1/local-agent/device-optimization/memory-cleaner/jobs/", job_id));
}

}  // namespace warderlyn::care
