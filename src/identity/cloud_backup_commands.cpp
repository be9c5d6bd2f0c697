/*
 * Maps the cloud-backup commands onto the local agent's endpoints, one request per command, with
 * the HTTP method telling apart those that share a path. No handler looks into the request body or
 * the reply; both pass through unchanged in meaning, and the caller gets the agent call's pending
 * result. The handlers are exposed only through the table at the end.
 */
#include "identity/cloud_backup_commands.h"

#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::identity {

using agent::agent_delete;
using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::path_with;

namespace {

Async<Result<json::JsonText>> agent_cloud_backup_control_plane(const AppState& state) {
  return agent_get(state, "/v1/local-agent/resilience/cloud-backup/control-plane");
}

Async<Result<json::JsonText>> agent_cloud_backup_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/resilience/cloud-backup/policy");
}

// Same path as the read above; only the PUT makes it a change, so the two paths have to stay
// equal.
Async<Result<json::JsonText>> agent_cloud_backup_policy_update(const AppState& state,
                                                               Json request) {
  return agent_put(state, "/v1/local-agent/resilience/cloud-backup/policy", request);
}

Async<Result<json::JsonText>> agent_cloud_backup_snapshots(const AppState& state) {
  return agent_get(state, "/v1/local-agent/resilience/cloud-backup/snapshots");
}

// A POST to the collection that agent_cloud_backup_snapshots lists.
Async<Result<json::JsonText>> agent_cloud_backup_create(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/resilience/cloud-backup/snapshots", request);
}

// Unlike a plain delete by id, this one also sends `request` as a body, so callers have to supply
// both arguments.
Async<Result<json::JsonText>> agent_cloud_backup_delete(const AppState& state,
                                                        std::string snapshot_id, Json request) {
  return agent_delete(
      state, path_with("/v1/local-agent/resilience/cloud-backup/snapshots/", snapshot_id), request);
}

// The path names no snapshot, so whatever selects one has to be in `request`.
Async<Result<json::JsonText>> agent_cloud_backup_restore(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/resilience/cloud-backup/restores", request);
}

Async<Result<json::JsonText>> agent_cloud_backup_jobs(const AppState& state) {
  return agent_get(state, "/v1/local-agent/resilience/cloud-backup/jobs");
}

}  // namespace

std::span<const command::CommandEntry> cloud_backup_commands() {
  // The array is static so that the span stays valid after the return. A handler without strings
  // takes nothing but the state; for the others the strings follow the parameter order, as in
  // "snapshotId" and then "request" for the delete.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_cloud_backup_control_plane),
      WARDERLYN_COMMAND(agent_cloud_backup_policy),
      WARDERLYN_COMMAND(agent_cloud_backup_policy_update, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_snapshots),
      WARDERLYN_COMMAND(agent_cloud_backup_create, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_delete, "snapshotId", "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_restore, "request"),
      WARDERLYN_COMMAND(agent_cloud_backup_jobs),
  };
  return commands;
}

}  // namespace warderlyn::identity
