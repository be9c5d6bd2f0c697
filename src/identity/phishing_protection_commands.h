#pragma once
// Phishing protection: its policy, recent assessments and evaluations.

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_phishing_protection_policy(const AppState& state);
Async<Result<Json>> agent_phishing_protection_assessments(const AppState& state);
Async<Result<Json>> agent_phishing_protection_evaluate(const AppState& state, Json request);

}  // namespace warderlyn::identity
