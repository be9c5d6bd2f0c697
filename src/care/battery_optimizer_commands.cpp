/*
 * Sends the battery optimizer commands to the local agent and returns its answers. Each handler
 * takes the shared AppState, which it only reads, and passes a fixed path, with a job id or query
 * added where needed, to the agent helper for GET, PUT or POST. Work is started with one command
 * and followed with another: the start posts to the jobs path, and the job command reads below it.
 */
#include "care/battery_optimizer_commands.h"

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

Async<Result<json::JsonText>> agent_battery_optimizer_policy(const AppState& state) {
  return agent_get(state,
                   "/v1/local-agent/device-optimization/battery-performance-optimizer/policy");
}

Async<Result<json::JsonText>> agent_battery_optimizer_policy_update(const AppState& state,
                                                                    Json request) {
  // The same path as the policy read, with PUT instead of GET; the request is forwarded as a
  // whole.
  return agent_put(
      state, "/v1/local-agent/device-optimization/battery-performance-optimizer/policy", request);
}

Async<Result<json::JsonText>> agent_battery_optimizer_telemetry(const AppState& state) {
  return agent_get(state,
                   "/v1/local-agent/device-optimization/battery-performance-optimizer/telemetry");
}

// The status filter is trimmed but keeps its case.
Async<Result<json::JsonText>> agent_battery_optimizer_executions(
    const AppState& state, std::optional<std::string> status, std::optional<std::uint32_t> limit) {
  // The path has no question mark because the query is handed over separately, unlike in the care
  // commands that write ?limit= into the path.
  return agent_get(state,
                   "/v1/local-agent/device-optimization/battery-performance-optimizer/executions",
                   query_pairs(clamp_limit(limit, limits::agent_battery_optimizer_executions),
                               {{"status", status}}));
}

Async<Result<json::JsonText>> agent_battery_optimizer_start_job(const AppState& state,
                                                                Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/battery-performance-optimizer/jobs",
                    request);
}

// For the job id 17 the path ends in /jobs/17.
Async<Result<json::JsonText>> agent_battery_optimizer_job(const AppState& state,
                                                          std::string job_id) {
  return agent_get(
      state,
      path_with("/v1/local-agent/device-optimization/battery-performance-optimizer/jobs/", job_id));
}

}  // namespace

std::span<const command::CommandEntry> battery_optimizer_commands() {
  // For the executions, status and limit are both optional: either may be absent or null in the
  // message.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_battery_optimizer_policy),
      WARDERLYN_COMMAND(agent_battery_optimizer_policy_update, "request"),
      WARDERLYN_COMMAND(agent_battery_optimizer_telemetry),
      WARDERLYN_COMMAND(agent_battery_optimizer_executions, "status", "limit"),
      WARDERLYN_COMMAND(agent_battery_optimizer_start_job, "request"),
      WARDERLYN_COMMAND(agent_battery_optimizer_job, "jobId"),
  };
  return commands;
}

}  // namespace warderlyn::care
