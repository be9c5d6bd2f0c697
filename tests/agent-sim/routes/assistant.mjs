// The assistant: sessions whose every user message produces a run that stages one approval
// request (with a receipt awaiting it and a notification about it), decisions that settle the
// receipt, notifications with their status, and a control room summarising the lane.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { limitOf } from "../lib/query.mjs";
import { ownerUserId, runSources, sampleNotifications, stagedTask } from "../data/assistant-samples.mjs";

export const family = "assistant";

export function createState() {
  return { sessions: [], notifications: sampleNotifications(Date.now()), sequence: 0 };
}

const nextId = (state, prefix) => `${prefix}-${String(++state.sequence).padStart(4, "0")}`;

function requiredText(body, key) {
  const value = field(body, key, "string", { required: true }).trim();
  if (value === "") throw badRequest(`field \`${key}\` must not be blank`);
  return value;
}

/** The user's message, the assistant's run and answer, and the approval the run stages. */
function answer(state, session, content) {
  const now = isoNow();
  const runId = nextId(state, "run");
  const taskId = nextId(state, "task");
  const approvalId = nextId(state, "approval");
  session.messages.unshift({
    id: nextId(state, "msg"),
    session_id: session.id,
    role: "user",
    content,
    actor_user_id: ownerUserId,
    persona_id: null,
    created_at: now,
  });
  const reply = `Route and protection posture reviewed for "${content.slice(0, 60)}". One change is staged for your approval.`;
  session.runs.unshift({
    id: runId,
    session_id: session.id,
    status: "completed",
    persona_id: "threat_analyst",
    title: "Desktop posture brief",
    reply,
    summary: "Posture brief with one staged change",
    provider: "local-reasoner",
    model_version: "sim-1",
    confidence: 82,
    requires_approval: true,
    tasks: [{ id: taskId, ...stagedTask, status: "awaiting_approval" }],
    sources: runSources,
    trace: {
      matched_signals: ["route_drift"],
      follow_ups: ["Review the staged DNS change"],
      policy_decision: "guided_review",
      provider_fallback: "none",
    },
    created_at: now,
    updated_at: now,
  });
  session.messages.unshift({
    id: nextId(state, "msg"),
    session_id: session.id,
    role: "assistant",
    content: reply,
    actor_user_id: null,
    persona_id: "threat_analyst",
    created_at: now,
  });
  session.approvals.unshift({
    id: approvalId,
    session_id: session.id,
    run_id: runId,
    task_id: taskId,
    domain: stagedTask.domain,
    title: stagedTask.title,
    detail: stagedTask.detail,
    requested_by: "threat_analyst",
    status: "pending",
    risk_class: stagedTask.risk_class,
    decision_reason: null,
    created_at: now,
    updated_at: now,
  });
  session.receipts.unshift({
    id: nextId(state, "receipt"),
    session_id: session.id,
    run_id: runId,
    task_id: taskId,
    tool_name: stagedTask.tool_name,
    domain: stagedTask.domain,
    summary: stagedTask.title,
    status: "awaiting_approval",
    approval_state: "pending",
    risk_class: stagedTask.risk_class,
    action_label: null,
    action_target: null,
    completed_at: null,
    result_payload: {},
    compensation_plan: { available: true, steps: ["Return secure DNS to its previous enforcement"] },
    created_at: now,
    updated_at: now,
  });
  state.notifications.unshift({
    id: nextId(state, "note"),
    user_id: ownerUserId,
    tenant_id: null,
    session_id: session.id,
    approval_id: approvalId,
    title: "Approval staged",
    body: `${stagedTask.title} is waiting for a decision.`,
    severity: "warn",
    status: "unread",
    created_at: now,
    updated_at: now,
  });
  session.summary = reply;
  session.updated_at = now;
}

const sessionRecord = ({ messages, runs, approvals, receipts, ...session }) => session;
const detail = (session) => ({
  session: sessionRecord(session),
  messages: session.messages,
  runs: session.runs,
  approvals: session.approvals,
  receipts: session.receipts,
});

function knownSession(ctx) {
  const session = ctx.state.sessions.find((entry) => entry.id === ctx.params.sessionId);
  if (!session) throw notFound("session_not_found", `no assistant session ${ctx.params.sessionId}`);
  return session;
}

function controlRoom(state) {
  const pending = state.sessions.flatMap((session) => session.approvals).filter((a) => a.status === "pending");
  const unread = state.notifications.filter((note) => note.status === "unread");
  const tone = pending.length || unread.length ? "warn" : "ok";
  return {
    generated_at: isoNow(),
    headline: tone === "ok" ? "Agent lane is quiet" : "Agent lane has work waiting",
    summary: `${pending.length} approval(s) pending and ${unread.length} unread notice(s) across ${state.sessions.length} session(s).`,
    tone,
    bands: [
      { label: "Sessions", value: String(state.sessions.length), detail: "Lanes the agent holds.", tone: "ok" },
      {
        label: "Human queue",
        value: `${pending.length}/${unread.length}`,
        detail: "Pending approvals and unread notices.",
        tone,
      },
    ],
    recommendations: [{ title: "Keep approvals moving", detail: "Decide staged changes before asking for more." }],
  };
}

const newest = (list) =>
  [...list].sort((a, b) => (a.updated_at < b.updated_at ? 1 : a.updated_at > b.updated_at ? -1 : 0));

export function register({ agent }) {
  const base = "/v1/local-agent/assistant";
  agent.get(`${base}/sessions`, (ctx) =>
    ok({ sessions: newest(ctx.state.sessions).slice(0, limitOf(ctx, 8)).map(sessionRecord) }),
  );
  agent.post(`${base}/sessions`, (ctx) => {
    const body = requireObject(ctx.json());
    const now = isoNow();
    const session = {
      id: nextId(ctx.state, "session"),
      owner_user_id: ownerUserId,
      tenant_id: null,
      title: requiredText(body, "title"),
      surface: field(body, "surface", "string") ?? "desktop_suite",
      status: "active",
      summary: null,
      current_persona_id: "threat_analyst",
      created_at: now,
      updated_at: now,
      messages: [],
      runs: [],
      approvals: [],
      receipts: [],
    };
    ctx.state.sessions.push(session);
    const opening = field(body, "opening_message", "string")?.trim();
    if (opening) answer(ctx.state, session, opening);
    return ok(detail(session));
  });
  agent.get(`${base}/sessions/:sessionId`, (ctx) => ok(detail(knownSession(ctx))));
  agent.post(`${base}/sessions/:sessionId/messages`, (ctx) => {
    const session = knownSession(ctx);
    answer(ctx.state, session, requiredText(requireObject(ctx.json()), "content"));
    return ok(detail(session));
  });
  agent.get(`${base}/notifications`, (ctx) => ok({ notifications: ctx.state.notifications.slice(0, limitOf(ctx, 8)) }));
  agent.post(`${base}/notifications/:notificationId/status`, (ctx) => {
    const note = ctx.state.notifications.find((entry) => entry.id === ctx.params.notificationId);
    if (!note) throw notFound("notification_not_found", `no assistant notification ${ctx.params.notificationId}`);
    const status = field(requireObject(ctx.json()), "status", "string", { required: true });
    if (!["unread", "seen", "dismissed"].includes(status)) throw badRequest(`status ${status} is not known`);
    Object.assign(note, { status, updated_at: isoNow() });
    return ok({ notification: note });
  });
  agent.get(`${base}/control-room`, (ctx) => ok({ control_room: controlRoom(ctx.state) }));
  agent.post(`${base}/approvals/:approvalId/decision`, (ctx) => {
    const session = ctx.state.sessions.find((entry) => entry.approvals.some((a) => a.id === ctx.params.approvalId));
    const approval = session?.approvals.find((a) => a.id === ctx.params.approvalId);
    if (!approval) throw notFound("approval_not_found", `no assistant approval ${ctx.params.approvalId}`);
    const body = requireObject(ctx.json());
    const decision = field(body, "decision", "string", { required: true });
    if (decision !== "approved" && decision !== "rejected") throw badRequest(`decision ${decision} is not known`);
    if (approval.status !== "pending")
      throw conflict("approval_decided", `approval ${approval.id} is ${approval.status}`);
    const now = isoNow();
    Object.assign(approval, {
      status: decision,
      decision_reason: field(body, "reason", "string") ?? null,
      updated_at: now,
    });
    for (const receipt of session.receipts.filter((entry) => entry.task_id === approval.task_id)) {
      Object.assign(receipt, {
        status: decision === "approved" ? "completed" : "queued",
        approval_state: decision,
        completed_at: decision === "approved" ? now : null,
        updated_at: now,
      });
    }
    session.updated_at = now;
    return ok({ approval });
  });
}
