// The Safe Web pages and their suite operations, against a stand-in suite API.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SafeWebDecision, SafeWebRule, SafeWebState } from "../../../ui/src/contracts/suite/safe-web";
import { parseSafeWebUrls, trustedDestinations } from "../../../ui/src/suite/safe-web/safe-web";
import { safeWebDevicePageHtml } from "../../../ui/src/suite/safe-web/safe-web-device-page";
import { safeWebPageHtml } from "../../../ui/src/suite/safe-web/safe-web-page";
import { pageState, pageView, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const rule = (id: string, overrides: Partial<SafeWebRule> = {}): SafeWebRule => ({
  id,
  scope: "domain_suffix",
  pattern: `${id}.example`,
  action: "allow",
  priority: 100,
  reason: "Desktop trusted destination",
  source: "desktop_suite",
  enabled: true,
  ...overrides,
});

const decision = (domain: string, action: string, overrides: Partial<SafeWebDecision> = {}): SafeWebDecision => ({
  domain,
  verdict: action === "block" ? "malicious" : "clean",
  source: "heuristic",
  action,
  risk_score: 50,
  reason: "Scored.",
  created_at: "2026-03-02T10:00:00Z",
  matched_rule_scope: "",
  ...overrides,
});

const policyReply = (policy: Json = {}, reply: Json = {}): Json => ({
  version: 7,
  policy: { enforcement_mode: "enforce", signal_sources: {}, incident_disposition: {}, ...policy },
  pipeline: ["ioc_blocklist", "heuristic"],
  runtime: {
    idempotency_ttl_hours: 24,
    evaluate_submission_limits: { max_submissions_per_window: 60, window_minutes: 10 },
  },
  ...reply,
});

const safeWebState = (overrides: Partial<SafeWebState> = {}): SafeWebState => ({
  policy: policyReply(),
  rules: [],
  decisions: [],
  ...overrides,
});

async function safeWebPage(loaded: SafeWebState | (() => Promise<SafeWebState>), api: Record<string, unknown> = {}) {
  const load = typeof loaded === "function" ? loaded : async () => loaded;
  const suite = await startSuite({ api: { loadSafeWebState: load, ...api } });
  suite.controller.open("safe-web");
  await vi.waitFor(() => expect(suite.state.safeWebLoading).toBe(false));
  return suite;
}

describe("the Safe Web status line", () => {
  test.each([
    ["no policy", safeWebState({ policy: null }), "Safe Web will finish loading after Desktop Protection reconnects."],
    [
      "blocked decisions",
      safeWebState({ decisions: [decision("a", "block"), decision("b", "warn"), decision("c", "block")] }),
      "Safe Web blocked 2 risky destination(s) recently.",
    ],
    [
      "warned decisions",
      safeWebState({ decisions: [decision("b", "warn")] }),
      "Safe Web warned on 1 destination(s) that need review.",
    ],
    [
      "trusted destinations",
      safeWebState({ rules: [rule("a"), rule("b")] }),
      "2 trusted destination(s) are pinned in Safe Web policy.",
    ],
    [
      "nothing to report",
      safeWebState({ policy: policyReply({ enforcement_mode: "monitor" }) }),
      "Safe Web is synced in Monitor mode.",
    ],
  ])("with %s", async (_case, loaded, message) => {
    const suite = await safeWebPage(loaded);
    expect(suite.state.safeWebMessage).toBe(message);
  });

  test("a failed load leaves every key as it was, the first line included", async () => {
    let fail = true;
    const suite = await safeWebPage(async () =>
      fail ? Promise.reject("local-agent unavailable") : safeWebState({ rules: [rule("a")] }),
    );
    expect(suite.state.safeWebMessage).toBe("Ready to refresh web protection activity.");
    fail = false;
    await suite.click("[data-suite-action='safe-web-refresh']");
    await vi.waitFor(() => expect(suite.state.safeWebRules).toHaveLength(1));
    fail = true;
    await suite.click("[data-suite-action='safe-web-refresh']");
    await vi.waitFor(() => expect(suite.state.safeWebLoading).toBe(false));
    expect(suite.state.safeWebMessage).toBe("1 trusted destination(s) are pinned in Safe Web policy.");
    expect(suite.state.safeWebExclusions).toEqual([{ id: "a", value: "a.example" }]);
  });
});

test("trusted destinations are the enabled allow rules, lowest priority first, then by pattern", () => {
  expect(
    trustedDestinations([
      rule("z", { priority: 100, pattern: "zeta.example" }),
      rule("off", { enabled: false }),
      rule("block", { action: "block" }),
      rule("a", { priority: 100, pattern: "alpha.example" }),
      rule("first", { priority: 10, pattern: "omega.example" }),
    ]),
  ).toEqual([
    { id: "first", value: "omega.example" },
    { id: "a", value: "alpha.example" },
    { id: "z", value: "zeta.example" },
  ]);
});

describe("Safe Web changes from the pages", () => {
  test.each([
    [
      { enforcement_mode: "monitor" },
      "Safe Web moved to Enforce mode.",
      "Safe Web enforcement was moved to Enforce mode on this account.",
      "success",
    ],
    [
      { enforcement_mode: "strict" },
      "Safe Web moved to Monitor mode.",
      "Safe Web enforcement was moved to Monitor mode on this account.",
      "info",
    ],
  ])("the switch from %j says where it went", async (policy, message, detail, tone) => {
    const suite = await safeWebPage(safeWebState({ policy: policyReply(policy) }), {
      cycleSafeWebMode: async () => safeWebState(),
    });
    await suite.click("[data-suite-action='safe-web-cycle-mode']");
    expect(suite.state.safeWebMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Safe Web mode updated",
      detail,
      tone,
      ctaPage: "safe-web",
    });
  });

  test("a trusted destination is added as typed, trimmed; a cancelled prompt adds nothing", async () => {
    const calls: unknown[][] = [];
    const suite = await safeWebPage(safeWebState(), {
      upsertSafeWebRule: async (...args: unknown[]) => (calls.push(args), safeWebState()),
    });
    const prompt = vi.spyOn(window, "prompt").mockReturnValueOnce(null).mockReturnValueOnce("  Docs.Example.org ");
    await suite.click("[data-suite-action='safe-web-add-exclusion']");
    await suite.click("[data-suite-action='safe-web-add-exclusion']");
    expect(prompt.mock.calls[0]).toEqual(["Add a trusted domain or URL prefix for Safe Web.", "intranet.example.com"]);
    expect(calls).toEqual([["Docs.Example.org", "allow"]]);
    expect(suite.state.safeWebMessage).toBe("Trusted destination added for Docs.Example.org.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Safe Web trust rule added",
      detail: "Docs.Example.org is now allow-listed in Safe Web.",
      tone: "success",
    });
  });

  test("a removal disables a known rule only; a refused change says it could not save", async () => {
    const calls: unknown[] = [];
    let refuse = false;
    const loaded = safeWebState({ rules: [rule("r-1", { pattern: "wiki.example" })] });
    const suite = await safeWebPage(loaded, {
      disableSafeWebRule: async (id: unknown) => (calls.push(id), refuse ? Promise.reject("conflict") : loaded),
    });
    suite.controller.open("safe-web-device");
    suite.state.scamDeviceTab = "exclusions";
    suite.frame.renderSuite();
    const element = document.createElement("button");
    await suite.registry.actionHandlers["remove-safe-web-exclusion"]!({ id: "r-9" }, element);
    await suite.registry.actionHandlers["remove-safe-web-exclusion"]!({ id: "" }, element);
    expect(calls).toEqual([]);
    await suite.click("[data-suite-action='remove-safe-web-exclusion'][data-id='r-1']");
    expect(calls).toEqual(["r-1"]);
    expect(suite.state.safeWebMessage).toBe("Trusted destination removed for wiki.example.");
    expect(suite.state.activity[0]).toMatchObject({
      detail: "wiki.example was removed from the Safe Web allowlist.",
      tone: "info",
    });
    refuse = true;
    await suite.click("[data-suite-action='remove-safe-web-exclusion'][data-id='r-1']");
    expect(suite.state.safeWebMessage).toBe(
      "Safe Web could not save that update. Check your connection and try again.",
    );
  });

  test("Refresh also refreshes the threat-intelligence feed beside it", async () => {
    const feed = vi.fn(async () => true);
    const suite = await startSuite({
      api: { loadSafeWebState: async () => safeWebState() },
      before: (registry) => registry.provideRefreshes({ refreshThreatIntel: feed }),
    });
    suite.controller.open("safe-web");
    await vi.waitFor(() => expect(suite.state.safeWebLoading).toBe(false));
    feed.mockClear();
    await suite.click("[data-suite-action='safe-web-refresh']");
    expect(feed).toHaveBeenCalledTimes(1);
  });
});

describe("a URL check", () => {
  test.each([
    ["a, b\nc\r\nb ,a", ["a", "b", "c"]],
    ["https://x.example/a,https://x.example/A", ["https://x.example/a", "https://x.example/A"]],
    [" , ,\n", []],
  ])("the answer %j checks %j", (answer, urls) => {
    expect(parseSafeWebUrls(answer)).toEqual(urls);
  });

  async function checking(reply: () => Promise<unknown>, load?: () => Promise<SafeWebState>) {
    const calls: unknown[] = [];
    const suite = await safeWebPage(load ?? (async () => safeWebState()), {
      evaluateSafeWeb: async (urls: unknown) => (calls.push(urls), reply()),
    });
    return { suite, calls };
  }

  test("only separators asks for a URL; a cancelled prompt does nothing", async () => {
    const prompt = vi.spyOn(window, "prompt").mockReturnValueOnce(null).mockReturnValueOnce(" ,, \n");
    const { suite, calls } = await checking(async () => ({}));
    await suite.click("[data-suite-action='safe-web-run-check']");
    expect(suite.state.safeWebMessage).not.toBe("Provide at least one URL to evaluate.");
    await suite.click("[data-suite-action='safe-web-run-check']");
    expect(prompt.mock.calls[0]).toEqual([
      "Enter one or more URLs to check, separated by commas.",
      "https://account-verify.example.net/login",
    ]);
    expect(calls).toEqual([]);
    expect(suite.state.safeWebMessage).toBe("Provide at least one URL to evaluate.");
  });

  test.each([
    [
      { total: 3, blocked: 1, warned: 1, idempotent_replay: false },
      "Safe Web evaluated 3 URL(s): 1 blocked, 1 warned.",
      "Evaluated 3 URL(s) with 1 blocked and 1 warned.",
      "warn",
    ],
    [
      { total: 2, blocked: 0, warned: 0, idempotent_replay: true },
      "Safe Web replayed cached verdicts for 2 URL(s).",
      "Replayed cached Safe Web verdicts for 2 URL(s).",
      "success",
    ],
  ])("a result %j is reported and kept", async (result, message, detail, tone) => {
    vi.spyOn(window, "prompt").mockReturnValue("a.example, b.example");
    const { suite, calls } = await checking(async () => result);
    await suite.click("[data-suite-action='safe-web-run-check']");
    expect(calls).toEqual([["a.example", "b.example"]]);
    expect(suite.state.safeWebMessage).toBe(message);
    expect(suite.state.safeWebLastEvaluation).toEqual(result);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Safe Web check complete",
      detail,
      tone,
      ctaPage: "safe-web",
    });
    expect(suite.state.safeWebEvaluating).toBe(false);
  });

  test("a failed check says so; a failed reload after a check keeps the result and still logs it", async () => {
    vi.spyOn(window, "prompt").mockReturnValue("a.example");
    const failing = await checking(() => Promise.reject("local-agent unavailable"));
    await failing.suite.click("[data-suite-action='safe-web-run-check']");
    expect(failing.suite.state.safeWebMessage).toBe(
      "Safe Web could not finish that check. Check your connection and try again.",
    );

    let loads = 0;
    const { suite } = await checking(
      async () => ({ total: 1, blocked: 0, warned: 0 }),
      async () => (loads++ === 0 ? safeWebState() : Promise.reject("local-agent unavailable")),
    );
    await suite.click("[data-suite-action='safe-web-run-check']");
    expect(suite.state.safeWebLastEvaluation).toEqual({ total: 1, blocked: 0, warned: 0 });
    expect(suite.state.activity[0]!.title).toBe("Safe Web check complete");
  });
});

describe("the Safe Web page", () => {
  test("before a load the pill reads Enforce mode and the switch waits", () => {
    const host = renderPage(safeWebPageHtml, pageState());
    expect(texts(host, ".suite-pill")).toEqual(["Enforce mode", "0 active rule(s)"]);
    expect(host.querySelector<HTMLButtonElement>("[data-suite-action='safe-web-cycle-mode']")!.disabled).toBe(true);
    expect(host.textContent).toContain("Available after policy sync.");
    expect(host.textContent).toContain("Feed telemetry has not been loaded yet.");
  });

  test("verdict counts, active rules, decisions with their scope and the latest check", () => {
    const host = renderPage(
      safeWebPageHtml,
      pageState({
        safeWebPolicy: policyReply({ enforcement_mode: "monitor" }),
        safeWebRules: [rule("a"), rule("b", { action: "block" }), rule("c", { enabled: false })],
        safeWebExclusions: [{ id: "a", value: "a.example" }],
        safeWebDecisions: [
          decision("x.example", "block", { source: "ioc_blocklist" }),
          decision("y.example", "warn"),
          decision("z.example", "allow", { matched_rule_scope: "domain_exact", source: "policy" }),
          decision("w.example", "log"),
        ],
        safeWebLastEvaluation: { total: 4, blocked: 1, warned: 1, idempotent_replay: true },
      }),
    );
    expect(texts(host, ".suite-pill")).toEqual(["Monitor mode", "2 active rule(s)"]);
    expect(host.querySelector(".suite-pill")!.className).toBe("suite-pill off");
    expect(texts(host, ".suite-three-col p")[0]).toBe("1 blocked · 1 warned · 2 allowed");
    for (const shown of [
      "Malicious via IOC blocklist",
      "Clean via Policy · Exact domain",
      "Monitor pipeline: ioc_blocklist → heuristic",
      "4 URL(s) · 1 blocked · 1 warned",
      "60 checks/10 min",
      "Supported for 24 hour(s).",
    ])
      expect(host.textContent).toContain(shown);
  });

  test("the threat cards use the feed family's helpers when it provides them", () => {
    const state = pageState({
      threatIntelStats: { summary_by_source: [{ label: "rampart" }] },
      threatIntelIndicators: [
        {
          active: true,
          verdict: "malicious",
          indicator_value: "bad.example",
          indicator_type: "domain",
          confidence: 90,
          source: "feed",
        },
        { active: false, verdict: "malicious", indicator_value: "old.example" },
        { active: true, verdict: "suspicious", indicator_value: "odd.example", indicator_type: "url", confidence: 40 },
      ],
    });
    const view = pageView({
      operations: {
        feedHealth: () => ({ label: "Stale", detail: "Old sync.", tone: "warn" }),
        isIndicatorActive: (indicator: unknown) => (indicator as Json).active === true,
        indicatorTypeLabel: (type: unknown) => `type:${String(type)}`,
      },
    });
    const host = renderPage(safeWebPageHtml, state, view);
    for (const shown of [
      "2 active IOC indicator(s)",
      "1 malicious · source rampart",
      "Old sync.",
      "Malicious · type:domain · confidence 90",
      "C40",
    ])
      expect(host.textContent).toContain(shown);
    const fallback = renderPage(safeWebPageHtml, state);
    expect(fallback.textContent).toContain("Unavailable");
    expect(fallback.textContent).toContain("Malicious · domain · confidence 90");
  });

  test("the device page's tabs show its overview, the policy's settings and the trusted destinations", () => {
    const base = {
      selectedScamDevice: "Travel Mac",
      safeWebPolicy: policyReply({
        signal_sources: {
          ioc_blocklist_enforced: true,
          reputation_cache_enforced: false,
          heuristic_scoring_enabled: true,
        },
        incident_disposition: { malicious: true },
      }),
      safeWebDecisions: [decision("x.example", "block")],
    };
    const overview = renderPage(safeWebDevicePageHtml, pageState({ ...base, scamDeviceTab: "overview" }));
    expect(overview.querySelector("h2")!.textContent).toBe("Travel Mac");
    expect(overview.querySelector(".suite-tab-row .active")!.textContent).toBe("Overview");
    expect(overview.textContent).toContain("Safe Web is running in Enforce mode for Travel Mac.");
    expect(overview.textContent).toContain("No evaluation yet");
    const settings = renderPage(safeWebDevicePageHtml, pageState({ ...base, scamDeviceTab: "settings" }));
    expect(settings.textContent).toContain("IOC · No reputation · Heuristic");
    expect(settings.textContent).toContain("Malicious opens incidents · suspicious does not open incidents");
    expect(settings.textContent).toContain("ioc_blocklist → heuristic");
    const empty = renderPage(safeWebDevicePageHtml, pageState({ ...base, scamDeviceTab: "exclusions" }));
    expect(empty.querySelector("[data-suite-action='safe-web-add-exclusion']")!.className).toBe("suite-cta secondary");
    const listed = renderPage(
      safeWebDevicePageHtml,
      pageState({
        ...base,
        scamDeviceTab: "exclusions",
        safeWebLoading: true,
        safeWebExclusions: [{ id: "r-1", value: "wiki.example" }],
      }),
    );
    const remove = listed.querySelector<HTMLButtonElement>("[data-suite-action='remove-safe-web-exclusion']")!;
    expect([remove.dataset.id, remove.disabled]).toEqual(["r-1", true]);
    expect(listed.textContent).toContain("Whitelisted for Travel Mac");
  });

  test("agent texts stay text on both pages", () => {
    const state = pageState({
      selectedScamDevice: hostile,
      safeWebMessage: hostile,
      safeWebPolicy: policyReply({ enforcement_mode: hostile }, { pipeline: [hostile] }),
      safeWebExclusions: [{ id: hostile, value: hostile }],
      safeWebDecisions: [decision(hostile, hostile, { reason: hostile, verdict: hostile })],
      safeWebLastEvaluation: { total: hostile, decisions: [{ domain: hostile, action: hostile }] },
      threatIntelMessage: hostile,
      threatIntelIndicators: [{ active: true, indicator_value: hostile, reason: hostile, source: hostile }],
    });
    expect(injectedNodes(renderPage(safeWebPageHtml, state))).toEqual([]);
    for (const tab of ["overview", "settings", "exclusions"] as const)
      expect(injectedNodes(renderPage(safeWebDevicePageHtml, { ...state, scamDeviceTab: tab }))).toEqual([]);
  });
});
