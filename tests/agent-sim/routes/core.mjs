// Core agent: session and browser hand-off, route (connect, disconnect, status), account, onboarding,
// expertise, starter profiles, settings events, metrics and secure DNS. Reply members and their order
// follow the records the program reads.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, htmlReply, isoNow, notFound, ok, unauthorized } from "../lib/envelope.mjs";
import { applyVersioned, createVersioned } from "../lib/versions.mjs";
import {
  CONTROL_MATRICES,
  DEFAULT_ACCOUNT_EMAIL,
  DEGRADING_EXITS,
  DEFAULT_REGION,
  EXPERTISE_LEVELS,
  REGION_EXITS,
  REJECTED_PASSWORD,
  SECURE_DNS_RULES,
  STARTER_PROFILES,
  sampleAccount,
  sampleCatalog,
  sampleChecklist,
  sampleExperience,
  sampleOnboardingProfile,
  sampleRecommendations,
  sampleSecureDnsPolicy,
} from "../data/core-samples.mjs";

export const family = "core";

export function createState() {
  const now = isoNow();
  return {
    session: null,
    handoffJobId: null,
    route: {
      connected: false,
      node_id: null,
      endpoint: null,
      killswitch_enabled: true,
      dns_enabled: true,
      last_error: null,
      last_connected_at: null,
      region: null,
      route_mode: null,
      plan_tier: null,
    },
    // A degrading route: each status poll moves it one exit further along `nodes`.
    degradation: null,
    reconnectAttempts: 0,
    account: sampleAccount(),
    experience: sampleExperience(now),
    onboarding: {
      version: 3,
      current_step: "launch",
      completed_at: null,
      profile: sampleOnboardingProfile(),
      checklist: sampleChecklist(),
    },
    profile: createVersioned({ profile_id: "family-desktop-balanced" }),
    secureDns: createVersioned(sampleSecureDnsPolicy(), { version: 7 }),
    settingsEvents: [],
  };
}

// Session helpers, shared with the control port and with families whose routes need a signed-in agent.

export function establishSession(state, email, method) {
  state.session = { email: email ?? DEFAULT_ACCOUNT_EMAIL, method, established_at: isoNow() };
  state.handoffJobId = null;
  return state.session;
}

export function endSession(state) {
  state.session = null;
  state.handoffJobId = null;
  disconnectRoute(state);
}

// A browser hand-off in progress: account summary polls complete it after `polls` polls.
export function armHandoff(state, jobs, { polls, email } = {}) {
  const job = jobs.create("session-handoff", { finishAfterPolls: polls, result: { email: email ?? null } });
  state.handoffJobId = job.id;
  return job;
}

export function requireSession(ctx) {
  const { session } = ctx.states.core;
  if (!session) throw unauthorized("unauthenticated", "No active session. Sign in to continue.");
  return session;
}

function authenticate(state, email, password) {
  if (email.trim() === "" || password === "") throw badRequest("email and password must not be empty");
  if (password === REJECTED_PASSWORD) throw unauthorized("invalid_credentials", "Email or password is incorrect.");
  establishSession(state, email, "credentials");
}

function disconnectRoute(state) {
  Object.assign(state.route, { connected: false, node_id: null, endpoint: null, region: null });
  state.degradation = null;
}

/**
 * Lets the connected route degrade: from the next status poll on, each poll reports the next
 * exit of `nodes` (by default the busier exits of the route's group), then stays on the last.
 * Connecting again gives a healthy route.
 */
export function degradeRoute(state, nodes) {
  if (!state.route.connected) return null;
  const path = nodes ?? DEGRADING_EXITS[state.route.region];
  if (!path?.length) return null;
  state.degradation = { nodes: [...path], step: 0 };
  return state.degradation;
}

function advanceDegradation(state) {
  const degradation = state.degradation;
  if (!degradation || !state.route.connected) return;
  state.route.node_id = degradation.nodes[Math.min(degradation.step, degradation.nodes.length - 1)];
  degradation.step += 1;
}

function expertiseLevel(value, key) {
  if (value !== undefined && !EXPERTISE_LEVELS.includes(value)) {
    throw badRequest(`\`${key}\` must be one of ${EXPERTISE_LEVELS.join(", ")}`);
  }
  return value;
}

function starterProfile(id) {
  const profile = STARTER_PROFILES.find((p) => p.id === id);
  if (!profile) throw notFound("profile_not_found", `starter profile ${id} is not in the catalogue`);
  return profile;
}

// Views, in the member order the program and the interface read.

function statusView({ route }) {
  return {
    connected: route.connected,
    node_id: route.node_id,
    endpoint: route.endpoint,
    killswitch_enabled: route.killswitch_enabled,
    dns_enabled: route.dns_enabled,
    last_error: route.last_error,
    last_connected_at: route.last_connected_at,
  };
}

function accountView(state) {
  const a = state.account;
  return {
    subscription: a.subscription,
    plan: a.plan,
    entitlements: a.entitlements,
    credit_balance_cents: a.credit_balance_cents,
    contact_email: state.session.email,
    extension_profile: a.extension_profile,
    sync_provider: a.sync_provider,
  };
}

function onboardingView(state) {
  const o = state.onboarding;
  return {
    version: o.version,
    current_step: o.current_step,
    completed_at: o.completed_at,
    experience: { ...state.experience },
    profile: o.profile,
    checklist: o.checklist,
    recommendations: sampleRecommendations(),
    catalog: sampleCatalog(),
  };
}

function experienceView(state) {
  return { ...state.experience, control_matrix: CONTROL_MATRICES[state.experience.expertise_level] };
}

function expertiseView(state) {
  return { ...experienceView(state), onboarding: onboardingView(state) };
}

function setExpertiseLevel(state, level) {
  const now = isoNow();
  if (state.experience.expertise_level !== level) state.experience.last_expertise_change_at = now;
  state.experience.expertise_level = level;
  state.experience.updated_at = now;
}

function applyStarterProfile(state, profileId, baseVersion) {
  const profile = starterProfile(profileId);
  applyVersioned(state.profile, baseVersion, { profile_id: profile.id });
  state.experience.active_profile_bundle_id = profile.id;
  state.experience.updated_at = isoNow();
  return profile;
}

export function register(routes) {
  const { agent, gateway } = routes;

  agent.post("/v1/local-agent/session/authenticate", (ctx) => {
    const body = requireObject(ctx.json());
    const email = field(body, "email", "string", { required: true });
    const password = field(body, "password", "string", { required: true });
    authenticate(ctx.state, email, password);
    return ok({ status: "authenticated" });
  });

  agent.post("/v1/local-agent/session/clear", (ctx) => {
    endSession(ctx.state);
    return ok({ status: "cleared" });
  });

  // Where the browser returns at the end of a hand-off: the session exists from here on.
  agent.get("/v1/local-agent/session/handoff", (ctx) => {
    const pending = ctx.state.handoffJobId && ctx.jobs.get(ctx.state.handoffJobId);
    const email = ctx.query.get("email") || pending?.result?.email || undefined;
    establishSession(ctx.state, email, "handoff");
    return htmlReply(200, page("Sign-in complete", "<p>You can return to Warderlyn.</p>"));
  });

  // The service's web application side of the hand-off, served by the gateway simulator.
  const startHandoff = (ctx, email) => {
    armHandoff(ctx.states.core, ctx.jobs, { email: email || undefined });
    const returnUri = ctx.query.get("return_uri");
    const link =
      returnUri && /^https?:\/\//i.test(returnUri)
        ? `<p><a href="${escapeHtml(returnUri)}">Finish sign-in</a></p>`
        : "";
    return htmlReply(200, page("Warderlyn sign-in", `<p>Sign-in started. Warderlyn completes it shortly.</p>${link}`));
  };
  gateway.get("/passkey/handoff", (ctx) => startHandoff(ctx, ctx.query.get("email")));
  gateway.get("/api/auth/social/mobile/start/:provider", (ctx) => {
    if (!["google", "apple"].includes(ctx.params.provider))
      throw notFound("unknown_provider", `no sign-in provider ${ctx.params.provider}`);
    return startHandoff(ctx, null);
  });

  agent.post("/v1/local-agent/connect", (ctx) => {
    const body = requireObject(ctx.json());
    const email = field(body, "email", "string");
    const password = field(body, "password", "string");
    const region = field(body, "region", "string") ?? DEFAULT_REGION;
    const planTier = field(body, "planTier", "string");
    const routeMode = field(body, "routeMode", "string");
    const killswitch = field(body, "enable_killswitch", "boolean");
    const dns = field(body, "enable_dns", "boolean");
    const { state } = ctx;
    if (!state.session) {
      if (email === undefined || password === undefined) {
        throw unauthorized("session_required", "Sign in before starting a protected route.");
      }
      authenticate(state, email, password);
    }
    const endpoint = REGION_EXITS[region];
    if (!endpoint) throw badRequest(`unknown region ${region}; known: ${Object.keys(REGION_EXITS).join(", ")}`);
    if (state.route.connected) state.reconnectAttempts += 1;
    state.degradation = null;
    Object.assign(state.route, {
      connected: true,
      node_id: `edge-${region}-01`,
      endpoint,
      last_error: null,
      last_connected_at: isoNow(),
      region,
      route_mode: routeMode ?? null,
      plan_tier: planTier ?? null,
    });
    if (killswitch !== undefined) state.route.killswitch_enabled = killswitch;
    if (dns !== undefined) state.route.dns_enabled = dns;
    return ok({ status: "connected", node_id: state.route.node_id, endpoint });
  });

  agent.post("/v1/local-agent/disconnect", (ctx) => {
    disconnectRoute(ctx.state);
    return ok({ status: "disconnected" });
  });

  agent.get("/v1/local-agent/status", (ctx) => {
    advanceDegradation(ctx.state);
    return ok(statusView(ctx.state));
  });

  agent.get("/v1/local-agent/account/summary", (ctx) => {
    const { state } = ctx;
    if (!state.session && state.handoffJobId) {
      const job = ctx.pollJob(state.handoffJobId);
      if (job?.status === "completed") establishSession(state, job.result.email ?? undefined, "handoff");
    }
    requireSession(ctx);
    return ok(accountView(state));
  });

  agent.get("/v1/local-agent/onboarding", (ctx) => ok(onboardingView(ctx.state)));

  agent.put("/v1/local-agent/onboarding/profile", (ctx) => {
    const body = requireObject(ctx.json());
    const profile = field(body, "profile", "any", { required: true });
    field(body, "source_surface", "string");
    const step = field(body, "current_step", "string");
    if (profile !== null) ctx.state.onboarding.profile = requireObject(profile, "`profile`");
    if (step !== undefined) ctx.state.onboarding.current_step = step;
    return ok(onboardingView(ctx.state));
  });

  agent.post("/v1/local-agent/onboarding/complete", (ctx) => {
    const body = requireObject(ctx.json());
    const version = field(body, "version", "integer");
    const level = expertiseLevel(field(body, "expertise_level", "string"), "expertise_level");
    const profileId = field(body, "profile_id", "string");
    const applyRecommended = field(body, "apply_recommended_profile", "boolean") ?? false;
    field(body, "source_surface", "string");
    const step = field(body, "current_step", "string");
    const profile = field(body, "profile", "any");
    if (version !== undefined && version < 0) throw badRequest("`version` must not be negative");
    const { state } = ctx;
    if (applyRecommended) applyStarterProfile(state, profileId ?? sampleRecommendations().recommended_profile_id);
    else if (profileId !== undefined) starterProfile(profileId);
    if (level !== undefined) setExpertiseLevel(state, level);
    if (profile !== undefined && profile !== null) state.onboarding.profile = requireObject(profile, "`profile`");
    if (step !== undefined) state.onboarding.current_step = step;
    const now = isoNow();
    state.onboarding.completed_at = now;
    for (const item of state.onboarding.checklist) item.done = true;
    Object.assign(state.experience, {
      onboarding_completed: true,
      onboarding_version: Math.max(1, version ?? state.onboarding.version),
      updated_at: now,
    });
    return ok(expertiseView(state));
  });

  agent.get("/v1/local-agent/profiles/catalog", () =>
    ok({
      generated_at: isoNow(),
      default_expertise_level: "guided",
      expertise_levels: EXPERTISE_LEVELS,
      starter_profiles: STARTER_PROFILES,
    }),
  );

  agent.post("/v1/local-agent/profiles/apply", (ctx) => {
    const body = requireObject(ctx.json());
    const profileId = field(body, "profile_id", "string", { required: true });
    const baseVersion = field(body, "base_version", "integer");
    const level = expertiseLevel(field(body, "expertise_level", "string"), "expertise_level");
    const { state } = ctx;
    const profile = applyStarterProfile(state, profileId, baseVersion);
    if (level !== undefined) setExpertiseLevel(state, level);
    return ok({
      profile_id: profile.id,
      profile_name: profile.name,
      version: state.profile.version,
      updated_at: state.profile.updated_at,
      expertise: experienceView(state),
    });
  });

  agent.get("/v1/local-agent/expertise", (ctx) => ok(expertiseView(ctx.state)));

  agent.post("/v1/local-agent/expertise/set", (ctx) => {
    const body = requireObject(ctx.json());
    const level = expertiseLevel(field(body, "level", "string", { required: true }), "level");
    const reset = field(body, "reset_to_recommended", "boolean") ?? false;
    setExpertiseLevel(ctx.state, reset ? sampleRecommendations().recommended_expertise : level);
    return ok(expertiseView(ctx.state));
  });

  agent.post("/v1/local-agent/settings/events", (ctx) => {
    const body = requireObject(ctx.json());
    const events = field(body, "events", "array", { required: true });
    events.forEach((event, i) => {
      requireObject(event, `events[${i}]`);
      field(event, "type", "string", { required: true });
      field(event, "payload", "any", { required: true });
    });
    const receivedAt = isoNow();
    const stored = ctx.state.settingsEvents;
    for (const event of events) stored.push({ type: event.type, payload: event.payload, received_at: receivedAt });
    if (stored.length > 500) stored.splice(0, stored.length - 500);
    return ok({ ok: true, accepted: events.length });
  });

  agent.get("/metrics/summary", (ctx) => {
    const { route } = ctx.state;
    return ok({
      connected: route.connected,
      killswitch_enabled: route.killswitch_enabled,
      dns_enabled: route.dns_enabled,
      reconnect_attempts: ctx.state.reconnectAttempts,
    });
  });

  agent.get("/v1/local-agent/network-security/secure-dns/summary", (ctx) => {
    const { version, updated_at: updatedAt, value: policy } = ctx.state.secureDns;
    return ok({
      version,
      updated_at: updatedAt,
      policy: {
        enabled: policy.enabled,
        enforcement_mode: policy.enforcement_mode,
        dnssec_validation: policy.dnssec_validation,
        doh_endpoints: policy.doh_endpoints,
      },
      active_rule_count: SECURE_DNS_RULES.allow + SECURE_DNS_RULES.block,
      active_allow_rule_count: SECURE_DNS_RULES.allow,
      active_block_rule_count: SECURE_DNS_RULES.block,
      doh_endpoint_count: policy.doh_endpoints.length,
    });
  });

  agent.get("/healthz", () => ok({ status: "ok" }));
}

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
}

function page(title, bodyHtml) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head><body><h1>${escapeHtml(title)}</h1>${bodyHtml}</body></html>`;
}
