/*
 * Fetches the junk-file snapshot from the local agent with GET and asks it for a cleanup with
 * POST, leaving the work to the agent.
 */
#include "care/junk_cleanup_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::care {

using namespace agent;

namespace {

Async<Result<json::JsonText>> agent_junk_cleanup_snapshot(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/junk-file-cleanup/snapshot");
}

// The body must be present in the message but may be null; it is posted without a look at its
// fields.
Async<Result<json::JsonText>> agent_junk_cleanup_run(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/junk-file-cleanup/runs", request);
}

}  // namespace

std::span<const command::CommandEntry> junk_cleanup_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_junk_cleanup_snapshot),
      WARDERLYN_COMMAND(agent_junk_cleanup_run, "request"),
  };
  return commands;
}

}  // namespace warderlyn::care
