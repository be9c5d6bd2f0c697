// Ransomware incidents that move from investigating through contained and recovering to resolved
// (a restore-protected one only with two approvers and a validated restore), open threat
// incidents, and playbook executions whose manual checkpoints wait for a decision.
import { field, requireObject } from "../lib/body.mjs";
import { HttpError, badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import {
  PLAYBOOKS,
  sampleRansomwarePolicy,
  sampleRansomwareIncidents,
  sampleThreatIncidents,
} from "../data/incident-response-samples.mjs";

export const family = "incident-response";

export function createState() {
  const now = Date.now();
  const state = {
    policy: sampleRansomwarePolicy(),
    incidents: sampleRansomwareIncidents(now),
    threats: sampleThreatIncidents(now),
    executions: new Map(),
    idempotencyKeys: new Map(),
    sequence: 0,
  };
  startExecution(state, state.threats[1], { priority: "critical", startedAt: new Date(now - 30 * 60_000) });
  const done = startExecution(state, state.threats[0], {
    priority: "high",
    dryRun: true,
    startedAt: new Date(now - 26 * 3600_000),
  });
  for (const action of done.actions) if (action.status !== "completed") resolveAction(done, action, "approve");
  return state;
}

const unprocessable = (code, message) => new HttpError(422, code, message);

function ransomwareIncident(ctx) {
  const incident = ctx.state.incidents.find((entry) => entry.id === ctx.params.incidentId);
  if (!incident) throw notFound("incident_not_found", `no ransomware incident ${ctx.params.incidentId}`);
  if (incident.status === "resolved") throw conflict("invalid_transition", `incident ${incident.id} is resolved`);
  return incident;
}

function moveIncident(incident, status, stamp) {
  const now = isoNow();
  Object.assign(incident, { status, updated_at: now });
  if (stamp) incident[stamp] = now;
  return ok({ incident });
}

const optionalText = (body, key) => field(body, key, "string")?.trim() || null;

function startExecution(state, incident, { priority, dryRun = false, triggerRef = null, startedAt = new Date() }) {
  state.sequence += 1;
  const id = `exec-${String(state.sequence).padStart(4, "0")}`;
  const started = startedAt.toISOString();
  const playbook = PLAYBOOKS[incident.id] ?? {
    playbook_id: "pb-generic-triage",
    playbook_name: "Generic incident triage",
    actions: [["collect_context", "analysis", "awaiting_manual", "Approve collecting context for the incident."]],
  };
  const actions = playbook.actions.map(([action_id, action_type, status, detail], index) => ({
    id: `${id}-ar-${index + 1}`,
    action_id,
    action_type,
    status,
    detail,
    retry_count: 0,
    max_retries: 2,
  }));
  const execution = {
    execution: {
      id,
      status: actions.some((action) => action.status === "awaiting_manual") ? "awaiting_manual" : "running",
      playbook_name: playbook.playbook_name,
      playbook_id: playbook.playbook_id,
      priority,
      dry_run: dryRun,
      trigger_ref: triggerRef,
      incident_id: incident.id,
      started_at: started,
      updated_at: started,
    },
    actions,
    events: [
      ...actions
        .filter((action) => action.status === "awaiting_manual")
        .map((action) => ({ event_type: "manual_checkpoint_opened", created_at: started, action_run_id: action.id })),
      { event_type: "execution_started", created_at: started },
    ],
  };
  state.executions.set(id, execution);
  return execution;
}

const outcomes = { approve: "completed", skip: "skipped", fail: "failed" };

function resolveAction(execution, action, decision) {
  const now = isoNow();
  action.status = outcomes[decision];
  execution.events.unshift({ event_type: `action_${action.status}`, created_at: now, action_run_id: action.id });
  if (!execution.actions.some((entry) => entry.status === "awaiting_manual")) {
    for (const entry of execution.actions) if (entry.status === "pending") entry.status = "completed";
    const failed = execution.actions.some((entry) => entry.status === "failed");
    execution.execution.status = failed ? "failed" : "completed";
    execution.events.unshift({ event_type: `execution_${execution.execution.status}`, created_at: now });
  }
  execution.execution.updated_at = now;
}

function executionOf(ctx) {
  const execution = ctx.state.executions.get(ctx.params.executionId);
  if (!execution) throw notFound("execution_not_found", `no execution ${ctx.params.executionId}`);
  return execution;
}

function limitOf(ctx, fallback) {
  const limit = Number(ctx.query.get("limit") ?? fallback);
  return Number.isInteger(limit) && limit > 0 ? limit : fallback;
}

export function register({ agent }) {
  agent.get("/v1/local-agent/ransomware/policy", (ctx) => ok({ policy: ctx.state.policy, updated_at: isoNow() }));
  agent.get("/v1/local-agent/ransomware/incidents", (ctx) => ok({ incidents: ctx.state.incidents.slice(0, 20) }));

  const incident = "/v1/local-agent/ransomware/incidents/:incidentId";
  agent.post(`${incident}/contain`, (ctx) => {
    const target = ransomwareIncident(ctx);
    const body = requireObject(ctx.json());
    field(body, "actions", "array", { required: true });
    return moveIncident(target, "contained", "contained_at");
  });
  agent.post(`${incident}/recover`, (ctx) => {
    const target = ransomwareIncident(ctx);
    const body = requireObject(ctx.json());
    const approvers = new Set(field(body, "approved_by", "array", { required: true }));
    if (target.restore_protection_required) {
      if (!optionalText(body, "restore_plan_id") || !optionalText(body, "snapshot_id"))
        throw unprocessable(
          "restore_plan_required",
          "a restore-protected incident needs a restore plan and a snapshot",
        );
      if (approvers.size < 2)
        throw unprocessable("dual_approval_required", "a restore-protected incident needs two different approvers");
    }
    return moveIncident(target, "recovering");
  });
  agent.post(`${incident}/resolve`, (ctx) => {
    const target = ransomwareIncident(ctx);
    const validated = field(requireObject(ctx.json()), "restore_validated", "boolean", { required: true });
    if (target.restore_protection_required && !validated)
      throw unprocessable("restore_validation_required", "confirm the restore was validated before resolving");
    return moveIncident(target, "resolved", "resolved_at");
  });

  agent.get("/v1/local-agent/threats/incidents", (ctx) => {
    const status = ctx.query.get("status");
    const listed = ctx.state.threats.filter((entry) => !status || entry.status === status);
    return ok({ incidents: listed.slice(0, limitOf(ctx, 50)) });
  });

  const executions = "/v1/local-agent/incident-response/executions";
  agent.get(executions, (ctx) => {
    const listed = [...ctx.state.executions.values()]
      .map((entry) => entry.execution)
      .sort((left, right) => right.started_at.localeCompare(left.started_at));
    return ok({ executions: listed.slice(0, limitOf(ctx, 50)) });
  });
  agent.get(`${executions}/:executionId`, (ctx) => ok(executionOf(ctx)));
  agent.post(executions, (ctx) => {
    const body = requireObject(ctx.json());
    const key = field(body, "idempotency_key", "string", { required: true });
    const incidentId = field(body, "incident_id", "string", { required: true });
    const replayed = ctx.state.idempotencyKeys.get(key);
    if (replayed) return ok({ ...ctx.state.executions.get(replayed), idempotent_replay: true });
    const threat = ctx.state.threats.find((entry) => entry.id === incidentId);
    if (!threat) throw notFound("incident_not_found", `no threat incident ${incidentId}`);
    const execution = startExecution(ctx.state, threat, {
      priority: field(body, "priority", "string") ?? "low",
      dryRun: field(body, "dry_run", "boolean") ?? false,
      triggerRef: field(body, "trigger_ref", "string") ?? null,
    });
    ctx.state.idempotencyKeys.set(key, execution.execution.id);
    return { status: 201, json: { ...execution, idempotent_replay: false } };
  });
  agent.post(`${executions}/:executionId/actions/:actionRunId/resolve`, (ctx) => {
    const execution = executionOf(ctx);
    const action = execution.actions.find((entry) => entry.id === ctx.params.actionRunId);
    if (!action) throw notFound("action_run_not_found", `no action run ${ctx.params.actionRunId}`);
    if (action.status !== "awaiting_manual")
      throw conflict("invalid_transition", `action run ${action.id} is ${action.status}`);
    const decision = field(requireObject(ctx.json()), "decision", "string", { required: true });
    if (!Object.hasOwn(outcomes, decision)) throw badRequest("`decision` must be approve, skip or fail");
    resolveAction(execution, action, decision);
    return ok(execution);
  });
}
