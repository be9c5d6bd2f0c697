#pragma once
// Scans, quarantine, antivirus exclusions, anti-malware, threat intelligence, machine-learning
// verdicts, ransomware and incident response: one agent request each, the agent's JSON reply
// passed through.

#include <cstdint>
#include <optional>
#include <string>

#include "common/async.h"
#include "common/result.h"
#include "json/json.h"
#include "shell/app_state.h"

namespace warderlyn::protection {

Async<Result<Json>> agent_scan_quick(const AppState& state, Json request);
Async<Result<Json>> agent_scan_full(const AppState& state, Json request);
Async<Result<Json>> agent_scan_job(const AppState& state, std::string job_id);

Async<Result<Json>> agent_quarantine_list(const AppState& state);
Async<Result<Json>> agent_quarantine_restore(const AppState& state, std::string item_id,
                                             Json request);

Async<Result<Json>> agent_antivirus_exclusions(const AppState& state);
Async<Result<Json>> agent_antivirus_exclusions_update(const AppState& state, Json request);

Async<Result<Json>> agent_anti_malware_policy(const AppState& state);
Async<Result<Json>> agent_anti_malware_scans(const AppState& state,
                                             std::optional<std::string> verdict,
                                             std::optional<std::string> device_id,
                                             std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_anti_malware_evaluate(const AppState& state, Json request);

Async<Result<Json>> agent_threat_intel_stats(const AppState& state);
Async<Result<Json>> agent_threat_intel_indicators(const AppState& state);
Async<Result<Json>> agent_threat_intel_feed(const AppState& state);
Async<Result<Json>> agent_threat_intel_feed_sync(const AppState& state, Json request);
Async<Result<Json>> agent_threat_artifacts_verify(const AppState& state,
                                                  std::optional<bool> force_refresh);

Async<Result<Json>> agent_ml_explanations(const AppState& state,
                                          std::optional<std::uint32_t> limit);
Async<Result<Json>> agent_ml_feedback(const AppState& state, Json request);

Async<Result<Json>> agent_ransomware_policy(const AppState& state);
Async<Result<Json>> agent_ransomware_incidents(const AppState& state);
Async<Result<Json>> agent_ransomware_contain(const AppState& state, std::string incident_id,
                                             Json request);
Async<Result<Json>> agent_ransomware_recover(const AppState& state, std::string incident_id,
                                             Json request);
Async<Result<Json>> agent_ransomware_resolve(const AppState& state, std::string incident_id,
                                             Json request);

Async<Result<Json>> agent_threat_incidents(const AppState& state, std::optional<Json> query);
Async<Result<Json>> agent_incident_response_executions(const AppState& state,
                                                       std::optional<Json> query);
Async<Result<Json>> agent_incident_response_execution(const AppState& state,
                                                      std::string execution_id);
Async<Result<Json>> agent_incident_response_execute(const AppState& state, Json request);
Async<Result<Json>> agent_incident_response_resolve_action(const AppState& state,
                                                           std::string execution_id,
                                                           std::string action_run_id, Json request);

}  // namespace warderlyn::protection
