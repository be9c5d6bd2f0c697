#pragma once
// Breach protection: the account's credential compromises and rotation prompts.

#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_breach_credential_compromises(const AppState& state,
                                                        std::optional<Json> query);
Async<Result<Json>> agent_breach_credential_rotation_prompts(const AppState& state,
                                                             std::optional<Json> query);
Async<Result<Json>> agent_breach_credential_rotation_prompt_action(const AppState& state,
                                                                   std::string prompt_id,
                                                                   Json request);

}  // namespace warderlyn::identity
