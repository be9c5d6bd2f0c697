#include "care/junk_cleanup_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::care {

using namespace agent;

Async<Result<Json>> agent_junk_cleanup_snapshot(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/junk-file-cleanup/snapshot");
}

Async<Result<Json>> agent_junk_cleanup_run(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/junk-file-cleanup/runs", request);
}

}  // namespace warderlyn::care
