/*
 * Lists the network and threat protection commands in one constant table and returns a view of it.
 * The network entries come first, then a blank line, then the threat entries, each group in the
 * order of its own table in network_protection_commands() and threat_protection_commands(). The
 * entries are written out here and not gathered by calling those two functions, so a command
 * added, renamed or given other arguments there does not change here by itself.
 */
#include "protection/protection_commands.h"

#include "protection/network_protection_commands.h"
#include "protection/threat_protection_commands.h"

namespace warderlyn::protection {

// Returns the same table at each call. Nothing is built or allocated, and the span needs no owner
// because the array has static storage.
std::span<const shell::CommandEntry> protection_commands() {
  // Each entry is a function followed by the names of its arguments in parameter order, `state`
  // left out: "verdict", "deviceId", "limit" for agent_anti_malware_scans. An entry without
  // strings takes nothing but the state. The names must stay the same as in the other table that
  // lists the command.
  static constexpr shell::CommandEntry commands[] = {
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

      WARDERLYN_COMMAND(agent_scan_quick, "request"),
      WARDERLYN_COMMAND(agent_scan_full, "request"),
      WARDERLYN_COMMAND(agent_scan_job, "jobId"),
      WARDERLYN_COMMAND(agent_quarantine_list),
      WARDERLYN_COMMAND(agent_quarantine_restore, "itemId", "request"),
      WARDERLYN_COMMAND(agent_antivirus_exclusions),
      WARDERLYN_COMMAND(agent_antivirus_exclusions_update, "request"),
      WARDERLYN_COMMAND(agent_anti_malware_policy),
      WARDERLYN_COMMAND(agent_anti_malware_scans, "verdict", "deviceId", "limit"),
      WARDERLYN_COMMAND(agent_anti_malware_evaluate, "request"),
      WARDERLYN_COMMAND(agent_threat_intel_stats),
      WARDERLYN_COMMAND(agent_threat_intel_indicators),
      WARDERLYN_COMMAND(agent_threat_intel_feed),
      WARDERLYN_COMMAND(agent_threat_intel_feed_sync, "request"),
      WARDERLYN_COMMAND(agent_threat_artifacts_verify, "forceRefresh"),
      WARDERLYN_COMMAND(agent_ml_explanations, "limit"),
      WARDERLYN_COMMAND(agent_ml_feedback, "request"),
      WARDERLYN_COMMAND(agent_ransomware_policy),
      WARDERLYN_COMMAND(agent_ransomware_incidents),
      WARDERLYN_COMMAND(agent_ransomware_contain, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_ransomware_recover, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_ransomware_resolve, "incidentId", "request"),
      WARDERLYN_COMMAND(agent_threat_incidents, "query"),
      WARDERLYN_COMMAND(agent_incident_response_executions, "query"),
      WARDERLYN_COMMAND(agent_incident_response_execution, "executionId"),
      WARDERLYN_COMMAND(agent_incident_response_execute, "request"),
      WARDERLYN_COMMAND(agent_incident_response_resolve_action, "executionId", "actionRunId",
                        "request"),
  };
  // The array converts to a span of its full length, so a new entry needs no count to be changed.
  return commands;
}

}  // namespace warderlyn::protection
