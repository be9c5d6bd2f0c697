// The safe web adapters against a stand-in native bridge.
import { afterEach, describe, expect, test, vi } from "vitest";
import { buildTrustRule } from "../../../ui/src/adapters/safe-web";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

afterEach(() => vi.useRealTimers());

const loadSafeWeb = () => import("../../../ui/src/adapters/safe-web");

const editable = {
  enforcement_mode: "enforce",
  default_action: { malicious: "block", suspicious: "warn", unknown: "allow", clean: "allow" },
  signal_sources: { ioc_blocklist_enforced: true, reputation_cache_enforced: false, heuristic_scoring_enabled: true },
  incident_disposition: { malicious: true, suspicious: false },
};

function safeWebAgent(extra: Record<string, Reply> = {}) {
  return {
    agent_safe_web_policy: {
      version: 7,
      policy: {
        ...editable,
        default_action: { ...editable.default_action, adult: "block" },
        category_filters: { gambling: "warn" },
      },
      pipeline: ["ioc_blocklist"],
    },
    agent_safe_web_rules: { rules: [{ id: "r-1", pattern: "a.example", priority: "high", enabled: "yes" }, 7] },
    agent_safe_web_decisions: { decisions: [{ domain: "x.example", risk_score: 12 }] },
    agent_safe_web_policy_update: {},
    agent_safe_web_rules_upsert: {},
    agent_safe_web_rule_disable: {},
    agent_safe_web_evaluate: { total: 0 },
    ...extra,
  };
}

test("a load reads policy, rules and decisions at once and shapes each record", async () => {
  const { api, bridge } = await loadAdapter(loadSafeWeb, safeWebAgent());
  const state = await api.loadSafeWebState();
  expect(bridge.names()).toEqual(["agent_safe_web_policy", "agent_safe_web_rules", "agent_safe_web_decisions"]);
  expect(state.rules).toEqual([
    { id: "r-1", scope: "", pattern: "a.example", action: "", priority: 0, reason: "", source: "", enabled: false },
  ]);
  expect(state.decisions[0]).toMatchObject({ domain: "x.example", risk_score: 12, matched_rule_scope: "" });
  bridge.replies.agent_safe_web_policy = {};
  bridge.replies.agent_safe_web_rules = { rules: "none" };
  expect(await api.loadSafeWebState()).toMatchObject({ policy: null, rules: [] });
  bridge.replies.agent_safe_web_decisions = new Error("local-agent unavailable");
  await expect(api.loadSafeWebState()).rejects.toBe("local-agent unavailable");
});

describe("the mode switch", () => {
  test.each([
    ["enforce", "monitor"],
    ["monitor", "enforce"],
    ["strict", "monitor"],
    [undefined, "monitor"],
  ])("%s becomes %s; only the four editable fields go back, member by member", async (mode, next) => {
    const { api, bridge } = await loadAdapter(loadSafeWeb, safeWebAgent());
    bridge.replies.agent_safe_web_policy = {
      version: 7,
      policy: { ...editable, enforcement_mode: mode, category_filters: { gambling: "warn" } },
    };
    await api.cycleSafeWebMode();
    expect(argsOf(bridge, "agent_safe_web_policy_update")).toEqual([
      { request: { base_version: 7, policy: { ...editable, enforcement_mode: next } } },
    ]);
    expect(bridge.names().slice(-3)).toEqual([
      "agent_safe_web_policy",
      "agent_safe_web_rules",
      "agent_safe_web_decisions",
    ]);
  });

  test("without a policy nothing is sent", async () => {
    const { api, bridge } = await loadAdapter(loadSafeWeb, safeWebAgent({ agent_safe_web_policy: { version: 7 } }));
    await expect(api.cycleSafeWebMode()).rejects.toThrow();
    expect(bridge.names()).not.toContain("agent_safe_web_policy_update");
  });
});

describe("trust rules", () => {
  test.each([
    ["  Example.COM ", "domain_suffix", "example.com"],
    ["intranet", "domain_suffix", "intranet"],
    ["wiki.Example.com", "domain_exact", "wiki.example.com"],
    ["HTTPS://login.example.com", "url_prefix", "https://login.example.com"],
    ["http://a", "url_prefix", "http://a"],
    ["example.com/share", "url_prefix", "example.com/share"],
  ])("%j is a %s rule for %j", (value, scope, pattern) => {
    expect(buildTrustRule(value)).toEqual({
      scope,
      pattern,
      action: "allow",
      priority: 100,
      reason: "Desktop trusted destination",
      source: "desktop_suite",
      enabled: true,
    });
  });

  test("an override keeps its action; upserts and disables are followed by a load", async () => {
    expect(Object.keys(buildTrustRule("a.b.c", "block"))).toEqual([
      "scope",
      "pattern",
      "action",
      "priority",
      "reason",
      "source",
      "enabled",
    ]);
    expect(buildTrustRule("a.b.c", "block").reason).toBe("Desktop override");
    const { api, bridge } = await loadAdapter(loadSafeWeb, safeWebAgent());
    await api.upsertSafeWebRule("Docs.Example.org");
    expect(argsOf(bridge, "agent_safe_web_rules_upsert")).toEqual([
      { request: { rules: [buildTrustRule("docs.example.org")] } },
    ]);
    await api.disableSafeWebRule("r 1/2");
    expect(argsOf(bridge, "agent_safe_web_rule_disable")).toEqual([{ ruleId: "r 1/2" }]);
    expect(bridge.names().at(-1)).toBe("agent_safe_web_decisions");
  });
});

test("a check numbers the kept addresses from 1 under one timestamp and returns the agent's result", async () => {
  const result = { total: 2, blocked: 1, warned: 0, idempotent_replay: false, decisions: [] };
  const { api, bridge } = await loadAdapter(loadSafeWeb, safeWebAgent({ agent_safe_web_evaluate: result }));
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(1_750_000_000_000);
  expect(await api.evaluateSafeWeb([" https://a.example ", "", "   ", "b.example"])).toEqual(result);
  expect(argsOf(bridge, "agent_safe_web_evaluate")).toEqual([
    {
      request: {
        entries: [
          { request_id: "desktop-1750000000000-1", url: "https://a.example", referrer: null },
          { request_id: "desktop-1750000000000-2", url: "b.example", referrer: null },
        ],
      },
    },
  ]);
});
