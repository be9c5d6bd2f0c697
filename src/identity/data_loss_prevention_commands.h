#pragma once
// Data loss prevention: the transfer policy with its versions, the incidents, and evaluations.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_dlp_policy(const AppState& state);
Async<Result<Json>> agent_dlp_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_dlp_policy_versions(const AppState& state,
                                              std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_dlp_policy_rollback(const AppState& state, Json request);
Async<Result<Json>> agent_dlp_incidents(const AppState& state, std::optional<std::string> status,
                                        std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_dlp_incident_status(const AppState& state, std::string incident_id,
                                              Json request);
Async<Result<Json>> agent_dlp_evaluate(const AppState& state, Json request);

}  // namespace warderlyn::identity
