// Default firewall and IDS/IPS data: policies with a few versions of history, recent blocked flows
// and open alerts. Each policy carries members the desktop does not read (geo_fencing, schedule,
// signature_bundle), so a test can see that a change sends them back untouched.

const allowVpnRule = {
  id: "fw-rule-vpn-egress",
  name: "Allow Warderlyn VPN egress",
  enabled: true,
  priority: 10,
  action: "allow",
  direction: "egress",
  protocol: "udp",
  applications: ["Warderlyn"],
  destinations: [],
  ports: [{ from: 51820, to: 51820 }],
};

const blockTrackersRule = {
  id: "fw-rule-ad-trackers",
  name: "Block ad trackers",
  enabled: true,
  priority: 20,
  action: "block",
  direction: "egress",
  protocol: "any",
  applications: [],
  destinations: ["tracker.adnet.example", "pixel.metrics.example"],
  ports: [],
  schedule: { active_hours: "always" },
};

const inboundSmbRule = {
  id: "fw-rule-inbound-smb",
  name: "Block inbound file sharing",
  enabled: true,
  priority: 30,
  action: "block",
  direction: "ingress",
  protocol: "tcp",
  applications: [],
  destinations: [],
  ports: [
    { from: 445, to: 445 },
    { from: 137, to: 139 },
  ],
};

const devServerRule = {
  id: "fw-rule-dev-server",
  name: "Local development server",
  enabled: false,
  priority: 1000000,
  action: "allow",
  direction: "both",
  protocol: "tcp",
  applications: ["node"],
  destinations: ["127.0.0.1"],
  ports: [{ from: 3000, to: 3010 }],
};

const geoFencing = { enabled: true, blocked_countries: ["KP", "IR"] };

/** Firewall policy versions, oldest first; the last is current. */
export function sampleFirewallPolicies() {
  return [
    {
      enabled: true,
      default_action: { ingress: "block", egress: "allow" },
      rules: [allowVpnRule, blockTrackersRule],
      geo_fencing: geoFencing,
    },
    {
      enabled: true,
      default_action: { ingress: "block", egress: "block" },
      rules: [allowVpnRule, blockTrackersRule, inboundSmbRule],
      geo_fencing: geoFencing,
    },
    {
      enabled: true,
      default_action: { ingress: "block", egress: "allow", log_level: "verbose" },
      rules: [devServerRule, blockTrackersRule, allowVpnRule, inboundSmbRule],
      geo_fencing: geoFencing,
    },
  ];
}

export function sampleFirewallEvents(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "fw-evt-1042",
      destination: "tracker.adnet.example",
      port: 443,
      decision: "block",
      reason: "matched_rule",
      matched_rule_id: "fw-rule-ad-trackers",
      matched_rule_name: "Block ad trackers",
      occurred_at: ago(4),
      app_id: "com.apple.Safari",
      metadata: { process_name: "Safari" },
    },
    {
      id: "fw-evt-1041",
      destination: "Updates.Vendor-Cdn.example",
      port: 8443,
      decision: "block",
      reason: "default_policy",
      matched_rule_name: null,
      occurred_at: ago(19),
      app_id: "com.vendor.updater",
      metadata: { app_name: "Vendor Updater" },
    },
    {
      id: "fw-evt-1040",
      destination: "198.51.100.23",
      port: 0,
      decision: "block",
      reason: "agent_reported",
      matched_rule_name: null,
      occurred_at: ago(55),
      app_id: "",
      metadata: {},
    },
    {
      id: "fw-evt-1039",
      destination: "api.warderlyn.example",
      port: 443,
      decision: "allow",
      reason: "matched_rule",
      matched_rule_id: "fw-rule-vpn-egress",
      matched_rule_name: "Allow Warderlyn VPN egress",
      occurred_at: ago(70),
      app_id: "com.warderlyn.desktop",
      metadata: { process_name: "Warderlyn" },
    },
  ];
}

/** IDS/IPS policy versions, oldest first; the last is current. */
export function sampleIdsIpsPolicies() {
  return [
    {
      enabled: true,
      default_mode: "detect",
      create_incidents: false,
      port_scan_unique_destination_ports_threshold: 24,
      block_on_severities: ["critical"],
      signature_bundle: "2026.02",
    },
    {
      enabled: true,
      default_mode: "prevent",
      create_incidents: true,
      port_scan_unique_destination_ports_threshold: 16,
      block_on_severities: ["high", "critical"],
      signature_bundle: "2026.03",
    },
  ];
}

export function sampleIdsIpsAlerts(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "ids-alert-311",
      status: "open",
      severity: "high",
      title: "Port scan from 203.0.113.40",
      detail: "42 destination ports probed within 60 seconds",
      updated_at: ago(6),
    },
    {
      id: "ids-alert-307",
      status: "acknowledged",
      severity: "medium",
      title: "Suspicious DNS tunnelling pattern",
      detail: "Long TXT queries to an unregistered domain",
      updated_at: ago(95),
    },
    {
      id: "ids-alert-298",
      status: "resolved",
      severity: "low",
      title: "Outdated TLS handshake",
      detail: "A printer negotiated TLS 1.0",
      updated_at: ago(600),
    },
  ];
}

export function sampleIdsIpsDecisions(now) {
  const ago = (minutes) => new Date(now - minutes * 60_000).toISOString();
  return [
    {
      id: "ids-dec-9001",
      domain: "c2.badactor.example",
      dest_ip: "192.0.2.66",
      action: "block",
      severity: "critical",
      protocol: "tcp",
      observed_at: ago(3),
    },
    {
      id: "ids-dec-9000",
      domain: "",
      dest_ip: "203.0.113.40",
      action: "alert",
      severity: "high",
      protocol: "tcp",
      observed_at: ago(6),
    },
    {
      id: "ids-dec-8999",
      domain: "cdn.media.example",
      dest_ip: "198.51.100.9",
      action: "allow",
      severity: "low",
      protocol: "udp",
      observed_at: ago(40),
    },
  ];
}
