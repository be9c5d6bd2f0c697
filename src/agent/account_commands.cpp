/*
 * Turns each account, onboarding, profile, expertise, settings and summary command into one HTTP
 * request to the agent, and returns its eventual reply. The verb helpers join the fixed path to
 * the base URL in the state, write a request record as JSON and read the reply as the type named
 * in angle brackets. The functions keep no state and impose no order on one another.
 */
#include "agent/account_commands.h"

#include "agent/agent_request.h"

namespace warderlyn::agent {

Async<Result<AccountSummary>> agent_account_summary(const AppState& state) {
  return agent_get<AccountSummary>(state, "/v1/local-agent/account/summary");
}

Async<Result<Json>> agent_get_onboarding_state(const AppState& state) {
  return agent_get(state, "/v1/local-agent/onboarding");
}

Async<Result<Json>> agent_save_onboarding_profile(const AppState& state,
                                                  OnboardingProfileRequest request) {
  // The body is written out as JSON text before agent_put returns, so `request` may end with this
  // call while the reply is still pending.
  return agent_put(state, "/v1/local-agent/onboarding/profile", request);
}

Async<Result<Json>> agent_complete_onboarding(const AppState& state,
                                              OnboardingCompleteRequest request) {
  return agent_post(state, "/v1/local-agent/onboarding/complete", request);
}

Async<Result<Json>> agent_profiles_catalog(const AppState& state) {
  return agent_get(state, "/v1/local-agent/profiles/catalog");
}

Async<Result<Json>> agent_apply_profile(const AppState& state, ApplyProfileRequest request) {
  return agent_post(state, "/v1/local-agent/profiles/apply", request);
}

Async<Result<Json>> agent_get_expertise(const AppState& state) {
  return agent_get(state, "/v1/local-agent/expertise");
}

Async<Result<Json>> agent_set_expertise(const AppState& state, ExpertiseSetRequest request) {
  return agent_post(state, "/v1/local-agent/expertise/set", request);
}

Async<Result<SettingsEventsResponse>> agent_emit_settings_events(const AppState& state,
                                                                 SettingsEventsRequest request) {
  return agent_post<SettingsEventsResponse>(state, "/v1/local-agent/settings/events", request);
}

Async<Result<AgentMetricsSummary>> agent_metrics_summary(const AppState& state) {
  // The path is joined to agent_base_url as it stands, so that base must not already contain
  // "/v1/local-agent".
  return agent_get<AgentMetricsSummary>(state, "/metrics/summary");
}

Async<Result<SecureDnsSummary>> agent_secure_dns_summary(const AppState& state) {
  return agent_get<SecureDnsSummary>(state, "/v1/local-agent/network-security/secure-dns/summary");
}

}  // namespace warderlyn::agent
