// Firewall and IDS/IPS: versioned policies (a stale base_version gets 409, the whole policy is kept
// as sent, members the desktop does not know included), version lists, reads of old versions,
// rollbacks, the summaries and the alert queue.
import { createHash } from "node:crypto";
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { commitVersion, createVersionHistory, rollbackVersion, versionAt } from "../lib/versions.mjs";
import {
  sampleFirewallEvents,
  sampleFirewallPolicies,
  sampleIdsIpsAlerts,
  sampleIdsIpsDecisions,
  sampleIdsIpsPolicies,
} from "../data/firewall-samples.mjs";

export const family = "firewall";

export function createState() {
  const now = Date.now();
  return {
    firewall: createVersionHistory(sampleFirewallPolicies()),
    events: sampleFirewallEvents(now),
    idsIps: createVersionHistory(sampleIdsIpsPolicies(), { hoursApart: 50 }),
    alerts: sampleIdsIpsAlerts(now),
    decisions: sampleIdsIpsDecisions(now),
  };
}

const policyHash = (value) => createHash("sha256").update(JSON.stringify(value)).digest("hex");

const policyView = (record) => ({ version: record.version, updated_at: record.updated_at, policy: record.value });

// A change or a rollback: {base_version, policy} or {base_version, target_version}.
function changeRequest(ctx) {
  const body = requireObject(ctx.json());
  return { body, baseVersion: field(body, "base_version", "integer") };
}

function acceptPolicy(ctx, record) {
  const { body, baseVersion } = changeRequest(ctx);
  const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
  commitVersion(record, baseVersion, () => policy);
  return ok(policyView(record));
}

function rollback(ctx, record) {
  const { body, baseVersion } = changeRequest(ctx);
  rollbackVersion(record, baseVersion, field(body, "target_version", "integer", { required: true }));
  return ok(policyView(record));
}

function firewallSummary(state) {
  const counts = new Map();
  for (const event of state.events) {
    if (event.matched_rule_id) counts.set(event.matched_rule_id, (counts.get(event.matched_rule_id) ?? 0) + 1);
  }
  const blocked = state.events.filter((event) => event.decision === "block");
  return {
    window_days: 7,
    activity: { blocked_events: 40 + blocked.length, total_events: 1380 + state.events.length },
    matched_rules: [...counts].map(([matched_rule_id, count]) => ({ matched_rule_id, count: count * 12 })),
    recent_blocks: blocked,
  };
}

function idsIpsSummary(state) {
  const alertStatusCounts = { open: 0, acknowledged: 0, resolved: 0 };
  for (const alert of state.alerts) alertStatusCounts[alert.status] += 1;
  return {
    window_days: 7,
    activity: { blocked_events: state.decisions.filter((decision) => decision.action === "block").length },
    alert_status_counts: alertStatusCounts,
    recent_blocks: state.decisions,
  };
}

export function register({ agent }) {
  const firewall = "/v1/local-agent/network-security/firewall";
  agent.get(`${firewall}/policy`, (ctx) => ok(policyView(ctx.state.firewall)));
  agent.put(`${firewall}/policy`, (ctx) => acceptPolicy(ctx, ctx.state.firewall));
  agent.get(`${firewall}/policy/versions`, (ctx) => {
    const record = ctx.state.firewall;
    return ok({
      versions: record.history.map((entry) => ({
        version: entry.version,
        is_current: entry.version === record.version,
        updated_at: entry.updated_at,
        policy_hash: policyHash(entry.value),
        rule_count: Array.isArray(entry.value.rules) ? entry.value.rules.length : 0,
        enabled: entry.value.enabled === true,
      })),
    });
  });
  agent.get(`${firewall}/policy/:version`, (ctx) => {
    const entry = versionAt(ctx.state.firewall, Number(ctx.params.version));
    if (!entry) throw notFound("version_not_found", `no firewall policy version ${ctx.params.version}`);
    return ok({ version: entry.version, updated_at: entry.updated_at, policy: entry.value });
  });
  agent.post(`${firewall}/policy/rollback`, (ctx) => rollback(ctx, ctx.state.firewall));
  agent.get(`${firewall}/summary`, (ctx) => ok(firewallSummary(ctx.state)));

  const idsIps = "/v1/local-agent/security-perimeter/ids-ips";
  agent.get(`${idsIps}/policy`, (ctx) => ok(policyView(ctx.state.idsIps)));
  agent.put(`${idsIps}/policy`, (ctx) => acceptPolicy(ctx, ctx.state.idsIps));
  agent.get(`${idsIps}/policy/versions`, (ctx) =>
    ok({
      versions: ctx.state.idsIps.history.map((entry) => ({
        version: entry.version,
        created_at: entry.updated_at,
        threshold: entry.value.port_scan_unique_destination_ports_threshold,
        block_on_severities: entry.value.block_on_severities,
        policy_hash: policyHash(entry.value),
        enabled: entry.value.enabled === true,
        default_mode: entry.value.default_mode,
      })),
    }),
  );
  agent.post(`${idsIps}/policy/rollback`, (ctx) => rollback(ctx, ctx.state.idsIps));
  agent.get(`${idsIps}/summary`, (ctx) => ok(idsIpsSummary(ctx.state)));
  agent.get(`${idsIps}/alerts`, (ctx) => ok({ alerts: ctx.state.alerts }));
  agent.post(`${idsIps}/alerts/:alertId/status`, (ctx) => {
    const alert = ctx.state.alerts.find((entry) => entry.id === ctx.params.alertId);
    if (!alert) throw notFound("alert_not_found", `no IDS/IPS alert ${ctx.params.alertId}`);
    const status = field(requireObject(ctx.json()), "status", "string", { required: true });
    if (!["acknowledged", "resolved"].includes(status)) throw badRequest("`status` must be acknowledged or resolved");
    Object.assign(alert, { status, updated_at: isoNow() });
    return ok({ alert });
  });
}
