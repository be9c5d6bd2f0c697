// Threat intelligence and LiveUpdate: the feed's health rules, version order, the LiveUpdate
// check against a stand-in bridge, and the run in the suite.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SuiteApi } from "../../../ui/src/contracts/suite";
import type { LiveUpdateResult } from "../../../ui/src/contracts/suite/threat-intel";
import { deferred } from "./support/deferred";
import { freshModules, installBridge, settle, type Reply } from "./support/page";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const now = Date.parse("2026-03-02T12:00:00Z");
const minutesBefore = (minutes: number) => new Date(now - minutes * 60_000).toISOString();

function feed(state: Record<string, unknown> | null, overrides: Record<string, unknown> = {}) {
  return {
    generated_at: minutesBefore(0),
    feed: { source: "rampart", enabled: true, configured: { interval_minutes: 30 }, state, ...overrides },
  };
}

const healthy = (count = 1426, minutes = 5, at = now) => {
  const success = new Date(at - minutes * 60_000).toISOString();
  return feed({ last_success_at: success, last_fetch_at: success, last_indicator_count: count, last_error: null });
};
/** A healthy feed as the agent reports it now, for code that reads the clock itself. */
const freshFeed = (count: number) => healthy(count, 1, Date.now());

describe("feed health takes the first rule that applies", () => {
  const cases: [string, unknown, string, string, string][] = [
    ["no feed loaded", null, "Unavailable", "Feed telemetry has not been loaded yet.", "muted"],
    [
      "a reply without a feed",
      { generated_at: "x" },
      "Unavailable",
      "Feed telemetry has not been loaded yet.",
      "muted",
    ],
    [
      "a disabled feed, even with an error",
      feed({ last_error: "timeout" }, { enabled: false }),
      "Disabled",
      "Threat intelligence feed sync is disabled for this environment.",
      "muted",
    ],
    ["no sync yet", feed(null), "Pending", "Feed configuration exists, but no sync has completed yet.", "muted"],
    ["an error and no success", feed({ last_error: "timeout" }), "Degraded", "timeout", "warn"],
    [
      "an error and an unreadable success",
      feed({ last_error: "tls", last_success_at: "yesterday" }),
      "Degraded",
      "tls",
      "warn",
    ],
    [
      "a success 61 minutes ago on a 30-minute feed, over an error",
      feed({ last_success_at: minutesBefore(61), last_error: "timeout", last_indicator_count: 3 }),
      "Stale",
      "The latest successful sync is older than the expected feed interval.",
      "warn",
    ],
    [
      "a recent success and an error",
      feed({ last_success_at: minutesBefore(5), last_error: "timeout" }),
      "Recovering",
      "timeout",
      "warn",
    ],
    ["a success 59 minutes ago", healthy(1426, 59), "Healthy", "Last sync ingested 1426 indicators.", "ok"],
    ["one indicator", healthy(1), "Healthy", "Last sync ingested 1 indicator.", "ok"],
    ["no indicators", healthy(0), "Healthy", "Last sync ingested 0 indicators.", "ok"],
    [
      "an interval below a minute counting as one",
      feed({ last_success_at: minutesBefore(3), last_indicator_count: 2 }, { configured: { interval_minutes: 0 } }),
      "Stale",
      "The latest successful sync is older than the expected feed interval.",
      "warn",
    ],
  ];

  test.each(cases)("%s", async (_case, reply, label, detail, tone) => {
    const { feedHealth } = await import("../../../ui/src/suite/threat-intel/signals");
    expect(feedHealth(reply, now)).toEqual({ label, detail, tone });
  });

  test("LiveUpdate words the same rules its own way and needs attention unless healthy", async () => {
    const { liveUpdateFeedHealth } = await import("../../../ui/src/adapters/threat-intel");
    const worded = cases.map(([, reply]) => liveUpdateFeedHealth(reply, now));
    expect(worded.map((health) => health.label)).toEqual(cases.map(([, , label]) => label));
    expect(worded.slice(0, 4).map((health) => health.detail)).toEqual([
      "Threat intelligence feed telemetry has not been loaded yet.",
      "Threat intelligence feed telemetry has not been loaded yet.",
      "Threat intelligence feed sync is disabled for this environment.",
      "Threat intelligence feed configuration exists, but no sync has completed yet.",
    ]);
    expect(worded[6]!.detail).toBe("Threat intelligence sync is older than the expected feed interval.");
    expect(worded[8]!.detail).toBe("Last sync ingested 1426 indicators.");
    expect(worded.map((health) => health.needsAttention)).toEqual(cases.map(([, , label]) => label !== "Healthy"));
  });
});

describe("small helpers", () => {
  test.each([
    ["0.10.0", "0.9.9", 1],
    ["0.9.9", "0.10.0", -1],
    ["1.2", "1.2.0", 0],
    ["v1.2.3-beta", "1.2.3", 0],
    ["2", "1.99.99", 1],
    ["", "0", 0],
    ["1.0.1", "1", 1],
  ])("compareVersions(%j, %j) is %i", async (a, b, expected) => {
    const { compareVersions } = await import("../../../ui/src/adapters/threat-intel");
    expect(compareVersions(a, b)).toBe(expected);
  });

  test("cool-down errors, indicator types and whether an indicator is active", async () => {
    const { isCoolingDownError } = await import("../../../ui/src/adapters/threat-intel");
    const { indicatorTypeLabel, isIndicatorActive } = await import("../../../ui/src/suite/threat-intel/signals");
    expect(
      ["rate_limited: slow down (requestId req-1)", "  Feed is COOLING DOWN ", "rate limited", ""].map(
        isCoolingDownError,
      ),
    ).toEqual([true, true, false, false]);
    expect(
      ["sha256", "ip", "file_name", "domain", "url", "registry_key-path", "", null].map(indicatorTypeLabel),
    ).toEqual([
      "SHA-256",
      "IP address",
      "File name",
      "Domain",
      "URL",
      "registry key path",
      "Unknown type",
      "Unknown type",
    ]);
    const active = (indicator: unknown) => isIndicatorActive(indicator, now);
    expect(
      [
        { active: true },
        { active: true, expires_at: null },
        { active: true, expires_at: "soon" },
        { active: true, expires_at: minutesBefore(-1) },
        { active: true, expires_at: minutesBefore(0) },
        { active: true, expires_at: minutesBefore(10) },
        { active: "true" },
        {},
      ].map(active),
    ).toEqual([true, true, true, true, false, false, false, false]);
  });
});

async function liveUpdate(replies: Record<string, Reply>) {
  freshModules();
  const bridge = installBridge(replies);
  await import("../../../ui/src/adapters/threat-intel");
  const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
  return { api: suiteApiMembers as SuiteApi, bridge };
}

const syncReply = { source: "rampart", result: { inserted: 1 }, state: { last_indicator_count: 1436 } };
const verifyReply = { cached: false, artifact_count: 3 };
const installerReply = { installed: true, installed_version: "0.1.0", bundled_version: "0.1.0" };

function agentReplies(overrides: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    agent_threat_intel_feed_sync: syncReply,
    agent_threat_artifacts_verify: verifyReply,
    installer_detect_status: installerReply,
    agent_threat_intel_stats: { totals: { active_count: 2 } },
    agent_threat_intel_indicators: { indicators: [] },
    agent_threat_intel_feed: () => freshFeed(1436),
    ...overrides,
  };
}

describe("the LiveUpdate check", () => {
  test("syncs, then verifies, then reads the installer and the feed together", async () => {
    const sync = deferred<unknown>();
    const { api, bridge } = await liveUpdate(agentReplies({ agent_threat_intel_feed_sync: () => sync.promise }));
    const check = api.onRunLiveUpdate();
    await settle();
    expect(bridge.names()).toEqual(["agent_threat_intel_feed_sync"]);
    expect(bridge.calls[0]!.args).toEqual({ request: { force: false } });
    sync.resolve(syncReply);
    const result = await check;
    expect(bridge.names()).toEqual([
      "agent_threat_intel_feed_sync",
      "agent_threat_artifacts_verify",
      "installer_detect_status",
      "agent_threat_intel_stats",
      "agent_threat_intel_indicators",
      "agent_threat_intel_feed",
    ]);
    expect(bridge.calls[1]!.args).toEqual({ forceRefresh: true });
    expect(result).toMatchObject({
      appVersion: "0.1.0",
      status: "current",
      summary:
        "Threat intelligence sync completed from rampart with 1436 active indicators. " +
        "Protection artifacts verified (3 signed bundles). " +
        "Desktop release v0.1.0 matches the latest installer metadata. " +
        "Threat intelligence feed healthy: Last sync ingested 1436 indicators.",
    });
  });

  test.each<[string, Record<string, Reply>, LiveUpdateResult["status"], string[]]>([
    [
      "a rate-limited sync reads as a cool-down and changes no status",
      {
        agent_threat_intel_feed_sync: new Error(
          "rate_limited: Feed sync is cooling down; retry in 40 s. (requestId req-4)",
        ),
      },
      "current",
      ["Threat intelligence feed sync is cooling down; existing feed state was reviewed."],
    ],
    [
      "a sync without a state counts its results; a cached verification is trusted",
      {
        agent_threat_intel_feed_sync: { result: { inserted: 12, updated: 34, removed: 2, note: "x" } },
        agent_threat_artifacts_verify: { cached: true },
      },
      "current",
      [
        "Threat intelligence sync completed from rampart with 48 active indicators.",
        "Cached protection artifact trust remains valid.",
      ],
    ],
    [
      "a newer installer payload wins over a failed verification",
      {
        agent_threat_artifacts_verify: new Error("signature mismatch"),
        installer_detect_status: { bundled_version: "0.2.0" },
      },
      "update-available",
      [
        "Protection artifact verification failed: signature mismatch",
        "Desktop update available: installer payload v0.2.0 is newer than this release.",
      ],
    ],
    [
      "installer metadata without any payload",
      { installer_detect_status: { installed: false }, agent_threat_artifacts_verify: { artifact_count: 1 } },
      "unavailable",
      [
        "Protection artifacts verified (1 signed bundle).",
        "Automatic desktop update payload is not configured for this release.",
      ],
    ],
    [
      "a feed that needs attention outranks missing installer metadata",
      {
        installer_detect_status: new Error("command installer_detect_status not found"),
        agent_threat_intel_feed: () => feed(null),
      },
      "needs-attention",
      [
        "Installer metadata is unavailable from this release.",
        "Threat intelligence feed pending: Threat intelligence feed configuration exists, but no sync has completed yet.",
      ],
    ],
  ])("%s", async (_case, overrides, status, sentences) => {
    const { api } = await liveUpdate(agentReplies(overrides));
    const result = await api.onRunLiveUpdate();
    expect(result.status).toBe(status);
    for (const sentence of sentences) expect(result.summary).toContain(sentence);
  });

  test("an unreachable agent is reported sentence by sentence, checked now", async () => {
    const down = new Error("local-agent unavailable");
    const { api } = await liveUpdate({
      agent_threat_intel_feed_sync: down,
      agent_threat_artifacts_verify: down,
      agent_threat_intel_stats: down,
      agent_threat_intel_indicators: down,
      agent_threat_intel_feed: down,
      installer_detect_status: installerReply,
    });
    const before = Date.now();
    const result = await api.onRunLiveUpdate();
    expect(result.status).toBe("needs-attention");
    expect(result.summary).toBe(
      "Threat intelligence sync could not complete: local-agent unavailable " +
        "Protection artifact verification failed: local-agent unavailable " +
        "Desktop release v0.1.0 matches the latest installer metadata. " +
        "Threat intelligence feed unavailable: Threat intelligence feed telemetry has not been loaded yet.",
    );
    const checked = new Date(result.checkedAtLabel).getTime();
    expect(Math.abs(checked - before)).toBeLessThan(60_000);
  });
});

describe("LiveUpdate in the suite", () => {
  const result: LiveUpdateResult = {
    checkedAtLabel: "2 Mar 2026, 12:00",
    appVersion: " 0.1.0 ",
    summary: "Everything was checked.",
    status: "update-available",
  };

  test("a run applies its summary after the feed refresh, logs it, and ignores a second press", async () => {
    const order: string[] = [];
    const run = deferred<LiveUpdateResult>();
    const onRunLiveUpdate = vi.fn(() => (order.push("check"), run.promise));
    const suite = await startSuite({
      stored: { page: "security-liveupdate" },
      api: {
        getAppVersion: () => "0.1.0",
        onRunLiveUpdate,
        loadThreatIntelState: async () => (order.push("load"), { stats: null, indicators: [], feed: freshFeed(7) }),
      },
    });
    suite.controller.open();
    const running = suite.controller.runLiveUpdate();
    expect(suite.host.querySelector("h3")?.textContent).toBe("Checking protection status");
    expect(suite.host.querySelector(".suite-cta")?.textContent).toBe("Syncing...");
    await suite.click("[data-suite-action='liveupdate-run']");
    expect(onRunLiveUpdate).toHaveBeenCalledTimes(1);
    run.resolve(result);
    await running;
    expect(order).toEqual(["check", "load"]);
    expect([suite.state.liveUpdateMessage, suite.state.liveUpdateLabel, suite.state.liveUpdateVersion]).toEqual([
      "Everything was checked.",
      "2 Mar 2026, 12:00",
      "0.1.0",
    ]);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Update status refreshed",
      detail: "Everything was checked.",
      tone: "warn",
      ctaPage: "security-liveupdate",
    });
    expect(suite.host.querySelector("h3")?.textContent).toBe("Everything was checked.");
    expect(suite.host.querySelector(".suite-muted-row")?.textContent).toBe("Last sync ingested 7 indicators.");
    // A later feed refresh words the line from the feed again.
    await suite.registry.refreshes.refreshThreatIntel!();
    expect(suite.state.liveUpdateMessage).toBe("Healthy: Last sync ingested 7 indicators.");
  });

  test("a run that fails outside its checks says so and logs a warning", async () => {
    const suite = await startSuite({
      stored: { page: "security-liveupdate" },
      api: { onRunLiveUpdate: () => Promise.reject(new Error("boom")) },
    });
    suite.controller.open();
    await suite.controller.runLiveUpdate();
    expect(suite.state.liveUpdateMessage).toBe(
      "Update status could not be refreshed. Review connection health and try again.",
    );
    expect(suite.state.activity[0]).toMatchObject({ title: "Update status refresh failed", tone: "warn" });
    expect(suite.state.liveUpdateRunning).toBe(false);
  });

  test.each([
    [
      "the agent's active count",
      { totals: { active_count: 5 } },
      [],
      "Threat intelligence is tracking 5 active IOC indicator(s).",
    ],
    [
      "active indicators when the agent gives no count",
      null,
      [{ active: true }, { active: true, expires_at: "2000-01-01T00:00:00Z" }, { active: false }],
      "Threat intelligence is tracking 1 active IOC indicator(s).",
    ],
    [
      "the feed's health when nothing is active",
      { totals: { active_count: 0 } },
      [{ active: true }],
      "Threat intelligence feed is pending.",
    ],
  ])("a feed refresh names %s; a failed one keeps the lines", async (_case, stats, indicators, message) => {
    const load = vi.fn(async () => ({ stats, indicators, feed: feed(null) }));
    const suite = await startSuite({ api: { loadThreatIntelState: load } });
    expect(await suite.registry.refreshes.refreshThreatIntel!()).toBe(true);
    expect(suite.state.threatIntelMessage).toBe(message);
    expect(suite.state.liveUpdateMessage).toBe("Pending: Feed configuration exists, but no sync has completed yet.");
    expect(suite.state.liveUpdateLabel).not.toBe("Awaiting first check");
    load.mockRejectedValueOnce("local-agent unavailable");
    expect(await suite.registry.refreshes.refreshThreatIntel!()).toBe(false);
    expect([suite.state.threatIntelMessage, suite.state.threatIntelLoading]).toEqual([message, false]);
  });
});
