// Smart firewall and intrusion prevention: the agent's policies, summaries, versions and alerts
// shaped into one state per page, and every change sent as a read-modify-write of the policy.
import type {
  FirewallEventRow,
  FirewallMode,
  FirewallRuleRow,
  FirewallState,
  FirewallSuiteMembers,
  IdsIpsAlertRow,
  IdsIpsDecisionRow,
  IdsIpsState,
  PolicyVersionRow,
} from "../contracts/suite/firewall";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { isRecord, numberOf, recordOf, recordsOf, shapeRecord, textOf, textsOf, type Json } from "../frame/json-fields";
import { firewallModeLabel, idsIpsModeLabel, nextFirewallMode } from "../suite/firewall/modes";
import { shortDateLabel } from "../suite/helpers";
import { newIdentifier } from "./identifiers";
import { mapWithLimit, policyEditor } from "./policy-change";

/** Older firewall versions are fetched this many at a time, however long the history grows. */
export const versionFetchLimit = 4;

/** A quick-allow rule goes first; the rules it moves down stop at this priority. */
const lowestPriority = 1_000_000;

export function agentTimeLabel(text: unknown): string {
  if (typeof text !== "string" || text === "") return "Unavailable";
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : shortDateLabel(date);
}

export function firewallModeOf(policy: Json): FirewallMode {
  const { ingress, egress } = recordOf(policy.default_action);
  if (ingress === "block" && egress === "block") return "lockdown";
  if (ingress === "allow" && egress === "allow") return "monitor";
  return "balanced";
}

export function firewallDefaultActionFor(mode: string): { ingress: string; egress: string } {
  if (mode === "lockdown") return { ingress: "block", egress: "block" };
  if (mode === "monitor") return { ingress: "allow", egress: "allow" };
  return { ingress: "block", egress: "allow" };
}

export const idsIpsModeOf = (mode: unknown): "detect" | "prevent" => (mode === "detect" ? "detect" : "prevent");

function portText(port: Json): string {
  const from = numberOf(port.from);
  const to = numberOf(port.to);
  return from === to ? String(from) : `${from}-${to}`;
}

export function firewallRuleScope(rule: Json): string {
  const applications = textsOf(rule.applications).join(", ") || "Any app";
  const direction = rule.direction;
  const arrow = direction === "ingress" ? "<-" : direction === "both" ? "<->" : "->";
  const destinations = textsOf(rule.destinations).join(", ") || "any destination";
  const ports = recordsOf(rule.ports).map(portText).join(",");
  const protocol = textOf(rule.protocol);
  const scope =
    `${applications} ${arrow} ${destinations}` +
    (ports ? `:${ports}` : "") +
    (protocol !== "any" ? ` ${protocol.toUpperCase()}` : "");
  return scope.trim();
}

export function firewallReasonText(reason: unknown, ruleName: unknown): string {
  switch (reason) {
    case "matched_rule":
      return textOf(ruleName) ? `Matched rule ${textOf(ruleName)}` : "Matched custom rule";
    case "default_policy":
      return "Default policy";
    case "policy_disabled":
      return "Firewall disabled";
    case "agent_reported":
      return "Agent reported";
    default:
      return textOf(reason);
  }
}

export function firewallEventApp(event: Json): string {
  const metadata = recordOf(event.metadata);
  const named = typeof metadata.process_name === "string" ? metadata.process_name : textOf(metadata.app_name);
  return named || textOf(event.app_id) || "Unknown app";
}

export function firewallEventRecord(event: Json): FirewallEventRow {
  return {
    id: textOf(event.id),
    app: firewallEventApp(event),
    destination: textOf(event.destination),
    port: numberOf(event.port),
    decision: textOf(event.decision),
    reason: firewallReasonText(event.reason, event.matched_rule_name),
    timestamp: agentTimeLabel(event.occurred_at),
  };
}

export function firewallRuleHits(summary: Json): Map<string, number> {
  const hits = new Map<string, number>();
  for (const entry of recordsOf(summary.matched_rules)) {
    const id = textOf(entry.matched_rule_id);
    if (id) hits.set(id, numberOf(entry.count));
  }
  return hits;
}

const hashPrefix = (entry: Json) => textOf(entry.policy_hash).slice(0, 8);
const rulesOf = (policy: Json) => recordsOf(policy.rules);

export function firewallVersionSummary(entry: Json, policyReply: Json | null): string {
  if (!policyReply) return `${numberOf(entry.rule_count)} rules • hash ${hashPrefix(entry)}`;
  const policy = recordOf(policyReply.policy);
  const active = rulesOf(policy).filter((rule) => rule.enabled === true).length;
  return `${active} active rules • ${firewallModeLabel(firewallModeOf(policy))} mode • hash ${hashPrefix(entry)}`;
}

export function idsIpsVersionSummary(entry: Json): string {
  const severities = textsOf(entry.block_on_severities).join(", ") || "none";
  return `Threshold ${numberOf(entry.threshold)} • ${severities} • hash ${hashPrefix(entry)}`;
}

export const idsIpsDecisionRecord = (decision: Json): IdsIpsDecisionRow => ({
  ...shapeRecord(decision, { id: "text", action: "text", severity: "text", protocol: "text" }),
  destination: textOf(decision.domain) || textOf(decision.dest_ip),
  timestamp: agentTimeLabel(decision.observed_at),
});

export const normalizeDestination = (text: unknown) => textOf(text).trim().toLowerCase();

const byVersionDescending = (left: PolicyVersionRow, right: PolicyVersionRow) => right.version - left.version;

/** A version's own policy reply; one that cannot be read leaves its row to the version list. */
async function firewallVersionPolicy(entry: Json, current: Json): Promise<Json | null> {
  if (entry.is_current === true) return current;
  try {
    const reply = await invokeCommand("agent_firewall_policy_version", { version: entry.version });
    return isRecord(reply) ? reply : null;
  } catch {
    return null;
  }
}

async function loadSmartFirewallState(): Promise<FirewallState> {
  const [policyReply, summaryReply, versionsReply] = (
    await Promise.all([
      invokeCommand("agent_firewall_policy"),
      invokeCommand("agent_firewall_summary"),
      invokeCommand("agent_firewall_policy_versions"),
    ])
  ).map(recordOf) as [Json, Json, Json];
  const policy = recordOf(policyReply.policy);
  const summary = summaryReply;
  const hits = firewallRuleHits(summary);
  const entries = recordsOf(versionsReply.versions);
  const versionPolicies = await mapWithLimit(entries, versionFetchLimit, (entry) =>
    firewallVersionPolicy(entry, policyReply),
  );
  const policyVersions = entries
    .map((entry, index): PolicyVersionRow => {
      const fetched = versionPolicies[index] ?? null;
      const fetchedPolicy = fetched ? recordOf(fetched.policy) : null;
      return {
        version: numberOf(entry.version),
        createdAt: agentTimeLabel(entry.updated_at),
        summary: firewallVersionSummary(entry, fetched),
        enabled: fetchedPolicy ? fetchedPolicy.enabled === true : entry.enabled === true,
        mode: firewallModeOf(fetchedPolicy ?? policy),
      };
    })
    .sort(byVersionDescending);
  const rules: FirewallRuleRow[] = [...rulesOf(policy)]
    .sort((left, right) => numberOf(left.priority) - numberOf(right.priority))
    .map((rule) => ({
      id: textOf(rule.id),
      name: textOf(rule.name),
      action: textOf(rule.action),
      direction: textOf(rule.direction),
      scope: firewallRuleScope(rule),
      hits: hits.get(textOf(rule.id)) ?? 0,
      enabled: rule.enabled === true,
    }));
  const activity = recordOf(summary.activity);
  const enabled = policy.enabled === true;
  const mode = firewallModeOf(policy);
  const blockedCount = numberOf(activity.blocked_events);
  let message = `Smart Firewall refreshed in ${firewallModeLabel(mode)} mode.`;
  if (!enabled) message = "Smart Firewall is paused.";
  else if (blockedCount > 0)
    message = `Smart Firewall refreshed. ${blockedCount} blocked flow(s) in the last ${numberOf(summary.window_days, 7)} day(s).`;
  return {
    enabled,
    mode,
    rules,
    events: recordsOf(summary.recent_blocks).map(firewallEventRecord),
    blockedCount,
    totalCount: numberOf(activity.total_events),
    policyVersions,
    lastSyncLabel: agentTimeLabel(policyReply.updated_at),
    currentVersion: numberOf(policyReply.version),
    message,
  };
}

const firewallPolicy = policyEditor(
  { read: "agent_firewall_policy", update: "agent_firewall_policy_update", rollback: "agent_firewall_policy_rollback" },
  loadSmartFirewallState,
);
const updateFirewallPolicy = firewallPolicy.change;

const changeRule = (policy: Json, ruleId: string, change: (rule: Json) => Json): Json => ({
  ...policy,
  rules: rulesOf(policy).map((rule) => (rule.id === ruleId ? change(rule) : rule)),
});

const setSmartFirewallEnabled = (enabled: boolean) =>
  updateFirewallPolicy((policy) => ({ ...policy, enabled: enabled === true }));

// Changing the mode also turns the firewall on.
const cycleSmartFirewallMode = () =>
  updateFirewallPolicy((policy) => ({
    ...policy,
    enabled: true,
    default_action: {
      ...recordOf(policy.default_action),
      ...firewallDefaultActionFor(nextFirewallMode(firewallModeOf(policy))),
    },
  }));

const toggleSmartFirewallRule = (ruleId: string) =>
  updateFirewallPolicy((policy) => changeRule(policy, ruleId, (rule) => ({ ...rule, enabled: rule.enabled !== true })));

const flipSmartFirewallRuleAction = (ruleId: string) =>
  updateFirewallPolicy((policy) =>
    changeRule(policy, ruleId, (rule) => ({ ...rule, action: rule.action === "block" ? "allow" : "block" })),
  );

const coversDestination = (rule: Json, destination: string) =>
  rule.enabled === true &&
  rule.action === "allow" &&
  textsOf(rule.destinations).some((entry) => normalizeDestination(entry) === destination);

function movedDown(rule: Json): Json {
  const priority = rule.priority;
  if (typeof priority !== "number" || !Number.isFinite(priority) || priority >= lowestPriority) return rule;
  return { ...rule, priority: Math.min(lowestPriority, priority + 1) };
}

/** The policy with an allow rule for the event's destination first, unless one already covers it. */
export function withQuickAllow(policy: Json, event: Json, destination: string): Json {
  const rules = rulesOf(policy);
  if (rules.some((rule) => coversDestination(rule, destination))) return policy;
  const port = numberOf(event.port);
  const rule = {
    id: `desktop-suite-allow-${newIdentifier()}`,
    name: `Desktop allow ${destination}`,
    enabled: true,
    priority: 1,
    action: "allow",
    direction: "egress",
    protocol: "any",
    applications: [],
    destinations: [destination],
    ports: port > 0 ? [{ from: port, to: port }] : [],
    metadata: { source: "desktop_suite_firewall_quick_allow", surface: "desktop_suite", app: textOf(event.app) },
  };
  return { ...policy, enabled: true, rules: [rule, ...rules.map(movedDown)] };
}

async function allowSmartFirewallDestination(event: Json): Promise<FirewallState> {
  const destination = normalizeDestination(event.destination);
  if (!destination) return loadSmartFirewallState();
  return updateFirewallPolicy((policy) => withQuickAllow(policy, event, destination));
}

const idsIpsAlertRecord = (alert: Json): IdsIpsAlertRow => ({
  ...shapeRecord(alert, { id: "text", status: "text", severity: "text", title: "text", detail: "text" }),
  updatedAt: agentTimeLabel(alert.updated_at),
});

async function loadIdsIpsState(): Promise<IdsIpsState> {
  const [policyReply, summary, versionsReply, alertsReply] = (
    await Promise.all([
      invokeCommand("agent_ids_ips_policy"),
      invokeCommand("agent_ids_ips_summary"),
      invokeCommand("agent_ids_ips_policy_versions"),
      invokeCommand("agent_ids_ips_alerts"),
    ])
  ).map(recordOf) as [Json, Json, Json, Json];
  const policy = recordOf(policyReply.policy);
  const alerts = recordsOf(alertsReply.alerts).map(idsIpsAlertRecord);
  const policyVersions = recordsOf(versionsReply.versions)
    .map((entry): PolicyVersionRow => ({
      version: numberOf(entry.version),
      createdAt: agentTimeLabel(entry.created_at),
      summary: idsIpsVersionSummary(entry),
      enabled: entry.enabled === true,
      mode: idsIpsModeOf(entry.default_mode),
    }))
    .sort(byVersionDescending);
  const counted = recordOf(summary.alert_status_counts).open;
  const openAlertCount =
    typeof counted === "number" && Number.isFinite(counted)
      ? counted
      : alerts.filter((alert) => alert.status === "open").length;
  const blockedCount = numberOf(recordOf(summary.activity).blocked_events);
  const enabled = policy.enabled === true;
  const mode = idsIpsModeOf(policy.default_mode);
  let message = `Intrusion Prevention refreshed in ${idsIpsModeLabel(mode)} mode.`;
  if (!enabled) message = "Intrusion Prevention is paused.";
  else if (openAlertCount > 0) message = `Intrusion Prevention refreshed. ${openAlertCount} alert(s) need review.`;
  else if (blockedCount > 0)
    message = `Intrusion Prevention refreshed. ${blockedCount} block decision(s) in the last ${numberOf(summary.window_days, 7)} day(s).`;
  return {
    enabled,
    mode,
    createIncidents: policy.create_incidents === true,
    threshold: numberOf(policy.port_scan_unique_destination_ports_threshold),
    blockSeverities: textsOf(policy.block_on_severities),
    alerts,
    recentEvents: recordsOf(summary.recent_blocks).map(idsIpsDecisionRecord),
    blockedCount,
    openAlertCount,
    policyVersions,
    lastSyncLabel: agentTimeLabel(policyReply.updated_at),
    currentVersion: numberOf(policyReply.version),
    message,
  };
}

const idsIpsPolicy = policyEditor(
  { read: "agent_ids_ips_policy", update: "agent_ids_ips_policy_update", rollback: "agent_ids_ips_policy_rollback" },
  loadIdsIpsState,
);
const updateIdsIpsPolicy = idsIpsPolicy.change;

const setIdsIpsEnabled = (enabled: boolean) =>
  updateIdsIpsPolicy((policy) => ({ ...policy, enabled: enabled === true }));

// Changing the mode also turns intrusion prevention on.
const cycleIdsIpsMode = () =>
  updateIdsIpsPolicy((policy) => ({
    ...policy,
    enabled: true,
    default_mode: policy.default_mode === "prevent" ? "detect" : "prevent",
  }));

async function updateIdsIpsAlertStatus(alertId: string, status: "acknowledged" | "resolved"): Promise<IdsIpsState> {
  await invokeCommand("agent_ids_ips_alert_status", { alertId, request: { status } });
  return loadIdsIpsState();
}

provideSuiteApi({
  loadSmartFirewallState,
  setSmartFirewallEnabled,
  cycleSmartFirewallMode,
  toggleSmartFirewallRule,
  flipSmartFirewallRuleAction,
  allowSmartFirewallDestination,
  rollbackSmartFirewallPolicy: firewallPolicy.rollback,
  loadIdsIpsState,
  setIdsIpsEnabled,
  cycleIdsIpsMode,
  updateIdsIpsAlertStatus,
  rollbackIdsIpsPolicy: idsIpsPolicy.rollback,
} satisfies FirewallSuiteMembers);
