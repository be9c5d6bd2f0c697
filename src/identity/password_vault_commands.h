#pragma once
// The password vault's agent commands. The privileged ones carry the step-up token in a header;
// bodies, secrets included, are forwarded exactly as the page sent them.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_password_manager_entries(const AppState& state,
                                                   std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_password_manager_entry(const AppState& state, std::string entry_id);
Async<Result<Json>> agent_password_manager_create(const AppState& state, Json request);
Async<Result<Json>> agent_password_manager_update(const AppState& state, std::string entry_id,
                                                  Json request);
Async<Result<Json>> agent_password_manager_delete(const AppState& state, std::string entry_id,
                                                  Json request);
Async<Result<Json>> agent_password_manager_step_up(const AppState& state, Json request);
Async<Result<Json>> agent_password_manager_reveal(const AppState& state, std::string entry_id,
                                                  Json request,
                                                  std::optional<std::string> step_up_token);
Async<Result<Json>> agent_password_manager_autofill_lookup(
    const AppState& state, Json request, std::optional<std::string> step_up_token);
Async<Result<Json>> agent_password_manager_sync_changes(const AppState& state,
                                                        std::optional<std::uint64_t> cursor,
                                                        std::optional<std::uint32_t> limit,
                                                        std::optional<bool> include_secrets,
                                                        std::optional<std::string> step_up_token);
Async<Result<Json>> agent_password_manager_rotate_keys(const AppState& state, Json request,
                                                       std::string step_up_token);

}  // namespace warderlyn::identity
