// Data loss prevention: three published policy versions and the incident queue at start.

const basePolicy = {
  mode: "monitor",
  thresholds: { warn: 40, block: 70, quarantine: 90 },
  destination_controls: {
    require_approval_for_external: false,
    allowlist: [{ type: "domain", value: "box.acme-corp.com" }],
  },
  hard_blocks: { restricted_disallowed_actions: ["usb_copy"], unencrypted_sensitive_data: false },
  // Kept by the agent, never read by the desktop.
  retention_days: 30,
};

export function sampleDlpPolicies() {
  return [
    basePolicy,
    {
      ...basePolicy,
      hard_blocks: {
        restricted_disallowed_actions: ["usb_copy", "personal_cloud_upload"],
        unencrypted_sensitive_data: true,
      },
    },
    {
      ...basePolicy,
      destination_controls: {
        require_approval_for_external: true,
        allowlist: [
          { type: "domain", value: "box.acme-corp.com" },
          { type: "email", value: "legal@partner-firm.example" },
        ],
      },
      hard_blocks: {
        restricted_disallowed_actions: ["usb_copy", "personal_cloud_upload"],
        unencrypted_sensitive_data: true,
      },
    },
  ];
}

export function sampleDlpIncidents(now) {
  const at = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "dlp-inc-3001",
      title: "Source archive upload held",
      detail: "A zipped repository with customer records was sent to a personal file share.",
      decision: "quarantine",
      severity: "critical",
      status: "open",
      destination_type: "domain",
      destination_value: "files.personal-drop.example",
      updated_at: at(18),
    },
    {
      id: "dlp-inc-3002",
      title: "Payroll export mailed outside",
      detail: "A spreadsheet with salary data was addressed to an external mailbox.",
      decision: "warn",
      severity: "medium",
      status: "acknowledged",
      destination_type: "email",
      destination_value: "accounts@outside-payroll.example",
      updated_at: at(240),
    },
    {
      id: "dlp-inc-3003",
      title: "Design files on a network share",
      detail: "Restricted drawings were copied to an unmanaged SMB share.",
      decision: "block",
      severity: "high",
      status: "resolved",
      destination_type: "network_share",
      destination_value: "smb://nas.local/public",
      updated_at: at(2880),
    },
  ];
}
