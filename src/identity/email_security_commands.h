#pragma once
// Safe e-mail: its policy, mailbox assessments and message analyses.

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::identity {

Async<Result<Json>> agent_email_security_policy(const AppState& state);
Async<Result<Json>> agent_email_security_assessments(const AppState& state);
Async<Result<Json>> agent_email_security_analyze(const AppState& state, Json request);

}  // namespace warderlyn::identity
