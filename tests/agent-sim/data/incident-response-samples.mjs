// Default ransomware and incident-response data: a policy, incidents in each state (one of them
// restore-protected), open threat incidents, and playbook executions, one waiting on a person.

export function sampleRansomwarePolicy() {
  return {
    enabled: true,
    detection_thresholds: { critical_risk_score: 85, high_risk_score: 65 },
    restore_protection: { dual_approval_required: true, minimum_approvers: 2 },
    containment: { process_tree_suspension: true, block_network_share_writes: true },
  };
}

export function sampleRansomwareIncidents(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "rw-inc-2b8e4410",
      endpoint_id: "desktop-primary",
      status: "contained",
      severity: "high",
      risk_score: 78,
      title: "Suspicious rename burst in Downloads",
      detail: "A helper process renamed 310 files with a new extension before suspension.",
      recommended_actions: ["verify_backup_integrity", "rotate_user_credentials"],
      restore_protection_required: false,
      last_observed_at: ago(45),
      contained_at: ago(40),
      resolved_at: null,
      updated_at: ago(40),
    },
    {
      id: "rw-inc-7f3a9c21",
      endpoint_id: "office_mac-mini",
      status: "investigating",
      severity: "critical",
      risk_score: 94,
      title: "Mass file encryption on shared Documents",
      detail: "High-entropy writes across 1,240 files on the shared Documents volume within four minutes.",
      recommended_actions: ["isolate_endpoint_network", "block_network_share_writes", "preserve-forensic-artifacts"],
      restore_protection_required: true,
      last_observed_at: ago(3),
      contained_at: null,
      resolved_at: null,
      updated_at: ago(3),
    },
    {
      id: "rw-inc-9c1d0e55",
      endpoint_id: "warderlyn-travel-macbook",
      status: "resolved",
      severity: "low",
      risk_score: 22,
      title: "Canary file touched by a backup tool",
      detail: "A known backup client opened a canary file; no encryption followed.",
      recommended_actions: [],
      restore_protection_required: false,
      last_observed_at: ago(1500),
      contained_at: ago(1490),
      resolved_at: ago(1440),
      updated_at: ago(1440),
    },
  ];
}

export function sampleThreatIncidents(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "ti-inc-4410",
      title: "Credential stuffing against VPN sign-in",
      detail: "312 failed sign-ins from 41 addresses in ten minutes.",
      severity: "high",
      status: "open",
      updated_at: ago(12),
    },
    {
      id: "ti-inc-5521",
      title: "Beaconing to a known command-and-control domain",
      detail: "A background process contacts c2.badactor.example every 60 seconds.",
      severity: "critical",
      status: "open",
      updated_at: ago(8),
    },
    {
      id: "ti-inc-3302",
      title: "Unsigned kernel extension load attempt",
      detail: "Blocked by system policy.",
      severity: "medium",
      status: "resolved",
      updated_at: ago(900),
    },
  ];
}

/** The playbook the agent runs for an incident, and the steps it takes. */
export const PLAYBOOKS = {
  "ti-inc-4410": {
    playbook_id: "pb-credential-stuffing",
    playbook_name: "Credential stuffing response",
    actions: [
      ["rate_limit_sign_in", "network", "completed", "Sign-in attempts limited to 5 per minute."],
      [
        "revoke_active_sessions",
        "manual_approval",
        "awaiting_manual",
        "Approve revoking every active session of the account.",
      ],
      ["notify_security_contact", "notification", "pending", "Tell the account's security contact."],
    ],
  },
  "ti-inc-5521": {
    playbook_id: "pb-c2-containment",
    playbook_name: "Command-and-control containment",
    actions: [
      ["block_c2_domain", "network", "completed", "c2.badactor.example added to the block list."],
      [
        "isolate_endpoint_network",
        "manual_approval",
        "awaiting_manual",
        "Approve network isolation of the beaconing Mac.",
      ],
      ["collect_forensic_bundle", "manual_approval", "awaiting_manual", "Approve collecting a forensic bundle."],
    ],
  },
};
