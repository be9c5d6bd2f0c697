// The secure calendar's policy and the invitations it screened before start.

export function sampleCalendarPolicy() {
  return {
    enabled: true,
    capability_id: "secure-calendar",
    entitlement: { antivirus_tier: "premium", scam_protection_enabled: true, web_reputation_enabled: true },
    controls: {
      malicious_link_scanning: true,
      invite_spoofing_detection: true,
      sensitive_data_leak_detection: true,
      reputation_correlation: false,
    },
    thresholds: { warn: 45, block: 75 },
    outcomes: { clean: "allow", suspicious: "warn", malicious: "block" },
    submission_limits: { window_minutes: 15, max_submissions_per_window: 30 },
    // Kept by the agent, never read by the desktop, which leaves it out of its changes.
    retention_days: 90,
  };
}

export function sampleCalendarAssessments(now) {
  const at = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      created_at: at(300),
      provider: "microsoft_365",
      organizer_domain: "acme-corp.com",
      verdict: "clean",
      recommended_action: "allow",
      severity: "low",
      risk_score: 6,
      link_count: 1,
      attendee_count: 4,
      data_leak_findings: [],
      reasons: ["Organizer authenticated for the organisation's own domain."],
      link_assessments: [
        {
          domain: "meet.acme-corp.com",
          url: "https://meet.acme-corp.com/r/quarterly",
          verdict: "clean",
          action: "allow",
          risk_score: 3,
          categories: ["meeting"],
        },
      ],
    },
    {
      created_at: at(30),
      provider: "google_workspace",
      organizer_domain: "payro11-services.example",
      verdict: "suspicious",
      recommended_action: "warn",
      severity: "medium",
      risk_score: 58,
      incident_id: "inc-cal-0042",
      link_count: 2,
      attendee_count: 2,
      data_leak_findings: [],
      reasons: ["Organizer domain imitates a payroll provider.", "Reply-To differs from the organizer."],
      link_assessments: [
        {
          domain: "payro11-services.example",
          url: "https://payro11-services.example/sign",
          verdict: "suspicious",
          action: "warn",
          risk_score: 61,
          categories: ["credential_lure", "look_alike"],
        },
      ],
    },
  ];
}
