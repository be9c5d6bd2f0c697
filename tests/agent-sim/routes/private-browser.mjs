// Privacy browser, secure browser: the control plane, a versioned policy (a stale base_version gets
// 409, the policy is kept as sent), installations registered per device and browser family, and
// managed sessions with the events they record. Another Mac's installation, session and event are
// listed from the start.
import { badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { field, requireObject } from "../lib/body.mjs";
import { applyVersioned, createVersioned, policyView } from "../lib/versions.mjs";
import {
  sampleOtherMac,
  sampleSecureBrowserControlPlane,
  sampleSecureBrowserPolicy,
  sessionStartEvents,
} from "../data/private-browser-samples.mjs";

export const family = "private-browser";

const modes = ["balanced", "hardened", "lockdown"];

export function createState() {
  return {
    controlPlane: sampleSecureBrowserControlPlane(),
    policy: createVersioned(sampleSecureBrowserPolicy(), { version: 2 }),
    ...sampleOtherMac(Date.now()),
    nextId: 1,
  };
}

function nonEmptyText(body, key) {
  const value = field(body, key, "string", { required: true });
  if (value.trim() === "") throw badRequest(`\`${key}\` must not be empty`);
  return value;
}

function checkedPolicy(body) {
  const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
  if (policy.enabled !== undefined && typeof policy.enabled !== "boolean")
    throw badRequest("`policy.enabled` must be a boolean");
  if (policy.mode !== undefined && !modes.includes(policy.mode))
    throw badRequest(`\`policy.mode\` must be one of ${modes.join(", ")}`);
  return policy;
}

const samePair = (entry, deviceId, browserFamily) =>
  entry.device_id === deviceId && entry.browser_family === browserFamily;

export function register({ agent }) {
  const base = "/v1/local-agent/privacy-browser/secure-browser";
  agent.get(`${base}/control-plane`, (ctx) => ok(ctx.state.controlPlane));
  agent.get(`${base}/policy`, (ctx) => ok(policyView(ctx.state.policy)));
  agent.put(`${base}/policy`, (ctx) => {
    const body = requireObject(ctx.json());
    const policy = checkedPolicy(body);
    applyVersioned(ctx.state.policy, field(body, "base_version", "integer"), () => policy);
    return ok(policyView(ctx.state.policy));
  });

  agent.get(`${base}/installations`, (ctx) => ok({ installations: ctx.state.installations }));
  agent.post(`${base}/installations/register`, (ctx) => {
    const body = requireObject(ctx.json());
    const deviceId = nonEmptyText(body, "device_id");
    const browserFamily = nonEmptyText(body, "browser_family");
    const installation = {
      device_id: deviceId,
      browser_family: browserFamily,
      platform: field(body, "platform", "string") ?? "desktop",
      status: field(body, "status", "string") ?? "ready",
      app_version: field(body, "app_version", "string") ?? null,
      registered_at: isoNow(),
    };
    // One installation per device and browser family: registering again replaces it.
    ctx.state.installations = [
      installation,
      ...ctx.state.installations.filter((entry) => !samePair(entry, deviceId, browserFamily)),
    ];
    return ok({ installation });
  });

  agent.get(`${base}/sessions`, (ctx) => ok({ sessions: ctx.state.sessions }));
  agent.post(`${base}/sessions/start`, (ctx) => {
    const state = ctx.state;
    const body = requireObject(ctx.json());
    const deviceId = nonEmptyText(body, "device_id");
    const browserFamily = nonEmptyText(body, "browser_family");
    const installation = state.installations.find((entry) => samePair(entry, deviceId, browserFamily));
    if (!installation || !["ready", "installed"].includes(installation.status))
      throw conflict("installation_required", `no prepared ${browserFamily} installation on ${deviceId}`);
    if (state.sessions.some((entry) => samePair(entry, deviceId, browserFamily) && entry.status === "active"))
      throw conflict("session_active", `a managed session is already active on ${deviceId}`);
    const id = `pbs-${state.nextId++}`;
    const events = sessionStartEvents().map((event, index) => ({
      id: `${id}-event-${index + 1}`,
      session_id: id,
      device_id: deviceId,
      browser_family: browserFamily,
      observed_at: isoNow(),
      ...event,
    }));
    const session = {
      id,
      device_id: deviceId,
      browser_family: browserFamily,
      status: "active",
      policy_mode: state.policy.value.mode ?? "balanced",
      privacy_actions_applied: 3,
      blocked_events: events.filter((event) => event.decision === "block").length,
      started_at: isoNow(),
    };
    state.sessions = [session, ...state.sessions];
    state.events = [...events, ...state.events];
    return ok({ session });
  });
  agent.post(`${base}/sessions/:sessionId/end`, (ctx) => {
    const body = requireObject(ctx.json());
    if (field(body, "status", "string", { required: true }) !== "ended") throw badRequest("`status` must be ended");
    const session = ctx.state.sessions.find((entry) => entry.id === ctx.params.sessionId);
    if (!session) throw notFound("session_not_found", `no managed session ${ctx.params.sessionId}`);
    if (session.status !== "active") throw conflict("session_not_active", `session ${session.id} is ${session.status}`);
    session.status = "ended";
    session.ended_at = isoNow();
    return ok({ session });
  });

  agent.get(`${base}/events`, (ctx) => ok({ events: ctx.state.events }));
}
