/*
 * Maps each network protection command to one request under /v1/local-agent/ and returns the
 * helper's pending result as it is. Reads go through agent_get, policy updates through agent_put,
 * and rollbacks and alert status changes through agent_post. `request` bodies are handed on
 * without being looked at here, so checking them is left to the receiving side. The table at the
 * end ties the functions to their argument names and is what the rest of the program is given.
 */
#include "protection/network_protection_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_request.h"
#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "json/json.h"

namespace warderlyn::protection {

using agent::agent_get;
using agent::agent_post;
using agent::agent_put;
using agent::path_with;
using agent::query_object;

namespace {

Async<Result<json::JsonText>> agent_firewall_summary(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/firewall/summary");
}

Async<Result<json::JsonText>> agent_firewall_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/firewall/policy");
}

// Uses the same path as agent_firewall_policy; only the method tells the update from the read, so
// the two paths have to change together.
Async<Result<json::JsonText>> agent_firewall_policy_update(const AppState& state, Json request) {
  return agent_put(state, "/v1/local-agent/network-security/firewall/policy", request);
}

Async<Result<json::JsonText>> agent_firewall_policy_versions(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/firewall/policy/versions");
}

// The version becomes the last path segment: 7 gives ".../firewall/policy/7". The prefix brings
// its own closing slash.
Async<Result<json::JsonText>> agent_firewall_policy_version(const AppState& state,
                                                            std::int32_t version) {
  return agent_get(state, path_with("/v1/local-agent/network-security/firewall/policy/", version));
}

// The path names no version, so anything that selects the one to go back to has to be in
// `request`.
Async<Result<json::JsonText>> agent_firewall_policy_rollback(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/network-security/firewall/policy/rollback", request);
}

// The intrusion detection and prevention paths sit under security-perimeter, not under
// network-security like the firewall and Wi-Fi ones, so the prefixes are not interchangeable.
Async<Result<json::JsonText>> agent_ids_ips_summary(const AppState& state) {
  return agent_get(state, "/v1/local-agent/security-perimeter/ids-ips/summary");
}

Async<Result<json::JsonText>> agent_ids_ips_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/security-perimeter/ids-ips/policy");
}

// Shares its path with agent_ids_ips_policy and differs from it by method, as the firewall pair
// does.
Async<Result<json::JsonText>> agent_ids_ips_policy_update(const AppState& state, Json request) {
  return agent_put(state, "/v1/local-agent/security-perimeter/ids-ips/policy", request);
}

Async<Result<json::JsonText>> agent_ids_ips_policy_versions(const AppState& state) {
  return agent_get(state, "/v1/local-agent/security-perimeter/ids-ips/policy/versions");
}

// A path of its own below the policy, sent as a post; as with the firewall, the body alone can say
// what to return to.
Async<Result<json::JsonText>> agent_ids_ips_policy_rollback(const AppState& state, Json request) {
  return agent_post(state, "/v1/local-agent/security-perimeter/ids-ips/policy/rollback", request);
}

Async<Result<json::JsonText>> agent_ids_ips_alerts(const AppState& state) {
  return agent_get(state, "/v1/local-agent/security-perimeter/ids-ips/alerts");
}

// The id goes between two fixed pieces: "a1" gives ".../ids-ips/alerts/a1/status". The new status
// travels in `request`, not in the path.
Async<Result<json::JsonText>> agent_ids_ips_alert_status(const AppState& state,
                                                         std::string alert_id, Json request) {
  return agent_post(
      state, path_with("/v1/local-agent/security-perimeter/ids-ips/alerts/", alert_id, "/status"),
      request);
}

Async<Result<json::JsonText>> agent_wifi_security_control_plane(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/wifi-security/control-plane");
}

Async<Result<json::JsonText>> agent_wifi_security_policy(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/wifi-security/policy");
}

// Writes to the path agent_wifi_security_policy reads. Wi-Fi has no version or rollback commands
// in this table, so an earlier policy can be put back here only by sending it again.
Async<Result<json::JsonText>> agent_wifi_security_policy_update(const AppState& state,
                                                                Json request) {
  return agent_put(state, "/v1/local-agent/network-security/wifi-security/policy", request);
}

Async<Result<json::JsonText>> agent_wifi_security_posture(const AppState& state) {
  return agent_get(state, "/v1/local-agent/network-security/wifi-security/posture");
}

// The optional query is turned by query_object into a separate argument of agent_get, so the path
// stays a plain literal with no question mark.
Async<Result<json::JsonText>> agent_wifi_security_networks(const AppState& state,
                                                           std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/network-security/wifi-security/networks",
                   query_object(query));
}

// The four vulnerability commands from here on only read; none of them takes a `request`.
Async<Result<json::JsonText>> agent_vulnerability_posture_summary(const AppState& state) {
  return agent_get(state, "/v1/local-agent/hardening/vulnerabilities/posture/summary");
}

Async<Result<json::JsonText>> agent_vulnerability_findings(const AppState& state,
                                                           std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/hardening/vulnerabilities/findings",
                   query_object(query));
}

// The one command here with both an id in its path and a query: finding_id selects the finding,
// and `query` goes along separately.
Async<Result<json::JsonText>> agent_vulnerability_history(const AppState& state,
                                                          std::string finding_id,
                                                          std::optional<Json> query) {
  return agent_get(
      state,
      path_with("/v1/local-agent/hardening/vulnerabilities/findings/", finding_id, "/history"),
      query_object(query));
}

Async<Result<json::JsonText>> agent_vulnerability_remediation_queue(const AppState& state,
                                                                    std::optional<Json> query) {
  return agent_get(state, "/v1/local-agent/hardening/vulnerabilities/remediation/queue",
                   query_object(query));
}

}  // namespace

// The table is static, so the returned span stays valid for the whole run and callers need no
// copy.
std::span<const command::CommandEntry> network_protection_commands() {
  // The strings after a function match its parameters after `state`, one for one and in order:
  // "findingId", "query" stand for finding_id and query. They are camel case while the C++ names
  // use underscores. When a parameter is added, removed or moved, its string here has to follow.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(agent_firewall_summary),
      WARDERLYN_COMMAND(agent_firewall_policy),
      WARDERLYN_COMMAND(agent_firewall_policy_update, "request"),
      WARDERLYN_COMMAND(agent_firewall_policy_versions),
      WARDERLYN_COMMAND(agent_firewall_policy_version, "version"),
      WARDERLYN_COMMAND(agent_firewall_policy_rollback, "request"),
      WARDERLYN_COMMAND(agent_ids_ips_summary),
      WARDERLYN_COMMAND(agent_ids_ips_policy),
      WARDERLYN_COMMAND(agent_ids_ips_policy_update, "request"),
      WARDERLYN_COMMAND(agent_ids_ips_policy_versions),
      WARDERLYN_COMMAND(agent_ids_ips_policy_rollback, "request"),
      WARDERLYN_COMMAND(agent_ids_ips_alerts),
      WARDERLYN_COMMAND(agent_ids_ips_alert_status, "alertId", "request"),
      WARDERLYN_COMMAND(agent_wifi_security_control_plane),
      WARDERLYN_COMMAND(agent_wifi_security_policy),
      WARDERLYN_COMMAND(agent_wifi_security_policy_update, "request"),
      WARDERLYN_COMMAND(agent_wifi_security_posture),
      WARDERLYN_COMMAND(agent_wifi_security_networks, "query"),
      WARDERLYN_COMMAND(agent_vulnerability_posture_summary),
      WARDERLYN_COMMAND(agent_vulnerability_findings, "query"),
      WARDERLYN_COMMAND(agent_vulnerability_history, "findingId", "query"),
      WARDERLYN_COMMAND(agent_vulnerability_remediation_queue, "query"),
  };
  return commands;
}

}  // namespace warderlyn::protection
