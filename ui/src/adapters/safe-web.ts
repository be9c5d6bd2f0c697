// Safe web: the policy, the rules and the decision feed loaded at once, the mode switch as
// read-modify-write of the policy's four editable fields, trust rules written and disabled, and a
// check of typed addresses.
import type { SafeWebDecision, SafeWebRule, SafeWebState, SafeWebSuiteMembers } from "../contracts/suite/safe-web";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { listOf, recordOf, recordOrNull, pickMembers, recordsOf, shapeRecord, type Json } from "../frame/json-fields";
import { policyEditor } from "./policy-change";

const ruleRecord = (entry: unknown): SafeWebRule =>
  shapeRecord(entry, {
    id: "text",
    scope: "text",
    pattern: "text",
    action: "text",
    priority: "number",
    reason: "text",
    source: "text",
    enabled: "flag",
  });

const decisionRecord = (entry: unknown): SafeWebDecision =>
  shapeRecord(entry, {
    domain: "text",
    verdict: "text",
    source: "text",
    action: "text",
    risk_score: "number",
    reason: "text",
    created_at: "text",
    matched_rule_scope: "text",
  });

/** A reply with nothing in it counts as no policy. */
function policyReply(reply: unknown): Json | null {
  const record = recordOrNull(reply);
  return record && Object.keys(record).length > 0 ? record : null;
}

async function loadSafeWebState(): Promise<SafeWebState> {
  const [policy, rules, decisions] = await Promise.all([
    invokeCommand("agent_safe_web_policy"),
    invokeCommand("agent_safe_web_rules"),
    invokeCommand("agent_safe_web_decisions"),
  ]);
  return {
    policy: policyReply(policy),
    rules: recordsOf(recordOf(rules).rules).map(ruleRecord),
    decisions: recordsOf(recordOf(decisions).decisions).map(decisionRecord),
  };
}

/** The four fields the desktop may change, member by member; anything else stays at the agent. */
export function editableSafeWebPolicy(policy: Json): Json {
  return {
    enforcement_mode: policy.enforcement_mode,
    default_action: pickMembers(policy.default_action, ["malicious", "suspicious", "unknown", "clean"]),
    signal_sources: pickMembers(policy.signal_sources, [
      "ioc_blocklist_enforced",
      "reputation_cache_enforced",
      "heuristic_scoring_enabled",
    ]),
    incident_disposition: pickMembers(policy.incident_disposition, ["malicious", "suspicious"]),
  };
}

const safeWebPolicy = policyEditor(
  { read: "agent_safe_web_policy", update: "agent_safe_web_policy_update" },
  loadSafeWebState,
);

/** A destination rule for an address as typed; the pattern is its trimmed, lower-case form. */
export function buildTrustRule(value: string, action = "allow"): Json {
  const pattern = String(value ?? "")
    .trim()
    .toLowerCase();
  const scope =
    pattern.startsWith("http://") || pattern.startsWith("https://") || pattern.includes("/")
      ? "url_prefix"
      : pattern.split(".").length >= 3
        ? "domain_exact"
        : "domain_suffix";
  return {
    scope,
    pattern,
    action,
    priority: 100,
    reason: action === "allow" ? "Desktop trusted destination" : "Desktop override",
    source: "desktop_suite",
    enabled: true,
  };
}

async function upsertSafeWebRule(value: string, action = "allow"): Promise<SafeWebState> {
  await invokeCommand("agent_safe_web_rules_upsert", { request: { rules: [buildTrustRule(value, action)] } });
  return loadSafeWebState();
}

async function disableSafeWebRule(ruleId: string): Promise<SafeWebState> {
  await invokeCommand("agent_safe_web_rule_disable", { ruleId });
  return loadSafeWebState();
}

/** One entry per address, numbered from 1, all under one timestamp. */
export function safeWebEvaluationRequest(urls: readonly unknown[], now = Date.now()): Json {
  const entries = listOf(urls)
    .map((url) => String(url ?? "").trim())
    .filter((url) => url !== "")
    .map((url, index) => ({ request_id: `desktop-${now}-${index + 1}`, url, referrer: null }));
  return { entries };
}

provideSuiteApi({
  loadSafeWebState,
  cycleSafeWebMode: () =>
    safeWebPolicy.change((policy) => {
      const editable = editableSafeWebPolicy(policy);
      return { ...editable, enforcement_mode: editable.enforcement_mode === "monitor" ? "enforce" : "monitor" };
    }),
  upsertSafeWebRule,
  disableSafeWebRule,
  evaluateSafeWeb: (urls: string[]) =>
    invokeCommand("agent_safe_web_evaluate", { request: safeWebEvaluationRequest(urls) }),
} satisfies SafeWebSuiteMembers);
