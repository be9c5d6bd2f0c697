#pragma once
// Safe web: its policy, rules and decisions, and URL evaluations.

#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_safe_web_policy(const AppState& state);
Async<Result<Json>> agent_safe_web_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_safe_web_rules(const AppState& state);
Async<Result<Json>> agent_safe_web_rules_upsert(const AppState& state, Json request);
Async<Result<Json>> agent_safe_web_rule_disable(const AppState& state, std::string rule_id);
Async<Result<Json>> agent_safe_web_decisions(const AppState& state);
Async<Result<Json>> agent_safe_web_evaluate(const AppState& state, Json request);

}  // namespace warderlyn::identity
