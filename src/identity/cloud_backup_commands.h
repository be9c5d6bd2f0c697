#pragma once
// Cloud backup: its control plane, policy, snapshots, restores and jobs.

#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_cloud_backup_control_plane(const AppState& state);
Async<Result<Json>> agent_cloud_backup_policy(const AppState& state);
Async<Result<Json>> agent_cloud_backup_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_cloud_backup_snapshots(const AppState& state);
Async<Result<Json>> agent_cloud_backup_create(const AppState& state, Json request);
Async<Result<Json>> agent_cloud_backup_delete(const AppState& state, std::string snapshot_id,
                                              Json request);
Async<Result<Json>> agent_cloud_backup_restore(const AppState& state, Json request);
Async<Result<Json>> agent_cloud_backup_jobs(const AppState& state);

}  // namespace warderlyn::identity
