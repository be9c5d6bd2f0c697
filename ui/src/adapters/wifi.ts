// Wi-Fi security and vulnerability management: four Wi-Fi views loaded at once, Wi-Fi policy
// changes as read-modify-write with a normalised trusted list, and the vulnerability backlog with
// a finding's status history.
import type {
  RemediationQueueItem,
  VulnerabilityAsset,
  VulnerabilityFinding,
  VulnerabilityHistory,
  VulnerabilityState,
  WifiNetwork,
  WifiSecurityState,
  WifiSuiteMembers,
  WifiTrustState,
} from "../contracts/suite/wifi";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import {
  isRecord,
  recordOf,
  recordOrNull,
  recordsOf,
  shapeRecord,
  textOf,
  trimmedOrNull,
  type Json,
} from "../frame/json-fields";
import { clampNumber } from "../frame/text";
import { policyEditor } from "./policy-change";

const wifiNetworkRecord = (entry: unknown): WifiNetwork =>
  shapeRecord(entry, {
    ssid: "text",
    trust_state: "text",
    security_type: "text",
    times_seen: "number",
    last_risk_level: "text",
    last_risk_score: "number",
    last_recommended_action: "text",
    last_seen_at: "text",
  });

async function loadWifiSecurityState(): Promise<WifiSecurityState> {
  const [controlPlane, policy, posture, networks] = await Promise.all([
    invokeCommand("agent_wifi_security_control_plane"),
    invokeCommand("agent_wifi_security_policy"),
    invokeCommand("agent_wifi_security_posture"),
    invokeCommand("agent_wifi_security_networks", { query: { limit: 100 } }),
  ]);
  return {
    controlPlane: recordOrNull(controlPlane),
    policy: recordOrNull(policy),
    posture: recordOrNull(posture),
    networks: recordsOf(recordOf(networks).networks).map(wifiNetworkRecord),
  };
}

export interface TrustedNetworkEntry {
  ssid: string;
  trust_state: unknown;
  notes: string | null;
}

/**
 * One entry per name, compared without regard to case (the later entry wins), names and notes
 * trimmed, nameless entries dropped, sorted by name. Members other than these three are dropped.
 */
export function normalizeWifiNetworkEntries(entries: unknown): TrustedNetworkEntry[] {
  const byName = new Map<string, TrustedNetworkEntry>();
  for (const entry of recordsOf(entries)) {
    const ssid = textOf(entry.ssid).trim();
    if (!ssid) continue;
    byName.set(ssid.toLowerCase(), { ssid, trust_state: entry.trust_state, notes: trimmedOrNull(entry.notes) });
  }
  return [...byName.values()].sort((left, right) => left.ssid.localeCompare(right.ssid));
}

const wifiPolicy = policyEditor(
  { read: "agent_wifi_security_policy", update: "agent_wifi_security_policy_update" },
  loadWifiSecurityState,
);

/** Every change sends the trusted list normalised, whatever the change touched. */
const updateWifiPolicy = (change: (policy: Json) => Json) =>
  wifiPolicy.change((policy) => {
    const changed = change(policy);
    return { ...changed, trusted_networks: normalizeWifiNetworkEntries(changed.trusted_networks) };
  });

const flipped = (member: string) => () =>
  updateWifiPolicy((policy) => ({ ...policy, [member]: policy[member] !== true }));

/** The trusted list with `ssid` (trimmed, any case) given `trust`, keeping the notes it had. */
export function withTrustState(policy: Json, ssid: string, trust: WifiTrustState): Json {
  const same = (entry: unknown) => isRecord(entry) && textOf(entry.ssid).trim().toLowerCase() === ssid.toLowerCase();
  const entries = Array.isArray(policy.trusted_networks) ? policy.trusted_networks : [];
  const previous = entries.find(same);
  const notes = isRecord(previous) && previous.notes !== undefined ? previous.notes : null;
  return {
    ...policy,
    trusted_networks: [...entries.filter((entry) => !same(entry)), { ssid, trust_state: trust, notes }],
  };
}

async function setWifiSecurityTrustState(ssid: string, trust: WifiTrustState): Promise<WifiSecurityState> {
  const name = String(ssid ?? "").trim();
  if (!name) return loadWifiSecurityState();
  return updateWifiPolicy((policy) => withTrustState(policy, name, trust));
}

const assetRecord = (value: unknown): VulnerabilityAsset =>
  shapeRecord(value, { hostname: "text", ip: "text", id: "text" });

const findingRecord = (entry: Json): VulnerabilityFinding => ({
  ...shapeRecord(entry, {
    id: "text",
    title: "text",
    severity: "text",
    status: "text",
    remediation_priority: "text",
    sla_breached: "flag",
    cve: "text",
    description: "text",
    patch_available: "flag",
    exploit_known: "flag",
    internet_exposed: "flag",
    first_seen_at: "text",
    last_seen_at: "text",
    references: "texts",
  }),
  asset: assetRecord(entry.asset),
});

const queueItemRecord = (entry: Json): RemediationQueueItem => ({
  ...shapeRecord(entry, {
    id: "text",
    title: "text",
    remediation_priority: "text",
    severity: "text",
    priority_score: "number",
    due_at: "text",
    sla_breached: "flag",
  }),
  asset: assetRecord(entry.asset),
});

const backlogLimit = 20;
const historyLimit = 20;

async function loadVulnerabilityHistory(findingId: string): Promise<VulnerabilityHistory> {
  const reply = await invokeCommand("agent_vulnerability_history", {
    findingId,
    query: { limit: clampNumber(historyLimit, 1, 100) },
  });
  return recordOf(reply);
}

async function loadVulnerabilityManagementState(): Promise<VulnerabilityState> {
  const [summary, findingsReply, queueReply] = await Promise.all([
    invokeCommand("agent_vulnerability_posture_summary"),
    invokeCommand("agent_vulnerability_findings", {
      query: { status: "open,in_progress,reopened", limit: clampNumber(backlogLimit, 1, 250), offset: 0 },
    }),
    invokeCommand("agent_vulnerability_remediation_queue", { query: { limit: clampNumber(backlogLimit, 1, 12) } }),
  ]);
  const findings = recordsOf(recordOf(findingsReply).findings).map(findingRecord);
  const first = findings[0]?.id;
  // The first finding's history comes along; without it the page still shows the backlog.
  const history = first ? await loadVulnerabilityHistory(first).catch(() => null) : null;
  return {
    summary: recordOrNull(summary),
    findings,
    queue: recordsOf(recordOf(queueReply).queue).map(queueItemRecord),
    history,
  };
}

provideSuiteApi({
  loadWifiSecurityState,
  setWifiSecurityEnabled: (enabled: boolean) =>
    updateWifiPolicy((policy) => ({ ...policy, enabled: enabled === true })),
  toggleWifiSecurityAutoProtect: flipped("auto_protect_enabled"),
  toggleWifiSecurityVpnOnUntrusted: flipped("vpn_required_on_untrusted"),
  toggleWifiSecurityVpnOnCaptivePortal: flipped("vpn_required_on_captive_portal"),
  toggleWifiSecurityRiskNotifications: flipped("notify_on_risky_network"),
  cycleWifiSecurityMinimumSecurity: () =>
    updateWifiPolicy((policy) => ({
      ...policy,
      minimum_security: policy.minimum_security === "wpa3" ? "wpa2" : "wpa3",
    })),
  setWifiSecurityTrustState,
  loadVulnerabilityManagementState,
  loadVulnerabilityHistory,
} satisfies WifiSuiteMembers);
