#pragma once
// Account, onboarding, starter profiles, expertise, settings events and the two agent summaries.
// Request bodies always go out in the record's fixed shape; the onboarding, profile and expertise
// replies pass through untyped.

#include "agent/core_records.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::agent {

Async<Result<AccountSummary>> agent_account_summary(const AppState& state);
Async<Result<Json>> agent_get_onboarding_state(const AppState& state);
Async<Result<Json>> agent_save_onboarding_profile(const AppState& state,
                                                  OnboardingProfileRequest request);
Async<Result<Json>> agent_complete_onboarding(const AppState& state,
                                              OnboardingCompleteRequest request);
Async<Result<Json>> agent_profiles_catalog(const AppState& state);
Async<Result<Json>> agent_apply_profile(const AppState& state, ApplyProfileRequest request);
Async<Result<Json>> agent_get_expertise(const AppState& state);
Async<Result<Json>> agent_set_expertise(const AppState& state, ExpertiseSetRequest request);
Async<Result<SettingsEventsResponse>> agent_emit_settings_events(const AppState& state,
                                                                 SettingsEventsRequest request);
// The agent's metrics root, outside "/v1/local-agent/".
Async<Result<AgentMetricsSummary>> agent_metrics_summary(const AppState& state);
Async<Result<SecureDnsSummary>> agent_secure_dns_summary(const AppState& state);

}  // namespace warderlyn::agent
