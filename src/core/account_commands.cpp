/*
 * Forwards the page's account, onboarding, profile, expertise, settings and summary commands to
 * the local agent. Each function hands the state, a fixed path and any request record to an agent
 * helper and returns its Async as it is, so no reply is inspected here. A type argument on the
 * helper asks for a typed record; without one the agent's JSON comes back as text. The table at
 * the end makes the functions reachable by name.
 */
#include "core/account_commands.h"

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "core/core_records.h"
#include "json/json.h"

namespace warderlyn::core {

using namespace agent;

namespace {

Async<Result<AccountSummary>> agent_account_summary(const AppState& state) {
  return agent_get<AccountSummary>(state, "/v1/local-agent/account/summary");
}

// With a JsonText reply, members the agent adds later reach the page without a change here.
Async<Result<json::JsonText>> agent_get_onboarding_state(const AppState& state) {
  return agent_get(state, "/v1/local-agent/onboarding");
}

// The request has already been read into its record by the dispatcher; if that fails, this
// function is not called and nothing is sent. This is the one body sent with agent_put; the others
// use agent_post.
Async<Result<json::JsonText>> agent_save_onboarding_profile(const AppState& state,
                                                            OnboardingProfileRequest request) {
  return agent_put(state, "/v1/local-agent/onboarding/profile", request);
}

Async<Result<json::JsonText>> agent_complete_onboarding(const AppState& state,
                                                        OnboardingCompleteRequest request) {
  return agent_post(state, "/v1/local-agent/onboarding/complete", request);
}

Async<Result<json::JsonText>> agent_profiles_catalog(const AppState& state) {
  return agent_get(state, "/v1/local-agent/profiles/catalog");
}

Async<Result<json::JsonText>> agent_apply_profile(const AppState& state,
                                                  ApplyProfileRequest request) {
  return agent_post(state, "/v1/local-agent/profiles/apply", request);
}

Async<Result<json::JsonText>> agent_get_expertise(const AppState& state) {
  return agent_get(state, "/v1/local-agent/expertise");
}

Async<Result<json::JsonText>> agent_set_expertise(const AppState& state,
                                                  ExpertiseSetRequest request) {
  return agent_post(state, "/v1/local-agent/expertise/set", request);
}

Async<Result<SettingsEventsResponse>> agent_emit_settings_events(const AppState& state,
                                                                 SettingsEventsRequest request) {
  return agent_post<SettingsEventsResponse>(state, "/v1/local-agent/settings/events", request);
}

// The agent's metrics root, outside "/v1/local-agent/".
Async<Result<AgentMetricsSummary>> agent_metrics_summary(const AppState& state) {
  return agent_get<AgentMetricsSummary>(state, "/metrics/summary");
}

Async<Result<SecureDnsSummary>> agent_secure_dns_summary(const AppState& state) {
  return agent_get<SecureDnsSummary>(state, "/v1/local-agent/network-security/secure-dns/summary");
}

}  // namespace

// The macro turns each function's name into the command name, so renaming a function changes what
// the page must invoke.
std::span<const command::CommandEntry> account_commands() {
  // Static, because CommandTable keeps pointers to these entries after this call returns. Being
  // constexpr, a wrong key count stops the build: agent_apply_profile takes the state and one
  // request, so it lists one key.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_account_summary),
      WARDERLYN_COMMAND(agent_get_onboarding_state),
      WARDERLYN_COMMAND(agent_save_onboarding_profile, "request"),
      WARDERLYN_COMMAND(agent_complete_onboarding, "request"),
      WARDERLYN_COMMAND(agent_profiles_catalog),
      WARDERLYN_COMMAND(agent_apply_profile, "request"),
      WARDERLYN_COMMAND(agent_get_expertise),
      WARDERLYN_COMMAND(agent_set_expertise, "request"),
      WARDERLYN_COMMAND(agent_emit_settings_events, "request"),
      WARDERLYN_COMMAND(agent_metrics_summary),
      WARDERLYN_COMMAND(agent_secure_dns_summary),
  };
  return commands;
}

}  // namespace warderlyn::core
