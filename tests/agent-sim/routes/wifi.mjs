// Wi-Fi security and vulnerability management: a versioned Wi-Fi policy (a stale base_version gets
// 409, the policy is kept as sent) whose trusted list decides each seen network's trust, the
// posture, and a vulnerability backlog with a remediation queue and status histories.
import { field, requireObject } from "../lib/body.mjs";
import { notFound, ok } from "../lib/envelope.mjs";
import { commitVersion, createVersionHistory } from "../lib/versions.mjs";
import {
  sampleFindingHistory,
  sampleFindings,
  sampleWifiAssessment,
  sampleWifiControlPlane,
  sampleWifiNetworks,
  sampleWifiPolicies,
} from "../data/wifi-samples.mjs";

export const family = "wifi";

export function createState() {
  const now = Date.now();
  return {
    controlPlane: sampleWifiControlPlane(),
    policy: createVersionHistory(sampleWifiPolicies(), { firstVersion: 3 }),
    networks: sampleWifiNetworks(now),
    assessment: sampleWifiAssessment(now),
    findings: sampleFindings(now),
    history: sampleFindingHistory(now),
    // A queue item the agent tracks without a finding of its own.
    extraQueue: [
      {
        id: "rq-firmware-2026-03",
        title: "Apply March firmware update",
        remediation_priority: "p3",
        severity: "medium",
        priority_score: 48,
        asset: { hostname: "lobby-printer", id: "asset-printer" },
        due_at: new Date(now + 12 * 86_400_000).toISOString(),
        sla_breached: false,
      },
    ],
  };
}

const sameName = (left, right) =>
  String(left ?? "")
    .trim()
    .toLowerCase() ===
  String(right ?? "")
    .trim()
    .toLowerCase();

function networksView(state) {
  const trusted = Array.isArray(state.policy.value.trusted_networks) ? state.policy.value.trusted_networks : [];
  return state.networks.map((network) => {
    const entry = network.ssid ? trusted.find((item) => sameName(item?.ssid, network.ssid)) : undefined;
    return { ...network, trust_state: entry?.trust_state ?? network.trust_state };
  });
}

const risky = (network) => ["high", "critical"].includes(network.last_risk_level);

function limitOf(ctx, fallback) {
  const limit = Number(ctx.query.get("limit") ?? fallback);
  return Number.isInteger(limit) && limit > 0 ? limit : fallback;
}

const isActive = (finding) => ["open", "in_progress", "reopened"].includes(finding.status);

function postureSummary(findings) {
  const active = findings.filter(isActive);
  const count = (test) => findings.filter(test).length;
  const patchable = active.filter((finding) => finding.patch_available).length;
  const scores = active.map((finding) => finding.priority_score);
  return {
    open: count((finding) => finding.status === "open"),
    in_progress: count((finding) => finding.status === "in_progress"),
    reopened: count((finding) => finding.status === "reopened"),
    overdue: active.filter((finding) => finding.sla_breached).length,
    critical_open: active.filter((finding) => finding.severity === "critical").length,
    high_open: active.filter((finding) => finding.severity === "high").length,
    patchable_open: patchable,
    patch_coverage_pct: active.length ? Math.round((100 * patchable) / active.length) : 100,
    average_priority_score: scores.length ? Math.round(scores.reduce((a, b) => a + b, 0) / scores.length) : 0,
  };
}

function queueItem(finding) {
  const { id, title, remediation_priority, severity, priority_score, asset, due_at, sla_breached } = finding;
  return { id, title, remediation_priority, severity, priority_score, asset, due_at, sla_breached };
}

export function register({ agent }) {
  const wifi = "/v1/local-agent/network-security/wifi-security";
  agent.get(`${wifi}/control-plane`, (ctx) => ok(ctx.state.controlPlane));
  agent.get(`${wifi}/policy`, (ctx) => {
    const { version, updated_at, value } = ctx.state.policy;
    return ok({ version, updated_at, policy: value });
  });
  agent.put(`${wifi}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
    const record = commitVersion(ctx.state.policy, field(body, "base_version", "integer"), () => policy);
    return ok({ version: record.version, updated_at: record.updated_at, policy: record.value });
  });
  agent.get(`${wifi}/posture`, (ctx) => {
    const networks = networksView(ctx.state);
    return ok({
      summary: {
        known_networks: networks.length,
        trusted_networks: networks.filter((network) => network.trust_state === "trusted").length,
        risky_networks: networks.filter(risky).length,
        minimum_security: ctx.state.policy.value.minimum_security,
      },
      latest_assessment: ctx.state.assessment,
    });
  });
  agent.get(`${wifi}/networks`, (ctx) => ok({ networks: networksView(ctx.state).slice(0, limitOf(ctx, 50)) }));

  const hardening = "/v1/local-agent/hardening/vulnerabilities";
  agent.get(`${hardening}/posture/summary`, (ctx) => ok({ summary: postureSummary(ctx.state.findings) }));
  agent.get(`${hardening}/findings`, (ctx) => {
    const statuses = ctx.query.get("status")?.split(",").filter(Boolean);
    const offset = Math.max(0, Number(ctx.query.get("offset") ?? 0) || 0);
    const listed = ctx.state.findings.filter((finding) => !statuses || statuses.includes(finding.status));
    return ok({ findings: listed.slice(offset, offset + limitOf(ctx, 20)) });
  });
  agent.get(`${hardening}/findings/:findingId/history`, (ctx) => {
    const finding = ctx.state.findings.find((entry) => entry.id === ctx.params.findingId);
    if (!finding) throw notFound("finding_not_found", `no vulnerability finding ${ctx.params.findingId}`);
    const history = ctx.state.history[finding.id] ?? [];
    return ok({ finding_id: finding.id, history: history.slice(0, limitOf(ctx, 20)) });
  });
  agent.get(`${hardening}/remediation/queue`, (ctx) => {
    const queue = [...ctx.state.findings.filter(isActive).map(queueItem), ...ctx.state.extraQueue].sort(
      (left, right) => right.priority_score - left.priority_score,
    );
    return ok({ queue: queue.slice(0, limitOf(ctx, 12)) });
  });
}
