// Safe web: a versioned policy whose four editable fields the desktop writes (anything else in a
// change gets 400; a stale base_version 409), rules upserted by scope and pattern and disabled by
// a bodiless POST, a decision feed, and URL checks decided by the rules, the IOC blocklist and a
// lure-word heuristic; a request id seen before replays its verdict.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { applyVersioned, createVersioned } from "../lib/versions.mjs";
import {
  iocBlocklist,
  lureWords,
  safeWebPipeline,
  safeWebRuntime,
  sampleSafeWebDecisions,
  sampleSafeWebPolicy,
  sampleSafeWebRules,
} from "../data/safe-web-samples.mjs";

export const family = "safe-web";

const EDITABLE = ["enforcement_mode", "default_action", "signal_sources", "incident_disposition"];
const SCOPES = ["domain_exact", "domain_suffix", "url_prefix"];

export function createState() {
  return {
    policy: createVersioned(sampleSafeWebPolicy(), { version: 7 }),
    rules: sampleSafeWebRules(),
    ruleSequence: 104,
    decisions: sampleSafeWebDecisions(Date.now()),
    byRequestId: new Map(),
  };
}

const policyView = (record) => ({
  version: record.version,
  updated_at: record.updated_at,
  policy: record.value,
  pipeline: safeWebPipeline,
  runtime: safeWebRuntime,
});

function changePolicy(ctx) {
  const body = requireObject(ctx.json());
  const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
  const extra = Object.keys(policy).filter((key) => !EDITABLE.includes(key));
  if (extra.length > 0) throw badRequest(`only ${EDITABLE.join(", ")} can be changed; got ${extra.join(", ")}`);
  if (!["monitor", "enforce"].includes(policy.enforcement_mode))
    throw badRequest("`policy.enforcement_mode` must be monitor or enforce");
  applyVersioned(ctx.state.policy, field(body, "base_version", "integer"), (value) => ({ ...value, ...policy }));
  return ok(policyView(ctx.state.policy));
}

function upsertRules(ctx) {
  const { state } = ctx;
  const rules = field(requireObject(ctx.json()), "rules", "array", { required: true });
  if (rules.length === 0) throw badRequest("`rules` must hold at least one rule");
  const read = rules.map((rule, index) => {
    const entry = requireObject(rule, `rules[${index}]`);
    const scope = field(entry, "scope", "string", { required: true });
    if (!SCOPES.includes(scope)) throw badRequest(`rules[${index}].scope must be one of ${SCOPES.join(", ")}`);
    const pattern = field(entry, "pattern", "string", { required: true }).trim().toLowerCase();
    if (!pattern) throw badRequest(`rules[${index}].pattern must not be empty`);
    return {
      scope,
      pattern,
      action: field(entry, "action", "string", { required: true }),
      priority: field(entry, "priority", "integer") ?? 100,
      reason: field(entry, "reason", "string") ?? "",
      source: field(entry, "source", "string") ?? "desktop_suite",
      enabled: field(entry, "enabled", "boolean") ?? true,
    };
  });
  const upserted = read.map((rule) => {
    const known = state.rules.find((entry) => entry.scope === rule.scope && entry.pattern === rule.pattern);
    if (known) return Object.assign(known, rule);
    state.ruleSequence += 1;
    const created = { id: `swr-${state.ruleSequence}`, ...rule };
    state.rules.push(created);
    return created;
  });
  return ok({ rules: upserted });
}

function hostOf(url) {
  const text = url.trim();
  try {
    return new URL(/^[a-z][a-z0-9+.-]*:/i.test(text) ? text : `https://${text}`).hostname.toLowerCase();
  } catch {
    throw badRequest(`\`${url}\` is not a URL`);
  }
}

function ruleMatches(rule, domain, url) {
  if (rule.scope === "domain_exact") return domain === rule.pattern;
  if (rule.scope === "domain_suffix") return domain === rule.pattern || domain.endsWith(`.${rule.pattern}`);
  return url.toLowerCase().startsWith(rule.pattern);
}

// The verdict sources after the trust rules, in pipeline order, each switched by its policy setting.
const signalSources = [
  {
    setting: "ioc_blocklist_enforced",
    matches: (domain) => iocBlocklist.includes(domain),
    verdict: "malicious",
    source: "ioc_blocklist",
    action: "block",
    risk: 97,
    reason: "Domain is on the IOC blocklist.",
  },
  {
    setting: "heuristic_scoring_enabled",
    matches: (_domain, url) => lureWords.some((word) => url.toLowerCase().includes(word)),
    verdict: "suspicious",
    source: "heuristic",
    action: "warn",
    risk: 64,
    reason: "Credential lure wording on a young domain.",
  },
];

// One address through the pipeline: trust rules, the IOC blocklist, the heuristic, the reputation cache.
function decide(state, url) {
  const domain = hostOf(url);
  const policy = state.policy.value;
  const verdict = (fields) => {
    const monitor = policy.enforcement_mode === "monitor" && fields.action === "block";
    return { domain, created_at: isoNow(), ...fields, ...(monitor ? { action: "warn" } : {}) };
  };
  const rule = state.rules
    .filter((entry) => entry.enabled)
    .sort((left, right) => left.priority - right.priority)
    .find((entry) => ruleMatches(entry, domain, url));
  if (rule) {
    const allow = rule.action === "allow";
    return verdict({
      verdict: allow ? "clean" : "malicious",
      source: "policy",
      action: allow ? "allow" : "block",
      risk_score: allow ? 2 : 90,
      reason: rule.reason || (allow ? "Trusted destination rule." : "Blocking rule."),
      matched_rule_scope: rule.scope,
    });
  }
  const signal = signalSources.find(
    (source) => policy.signal_sources?.[source.setting] !== false && source.matches(domain, url),
  );
  if (signal)
    return verdict({
      verdict: signal.verdict,
      source: signal.source,
      action: policy.default_action?.[signal.verdict] ?? signal.action,
      risk_score: signal.risk,
      reason: signal.reason,
    });
  return verdict({
    verdict: "clean",
    source: "reputation_cache",
    action: policy.default_action?.clean ?? "allow",
    risk_score: 8,
    reason: "Known good reputation.",
  });
}

function evaluate(ctx) {
  const { state } = ctx;
  const entries = field(requireObject(ctx.json()), "entries", "array", { required: true });
  if (entries.length === 0) throw badRequest("`entries` must hold at least one URL");
  let replayed = 0;
  const decisions = entries.map((entry, index) => {
    const record = requireObject(entry, `entries[${index}]`);
    const requestId = field(record, "request_id", "string", { required: true });
    const url = field(record, "url", "string", { required: true });
    const known = state.byRequestId.get(requestId);
    if (known) {
      replayed += 1;
      return known;
    }
    const decision = decide(state, url);
    state.byRequestId.set(requestId, decision);
    state.decisions.unshift(decision);
    return decision;
  });
  const count = (action) => decisions.filter((decision) => decision.action === action).length;
  return ok({
    total: decisions.length,
    blocked: count("block"),
    warned: count("warn"),
    allowed: decisions.length - count("block") - count("warn"),
    idempotent_replay: replayed === decisions.length,
    decisions,
  });
}

export function register({ agent }) {
  const web = "/v1/local-agent/safe-web";
  agent.get(`${web}/policy`, (ctx) => ok(policyView(ctx.state.policy)));
  agent.put(`${web}/policy`, changePolicy);
  agent.get(`${web}/rules`, (ctx) => ok({ rules: ctx.state.rules }));
  agent.post(`${web}/rules/upsert`, upsertRules);
  agent.post(`${web}/rules/:ruleId/disable`, (ctx) => {
    const rule = ctx.state.rules.find((entry) => entry.id === ctx.params.ruleId);
    if (!rule) throw notFound("safe_web_rule_not_found", `no Safe Web rule ${ctx.params.ruleId}`);
    rule.enabled = false;
    return ok({ rule });
  });
  agent.get(`${web}/decisions`, (ctx) => ok({ decisions: ctx.state.decisions.slice(0, 50) }));
  agent.post(`${web}/evaluate`, evaluate);
}
