/*
 * Maps the device diagnostics commands to the local agent's paths. A run is created with POST on
 * the runs path, listed with GET on that same path, and then addressed by its id below it, either
 * to read it or to open a support case. Handlers return the agent's reply as a pending result, and
 * a failed call is returned unchanged.
 */
#include "care/device_diagnostics_commands.h"

#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::care {

using namespace agent;

namespace {

Async<Result<json::JsonText>> agent_device_diagnostics_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-diagnostics/policy");
}

Async<Result<json::JsonText>> agent_device_diagnostics_run_create(const AppState& state,
                                                                  Json request) {
  return agent_post(state, "/v1/local-agent/device-diagnostics/runs", request);
}

// Takes no limit, so the list is asked for without a query.
Async<Result<json::JsonText>> agent_device_diagnostics_runs(const AppState& state) {
  return agent_get(state, "/v1/local-agent/device-diagnostics/runs");
}

Async<Result<json::JsonText>> agent_device_diagnostics_run(const AppState& state,
                                                           std::string run_id) {
  return agent_get(state, path_with("/v1/local-agent/device-diagnostics/runs/", run_id));
}

// For run 42 the request goes to /v1/local-agent/device-diagnostics/runs/42/support-case.
Async<Result<json::JsonText>> agent_device_diagnostics_support_case_create(const AppState& state,
                                                                           std::string run_id,
                                                                           Json request) {
  return agent_post(state,
                    path_with("/v1/local-agent/device-diagnostics/runs/", run_id, "/support-case"),
                    request);
}

}  // namespace

std::span<const command::CommandEntry> device_diagnostics_commands() {
  // Both runId and request are required for a support case, though request may be null.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_device_diagnostics_policy),
      WARDERLYN_COMMAND(agent_device_diagnostics_run_create, "request"),
      WARDERLYN_COMMAND(agent_device_diagnostics_runs),
      WARDERLYN_COMMAND(agent_device_diagnostics_run, "runId"),
      WARDERLYN_COMMAND(agent_device_diagnostics_support_case_create, "runId", "request"),
  };
  return commands;
}

}  // namespace warderlyn::care
