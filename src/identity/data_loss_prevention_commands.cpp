/*
 * Maps the data-loss-prevention commands onto the local agent's endpoints for the policy, its
 * versions, the incidents and evaluations. Lists pass their limit through clamp_limit before it
 * enters the query, and the other handlers forward their arguments directly. Every handler returns
 * the agent call's pending result without waiting for it, and is exposed only through the table at
 * the end.
 */
#include "identity/data_loss_prevention_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::clamp_limit;
using agent::join_query_parts;
using agent::path_with;
namespace limits = agent::limits;

namespace {

Async<Result<json::JsonText>> agent_dlp_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/data-protection/dlp/policy");
}

Async<Result<json::JsonText>> agent_dlp_policy_update(const AppState& state, Json request) {
  return agent_put(state, "/v1/local-agent/data-protection/dlp/policy", request);
}

// The prefix ends in "limit=", so the clamped number has to follow directly. The limit is optional
// for the caller, yet the query carries the parameter in either case.
Async<Result<json::JsonText>> agent_dlp_policy_versions(const AppState& state,
                                                        std::optional<std::uint32_t> limit) {
  return agent_get(state, path_with("/v1/local-agent/data-protection/dlp/policy/versions?limit=",
                                    clamp_limit(limit, limits::agent_dlp_policy_versions)));
}

// The path does not say which version to go back to; that has to come in `request`.
Async<Result<json::JsonText>> agent_dlp_policy_rollback(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/data-protection/dlp/policy/rollback", request);
}

// Callers give the status first and the limit second, but join_query_parts takes them the other
// way round. The limit is clamped with this endpoint's own constant, separate from the one for
// policy versions.
Async<Result<json::JsonText>> agent_dlp_incidents(const AppState& state,
                                                  std::optional<std::string> status,
                                                  std::optional<std::uint32_t> limit) {
  return agent_get(
      state, path_with("/v1/local-agent/data-protection/dlp/incidents?",
                       join_query_parts(clamp_limit(limit, limits::agent_dlp_incidents), status)));
}

// The incident's id goes into the path and the new state into the body, so this posts to one
// incident rather than to the list.
Async<Result<json::JsonText>> agent_dlp_incident_status(const AppState& state,
                                                        std::string incident_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/data-protection/dlp/incidents/", incident_id, "/status"),
      request);
}

Async<Result<json::JsonText>> agent_dlp_evaluate(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/data-protection/dlp/evaluate", request);
}

}  // namespace

std::span<const command::CommandEntry> data_loss_prevention_commands() {
  // The names are matched to parameters by position, so "status" stays ahead of "limit" as in
  // agent_dlp_incidents; swapping two strings here would still compile.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_dlp_policy),
      WARDERLYN_COMMAND(agent_dlp_policy_update, "request"),
      WARDERLYN_COMMAND(agent_dlp_policy_versions, "limit"),
      WARDERLYN_COMMAND(agent_dlp_policy_rollback, "request"),
      WARDERLYN_COMMAND(agent_dlp_incidents, "status", "limit"),
      WARDERLYN_COMMAND(agent_dlp_incident_status, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_dlp_evaluate, "request"),
  };
  return commands;
}

}  // namespace warderlyn::identity
