/*
 * Turns the app cache cleaner commands into requests to the local agent. The table at the end
 * pairs each handler with the message keys of its arguments; a handler then builds a path, adds
 * any limit or filter, and returns the pending reply of agent_get, agent_put or agent_post without
 * waiting for it or reading it. The handlers keep no state of their own and share only the
 * AppState passed in.
 */
#include "care/app_cache_cleaner_commands.h"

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

Async<Result<json::JsonText>> agent_app_cache_cleaner_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-optimization/app-cache-cleaner/policy");
}

// Policy reads and updates share one path and differ only in the method, so the two paths must
// stay equal.
Async<Result<json::JsonText>> agent_app_cache_cleaner_policy_update(const AppState& state,
                                                                    Json request) {
  return agent_put(state, "/v1/local-agent/device-optimization/app-cache-cleaner/policy", request);
}

// The path has limit= even when the caller gives none, so clamp_limit has to yield a value in that
// case too.
Async<Result<json::JsonText>> agent_app_cache_cleaner_inventory(
    const AppState& state, std::optional<std::uint32_t> limit) {
  return agent_get(
      state, path_with("/v1/local-agent/device-optimization/app-cache-cleaner/inventory?limit=",
                       clamp_limit(limit, limits::agent_app_cache_cleaner_inventory)));
}

Async<Result<json::JsonText>> agent_app_cache_cleaner_plan(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/app-cache-cleaner/plan", request);
}

Async<Result<json::JsonText>> agent_app_cache_cleaner_start_job(const AppState& state,
                                                                Json request) {
  return agent_post(state, "/v1/local-agent/device-optimization/app-cache-cleaner/jobs", request);
}

Async<Result<json::JsonText>> agent_app_cache_cleaner_job(const AppState& state,
                                                          std::string job_id) {
  return agent_get(
      state, path_with("/v1/local-agent/device-optimization/app-cache-cleaner/jobs/", job_id));
}

// The caller's endpointId becomes endpoint_id in the query, placed after the limit.
Async<Result<json::JsonText>> agent_app_cache_cleaner_executions(
    const AppState& state, std::optional<std::string> endpoint_id,
    std::optional<std::uint32_t> limit) {
  return agent_get(
      state, path_with("/v1/local-agent/device-optimization/app-cache-cleaner/executions?limit=",
                       clamp_limit(limit, limits::agent_app_cache_cleaner_executions),
                       extra_query_pair("endpoint_id", endpoint_id)));
}

}  // namespace

// The array is static, so the returned span stays valid after the call.
std::span<const command::CommandEntry> app_cache_cleaner_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_app_cache_cleaner_policy),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_policy_update, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_inventory, "limit"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_plan, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_start_job, "request"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_job, "jobId"),
      WARDERLYN_COMMAND(agent_app_cache_cleaner_executions, "endpointId", "limit"),
  };
  return commands;
}

}  // namespace warderlyn::care
