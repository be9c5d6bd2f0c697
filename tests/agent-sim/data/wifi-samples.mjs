// Default Wi-Fi security and vulnerability data: a policy with a trusted list, the networks this Mac
// has seen (one without a name), the latest assessment, and a vulnerability backlog with history.

export function sampleWifiControlPlane() {
  return { defaults: { minimum_security: "wpa2" }, limits: { max_trusted_networks: 25 } };
}

/** Wi-Fi policy versions, oldest first; the last is current. */
export function sampleWifiPolicies() {
  const base = {
    enabled: true,
    auto_protect_enabled: true,
    vpn_required_on_untrusted: true,
    vpn_required_on_captive_portal: false,
    notify_on_risky_network: true,
    minimum_security: "wpa2",
    roaming_profile: "balanced",
  };
  return [
    { ...base, trusted_networks: [{ ssid: "Home Fiber", trust_state: "trusted", notes: "Primary home network" }] },
    {
      ...base,
      trusted_networks: [
        { ssid: "Home Fiber", trust_state: "trusted", notes: "Primary home network" },
        { ssid: "Office-5G", trust_state: "trusted", notes: null },
      ],
    },
  ];
}

/** What this Mac has seen; each network's trust comes from the policy's list when it is there. */
export function sampleWifiNetworks(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    ["Home Fiber", "wpa3", 212, "low", 8, "allow", ago(600)],
    ["Office-5G", "wpa2", 88, "low", 14, "allow", ago(1500)],
    ["Airport Free WiFi", "open", 3, "high", 82, "connect_vpn", ago(25)],
    ["Cafe Lumen", "wpa2", 11, "medium", 41, "review", ago(180)],
    ["Hotel Lobby", "wep", 2, "critical", 93, "avoid_network", ago(4000)],
    ["", "wpa2", 5, "medium", 37, "review", ago(300)],
  ].map(
    ([ssid, security_type, times_seen, last_risk_level, last_risk_score, last_recommended_action, last_seen_at]) => ({
      ssid,
      trust_state: "untrusted",
      security_type,
      times_seen,
      last_risk_level,
      last_risk_score,
      last_recommended_action,
      last_seen_at,
    }),
  );
}

export function sampleWifiAssessment(now) {
  return {
    ssid: "Airport Free WiFi",
    risk_level: "high",
    risk_score: 82,
    recommended_action: "connect_vpn",
    requires_vpn: true,
    trust_state: "untrusted",
    security_type: "open",
    observed_at: new Date(now - 25 * 60_000).toISOString(),
    reasons: ["Open network without encryption", "Captive portal detected", "Shared by many unknown clients"],
  };
}

export function sampleFindings(now) {
  const ago = (days) => new Date(now - days * 86_400_000).toISOString();
  const ahead = (days) => new Date(now + days * 86_400_000).toISOString();
  return [
    {
      id: "vuln-openssl-3021",
      title: "OpenSSL 3.0 buffer overread in X.509 parsing",
      severity: "critical",
      status: "open",
      remediation_priority: "p1",
      priority_score: 96,
      sla_breached: true,
      cve: "CVE-2025-3021",
      description: "A crafted certificate can read past a buffer while verifying its name constraints.",
      asset: { hostname: "office-mac-mini", ip: "10.0.4.21", id: "asset-office-mini" },
      patch_available: true,
      exploit_known: true,
      internet_exposed: true,
      first_seen_at: ago(21),
      last_seen_at: ago(0.2),
      due_at: ago(2),
      references: [
        "https://advisories.example/CVE-2025-3021",
        "vendor bulletin 2025-11",
        "internal ticket SEC-118",
        "extra",
      ],
    },
    {
      id: "vuln-safari-1187",
      title: "WebKit use-after-free in media playback",
      severity: "high",
      status: "in_progress",
      remediation_priority: "p2",
      priority_score: 81,
      sla_breached: false,
      cve: "CVE-2025-1187",
      description: "Malicious media can run code in the web content process.",
      asset: { hostname: "", ip: "10.0.4.37", id: "asset-travel-mbp" },
      patch_available: true,
      exploit_known: false,
      internet_exposed: false,
      first_seen_at: ago(9),
      last_seen_at: ago(1),
      due_at: ahead(5),
      references: [],
    },
    {
      id: "vuln-ssh-weak-kex",
      title: "SSH server offers weak key exchange",
      severity: "medium",
      status: "reopened",
      priority_score: 55,
      sla_breached: false,
      asset: { hostname: "build-runner", ip: "10.0.4.50", id: "asset-build-runner" },
      patch_available: false,
      exploit_known: false,
      internet_exposed: false,
      first_seen_at: ago(40),
      last_seen_at: ago(3),
      due_at: ahead(20),
      references: ["https://hardening.example/ssh-kex"],
    },
    {
      id: "vuln-printer-tls10",
      title: "Printer accepts TLS 1.0",
      severity: "low",
      status: "resolved",
      remediation_priority: "p4",
      priority_score: 12,
      sla_breached: false,
      asset: { hostname: "lobby-printer", ip: "10.0.4.90", id: "asset-printer" },
      patch_available: true,
      exploit_known: false,
      internet_exposed: false,
      first_seen_at: ago(60),
      last_seen_at: ago(30),
      due_at: ago(30),
      references: [],
    },
  ];
}

export function sampleFindingHistory(now) {
  const ago = (days) => new Date(now - days * 86_400_000).toISOString();
  return {
    "vuln-openssl-3021": [
      {
        previous_status: "in_progress",
        next_status: "open",
        reason: "Patch rollout paused by change freeze.",
        created_at: ago(3),
      },
      {
        previous_status: "open",
        next_status: "in_progress",
        reason: "Assigned to desktop engineering.",
        created_at: ago(10),
        patch_version: "3.0.16",
      },
    ],
    "vuln-ssh-weak-kex": [
      {
        previous_status: "resolved",
        next_status: "reopened",
        reason: "Weak exchange offered again after an image rebuild.",
        created_at: ago(3),
      },
      { previous_status: "open", next_status: "resolved", created_at: ago(20) },
    ],
  };
}
