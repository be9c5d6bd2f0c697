#pragma once
// Firewall, intrusion detection and prevention, Wi-Fi security and vulnerability management: one
// agent request each, the agent's JSON reply passed through.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::protection {

Async<Result<Json>> agent_firewall_summary(const AppState& state);
Async<Result<Json>> agent_firewall_policy(const AppState& state);
Async<Result<Json>> agent_firewall_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_firewall_policy_versions(const AppState& state);
Async<Result<Json>> agent_firewall_policy_version(const AppState& state, std::int32_t version);
Async<Result<Json>> agent_firewall_policy_rollback(const AppState& state, Json request);

Async<Result<Json>> agent_ids_ips_summary(const AppState& state);
Async<Result<Json>> agent_ids_ips_policy(const AppState& state);
Async<Result<Json>> agent_ids_ips_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_ids_ips_policy_versions(const AppState& state);
Async<Result<Json>> agent_ids_ips_policy_rollback(const AppState& state, Json request);
Async<Result<Json>> agent_ids_ips_alerts(const AppState& state);
Async<Result<Json>> agent_ids_ips_alert_status(const AppState& state, std::string alert_id,
                                               Json request);

Async<Result<Json>> agent_wifi_security_control_plane(const AppState& state);
Async<Result<Json>> agent_wifi_security_policy(const AppState& state);
Async<Result<Json>> agent_wifi_security_policy_update(const AppState& state, Json request);
Async<Result<Json>> agent_wifi_security_posture(const AppState& state);
Async<Result<Json>> agent_wifi_security_networks(const AppState& state, std::optional<Json> query);

Async<Result<Json>> agent_vulnerability_posture_summary(const AppState& state);
Async<Result<Json>> agent_vulnerability_findings(const AppState& state, std::optional<Json> query);
Async<Result<Json>> agent_vulnerability_history(const AppState& state, std::string finding_id,
                                                std::optional<Json> query);
Async<Result<Json>> agent_vulnerability_remediation_queue(const AppState& state,
                                                          std::optional<Json> query);

}  // namespace warderlyn::protection
