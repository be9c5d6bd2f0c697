// Data loss prevention: a versioned policy (a stale base_version gets 409, the policy is kept as
// sent) with its version list and rollbacks, an incident queue whose items move from open to
// acknowledged to resolved, and transfer evaluations scored from their context against the
// policy's thresholds; a held transfer in enforce mode opens an incident, and a repeated
// idempotency key replays the first answer.
import { createHash } from "node:crypto";
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { limitOf } from "../lib/query.mjs";
import { commitVersion, createVersionHistory, policyView, rollbackVersion } from "../lib/versions.mjs";
import { sampleDlpIncidents, sampleDlpPolicies } from "../data/dlp-samples.mjs";

export const family = "dlp";

export function createState() {
  return {
    policy: createVersionHistory(sampleDlpPolicies(), { firstVersion: 4 }),
    incidents: sampleDlpIncidents(Date.now()),
    incidentSequence: 3003,
    evaluationsByKey: new Map(),
  };
}

const STATUS_MOVES = { open: ["acknowledged", "resolved"], acknowledged: ["resolved"], resolved: [] };

const list = (value) => (Array.isArray(value) ? value : []);

function versionView(record, entry) {
  return {
    version: entry.version,
    is_current: entry.version === record.version,
    mode: entry.value.mode,
    allowlist_count: list(entry.value.destination_controls?.allowlist).length,
    restricted_action_count: list(entry.value.hard_blocks?.restricted_disallowed_actions).length,
    policy_hash: createHash("sha256").update(JSON.stringify(entry.value)).digest("hex"),
    updated_at: entry.updated_at,
  };
}

function severityOf(score) {
  if (score >= 85) return "critical";
  if (score >= 70) return "high";
  if (score >= 40) return "medium";
  return "low";
}

const allowListed = (policy, destination) =>
  list(policy.destination_controls?.allowlist).some(
    (entry) =>
      entry?.type === destination.type &&
      String(entry.value ?? "").toLowerCase() === String(destination.value ?? "").toLowerCase(),
  );

// One transfer against the current policy.
function scoreTransfer(policy, transfer, index) {
  const entry = requireObject(transfer, `transfers[${index}]`);
  const destination = requireObject(field(entry, "destination", "object", { required: true }), "`destination`");
  const context = field(entry, "context", "object") ?? {};
  if (allowListed(policy, destination))
    return { decision: "allow", risk_score: 5, severity: "low", reasons: ["Destination is on the DLP allowlist."] };
  const reasons = [];
  let score = Math.min(40, Math.round(Number(context.actor_risk ?? 0) * 0.4));
  const add = (points, reason) => {
    score += points;
    reasons.push(reason);
  };
  if (entry.sensitivity === "restricted") add(15, "Restricted data classification.");
  if (context.contains_pii === true) add(12, "Transfer carries personal data.");
  if (context.contains_credentials === true) add(20, "Transfer carries credentials.");
  if (context.contains_source_code === true) add(12, "Transfer carries source code.");
  if (context.encrypted_channel === false) add(8, "Channel is not encrypted.");
  if (destination.trust === "external" && context.approved_destination !== true)
    add(8, "Destination is external and not approved.");
  const risk = Math.min(100, score);
  const { warn, block, quarantine } = policy.thresholds ?? {};
  let decision = risk >= quarantine ? "quarantine" : risk >= block ? "block" : risk >= warn ? "warn" : "allow";
  if (policy.mode !== "enforce" && (decision === "block" || decision === "quarantine")) {
    reasons.push(`Monitor mode: would have been a ${decision}.`);
    decision = "warn";
  }
  return { decision, risk_score: risk, severity: severityOf(risk), reasons };
}

function evaluate(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const key = field(body, "idempotency_key", "string");
  if (key && state.evaluationsByKey.has(key))
    return ok({ ...state.evaluationsByKey.get(key), idempotent_replay: true });
  const transfers = field(body, "transfers", "array", { required: true });
  if (transfers.length === 0) throw badRequest("`transfers` must hold at least one transfer");
  const policy = state.policy.value;
  const results = transfers.map((transfer, index) => ({
    transfer_id: transfer?.id ?? null,
    ...scoreTransfer(policy, transfer, index),
  }));
  results.forEach((result, index) => {
    if (result.decision !== "block" && result.decision !== "quarantine") return;
    const destination = transfers[index].destination;
    state.incidentSequence += 1;
    state.incidents.unshift({
      id: `dlp-inc-${state.incidentSequence}`,
      title: `Restricted upload to ${destination.value}`,
      detail: result.reasons.join(" "),
      decision: result.decision,
      severity: result.severity,
      status: "open",
      destination_type: destination.type,
      destination_value: destination.value,
      updated_at: isoNow(),
    });
  });
  const reply = { idempotent_replay: false, policy_version: state.policy.version, results };
  if (key) state.evaluationsByKey.set(key, reply);
  return ok(reply);
}

export function register({ agent }) {
  const dlp = "/v1/local-agent/data-protection/dlp";
  agent.get(`${dlp}/policy`, (ctx) => ok(policyView(ctx.state.policy)));
  agent.put(`${dlp}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
    if (!["monitor", "enforce"].includes(policy.mode)) throw badRequest("`policy.mode` must be monitor or enforce");
    commitVersion(ctx.state.policy, field(body, "base_version", "integer"), () => policy);
    return ok(policyView(ctx.state.policy));
  });
  agent.get(`${dlp}/policy/versions`, (ctx) => {
    const record = ctx.state.policy;
    const versions = [...record.history].reverse().map((entry) => versionView(record, entry));
    return ok({ versions: versions.slice(0, limitOf(ctx, 12)) });
  });
  agent.post(`${dlp}/policy/rollback`, (ctx) => {
    const body = requireObject(ctx.json());
    const target = field(body, "target_version", "integer", { required: true });
    rollbackVersion(ctx.state.policy, field(body, "base_version", "integer"), target);
    return ok(policyView(ctx.state.policy));
  });
  agent.get(`${dlp}/incidents`, (ctx) => {
    const status = ctx.query.get("status");
    const listed = ctx.state.incidents.filter((incident) => !status || status === "all" || incident.status === status);
    return ok({ incidents: listed.slice(0, limitOf(ctx, 24)) });
  });
  agent.post(`${dlp}/incidents/:incidentId/status`, (ctx) => {
    const incident = ctx.state.incidents.find((entry) => entry.id === ctx.params.incidentId);
    if (!incident) throw notFound("dlp_incident_not_found", `no DLP incident ${ctx.params.incidentId}`);
    const body = requireObject(ctx.json());
    const status = field(body, "status", "string", { required: true });
    if (!["acknowledged", "resolved"].includes(status)) throw badRequest("`status` must be acknowledged or resolved");
    if (!STATUS_MOVES[incident.status]?.includes(status))
      throw conflict("dlp_incident_status_conflict", `incident ${incident.id} is ${incident.status}`);
    Object.assign(incident, { status, note: field(body, "note", "string") ?? null, updated_at: isoNow() });
    return ok({ incident });
  });
  agent.post(`${dlp}/evaluate`, evaluate);
}
