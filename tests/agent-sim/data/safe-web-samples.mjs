// Safe web: the policy, the rules and the decision feed at start, and the domains the simulated
// verdict sources know.

export function sampleSafeWebPolicy() {
  return {
    enforcement_mode: "enforce",
    default_action: { malicious: "block", suspicious: "warn", unknown: "allow", clean: "allow" },
    signal_sources: { ioc_blocklist_enforced: true, reputation_cache_enforced: true, heuristic_scoring_enabled: true },
    incident_disposition: { malicious: true, suspicious: false },
    // Kept by the agent, never read or written by the desktop.
    category_filters: { gambling: "warn", adult: "block" },
  };
}

export const safeWebPipeline = ["ioc_blocklist", "reputation_cache", "heuristic", "policy"];

export const safeWebRuntime = {
  idempotency_ttl_hours: 24,
  evaluate_submission_limits: { max_submissions_per_window: 60, window_minutes: 10 },
};

export function sampleSafeWebRules() {
  const rule = (id, scope, pattern, action, priority, enabled, reason) => ({
    id,
    scope,
    pattern,
    action,
    priority,
    reason,
    source: "desktop_suite",
    enabled,
  });
  return [
    rule("swr-101", "domain_exact", "wiki.acme-corp.com", "allow", 100, true, "Desktop trusted destination"),
    rule("swr-102", "domain_suffix", "acme-corp.com", "allow", 100, true, "Desktop trusted destination"),
    rule("swr-103", "domain_suffix", "cheap-pharma.example", "block", 50, true, "Desktop override"),
    rule(
      "swr-104",
      "url_prefix",
      "https://old-portal.example.org/",
      "allow",
      120,
      false,
      "Desktop trusted destination",
    ),
  ];
}

/** Domains on the simulated IOC blocklist. */
export const iocBlocklist = ["malware-drop.example.net", "invoice-viewer.example.info"];

/** Words a look-alike page tends to carry; the heuristic warns on them. */
export const lureWords = ["verify", "login", "account", "secure-update", "wallet"];

export function sampleSafeWebDecisions(now) {
  const at = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      domain: "malware-drop.example.net",
      verdict: "malicious",
      source: "ioc_blocklist",
      action: "block",
      risk_score: 97,
      reason: "Domain is on the IOC blocklist.",
      created_at: at(12),
    },
    {
      domain: "account-verify.example.net",
      verdict: "suspicious",
      source: "heuristic",
      action: "warn",
      risk_score: 64,
      reason: "Credential lure wording on a young domain.",
      created_at: at(45),
    },
    {
      domain: "wiki.acme-corp.com",
      verdict: "clean",
      source: "policy",
      action: "allow",
      risk_score: 2,
      reason: "Trusted destination rule.",
      created_at: at(90),
      matched_rule_scope: "domain_exact",
    },
  ];
}
