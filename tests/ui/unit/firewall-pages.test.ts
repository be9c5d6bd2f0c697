import { afterEach, describe, expect, test, vi } from "vitest";
import type { FirewallState, IdsIpsState } from "../../../ui/src/contracts/suite/firewall";
import { intrusionPreventionPageHtml } from "../../../ui/src/suite/firewall/intrusion-prevention-page";
import { smartFirewallPageHtml } from "../../../ui/src/suite/firewall/smart-firewall-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite, suiteStorageKey } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const firewallState = (overrides: Partial<FirewallState> = {}): FirewallState => ({
  enabled: true,
  mode: "balanced",
  rules: [
    {
      id: "r1",
      name: "Block trackers",
      action: "block",
      direction: "egress",
      scope: "Any app -> t.example",
      hits: 4,
      enabled: true,
    },
    {
      id: "r2",
      name: "Dev server",
      action: "allow",
      direction: "both",
      scope: "node <-> 127.0.0.1",
      hits: 0,
      enabled: false,
    },
  ],
  events: [
    {
      id: "e1",
      app: "Safari",
      destination: "t.example",
      port: 443,
      decision: "block",
      reason: "Default policy",
      timestamp: "now",
    },
    {
      id: "e2",
      app: "Mail",
      destination: "m.example",
      port: 0,
      decision: "allow",
      reason: "Default policy",
      timestamp: "now",
    },
  ],
  blockedCount: 12,
  totalCount: 400,
  policyVersions: [
    {
      version: 3,
      createdAt: "today",
      summary: "2 active rules • Balanced mode • hash aaaaaaaa",
      enabled: true,
      mode: "balanced",
    },
    { version: 2, createdAt: "yesterday", summary: "3 rules • hash bbbbbbbb", enabled: false, mode: "lockdown" },
  ],
  lastSyncLabel: "Mar 1, 10:00 AM",
  currentVersion: 3,
  message: "Smart Firewall refreshed in Balanced mode.",
  ...overrides,
});

async function firewallPage(api: Record<string, unknown> = {}, loaded = firewallState()) {
  const suite = await startSuite({ api: { loadSmartFirewallState: async () => loaded, ...api } });
  suite.controller.open("smart-firewall");
  await vi.waitFor(() => expect(suite.state.smartFirewallSyncing).toBe(false));
  return suite;
}

describe("applying a loaded firewall state", () => {
  test.each([
    [
      "counts below 0 and a version of 0",
      { blockedCount: -3, totalCount: -1, currentVersion: 0 },
      { smartFirewallBlockedCount: 0, smartFirewallEventCount: 0, smartFirewallCurrentVersion: 1 },
    ],
    [
      "an empty sync label and message",
      { lastSyncLabel: "", message: "" },
      { smartFirewallLastSyncLabel: "Not synced", smartFirewallMessage: "Smart Firewall state refreshed." },
    ],
    [
      "lists that are not lists",
      { rules: null, events: "none", policyVersions: undefined } as unknown as Partial<FirewallState>,
      { smartFirewallRules: [], smartFirewallEvents: [], smartFirewallPolicyVersions: [] },
    ],
  ])("%s", async (_case, overrides, expected) => {
    const suite = await firewallPage({}, firewallState(overrides));
    expect(suite.state).toMatchObject(expected);
  });

  test("a failed load keeps the last state and says the module is unavailable", async () => {
    const suite = await firewallPage();
    suite.frame.suiteApi.loadSmartFirewallState = async () => Promise.reject("local-agent unavailable");
    await suite.click("[data-suite-action='firewall-sync-policy']");
    expect(suite.state.smartFirewallRules).toHaveLength(2);
    expect(suite.state.smartFirewallMessage).toBe(
      "Smart Firewall is temporarily unavailable. Refresh Desktop health and try again.",
    );
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

describe("Smart Firewall actions", () => {
  test.each([
    [
      "toggle-smart-firewall",
      "",
      "setSmartFirewallEnabled",
      [false],
      "Smart Firewall protection paused.",
      ["Smart Firewall paused", "Firewall protection is paused for this Mac.", "warn"],
    ],
    [
      "firewall-cycle-mode",
      "",
      "cycleSmartFirewallMode",
      [],
      "Smart Firewall moved to Lockdown mode.",
      ["Smart Firewall mode updated", "Firewall protection now defaults to Lockdown mode on this Mac.", "info"],
    ],
    [
      "firewall-toggle-rule",
      "[data-id='r1']",
      "toggleSmartFirewallRule",
      ["r1"],
      "Disabled firewall rule Block trackers.",
      ["Firewall rule disabled", "Block trackers was disabled in the rampart policy.", "warn"],
    ],
    [
      "firewall-toggle-rule",
      "[data-id='r2']",
      "toggleSmartFirewallRule",
      ["r2"],
      "Enabled firewall rule Dev server.",
      ["Firewall rule enabled", "Dev server was enabled in the rampart policy.", "success"],
    ],
    [
      "firewall-flip-rule-action",
      "[data-id='r1']",
      "flipSmartFirewallRuleAction",
      ["r1"],
      "Relaxed firewall rule Block trackers.",
      ["Firewall rule action changed", "Block trackers now defaults to ALLOW for matching traffic.", "info"],
    ],
    [
      "firewall-allow-destination",
      "[data-id='e1']",
      "allowSmartFirewallDestination",
      [expect.objectContaining({ id: "e1", destination: "t.example" })],
      "Created allow rule for t.example.",
      ["Firewall exception added", "Safari can now reach t.example:443 under a published allow rule.", "success"],
    ],
    [
      "firewall-rollback",
      "[data-version='2']",
      "rollbackSmartFirewallPolicy",
      [2],
      "Restored Smart Firewall version 2.",
      ["Firewall policy rolled back", "Restored version 2 into a new active rampart policy snapshot.", "warn"],
    ],
  ])("%s %s", async (action, target, member, args, message, [title, detail, tone]) => {
    const calls: unknown[][] = [];
    const suite = await firewallPage({ [member]: async (...given: unknown[]) => (calls.push(given), firewallState()) });
    await suite.click(`[data-suite-action='${action}']${target}`);
    expect(calls).toEqual([args]);
    expect(suite.state.smartFirewallMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({ title, detail, tone, ctaPage: "smart-firewall" });
  });

  test("a refused change shows the could-not-save sentence, keeps the page and logs nothing", async () => {
    const suite = await firewallPage({ cycleSmartFirewallMode: async () => Promise.reject("version_conflict: stale") });
    await suite.click("[data-suite-action='firewall-cycle-mode']");
    expect(suite.state.smartFirewallMessage).toBe(
      "Smart Firewall could not save that update. Check your connection and try again.",
    );
    expect([suite.state.smartFirewallMode, suite.state.activity[0]!.title]).toEqual([
      "balanced",
      "Protection Center ready",
    ]);
  });

  test("clicks naming nothing the last load listed do nothing", async () => {
    const member = vi.fn();
    const suite = await firewallPage({
      toggleSmartFirewallRule: member,
      allowSmartFirewallDestination: member,
      rollbackSmartFirewallPolicy: member,
    });
    const click = async (data: Record<string, string>) => {
      const button = document.createElement("button");
      Object.assign(button.dataset, data);
      suite.host.append(button);
      await suite.click("#suite-page-host > button:last-child");
    };
    await click({ suiteAction: "firewall-toggle-rule", id: "gone" });
    await click({ suiteAction: "firewall-allow-destination", id: "e2" });
    for (const version of ["0", "-1", "abc", ""]) await click({ suiteAction: "firewall-rollback", version });
    expect(member).not.toHaveBeenCalled();
  });

  test("the desktop preferences flip locally, are stored, and never reach the agent", async () => {
    const suite = await firewallPage();
    const names = Object.keys(suite.frame.suiteApi);
    await suite.click("[data-suite-action='firewall-toggle-auto-block']");
    await suite.click("[data-suite-action='firewall-toggle-notifications']");
    expect(suite.state.smartFirewallMessage).toBe(
      "Desktop firewall notifications disabled. Rampart firewall policy is unchanged.",
    );
    expect(suite.state.activity.slice(0, 2).map((entry) => entry.detail)).toEqual([
      "New-app firewall alerts are now disabled for this desktop.",
      "Unknown-app auto-block is now disabled for this desktop. Shared policy was not changed.",
    ]);
    expect(JSON.parse(window.localStorage.getItem(suiteStorageKey)!)).toMatchObject({
      smartFirewallAutoBlockUnknownApps: false,
      smartFirewallNotifyOnNewApp: false,
    });
    expect(Object.keys(suite.frame.suiteApi)).toEqual(names);
    expect(texts(suite.host, ".suite-muted-row")).toContain("Desktop notifications reduced");
  });

  test("a refresh from its button logs the version now in force", async () => {
    const suite = await firewallPage();
    await suite.click("[data-suite-action='firewall-sync-policy']");
    expect(suite.state.smartFirewallMessage).toBe("Smart Firewall refreshed for this Mac.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Smart Firewall refreshed",
      detail: "Policy version 3 is now the active desktop baseline.",
    });
  });
});

describe("Smart Firewall page", () => {
  test("before any version synced the pills wait for a baseline, even with a loaded policy", () => {
    const host = renderPage(
      smartFirewallPageHtml,
      pageState({ smartFirewallEnabled: true, smartFirewallCurrentVersion: 4 }),
    );
    expect(texts(host, ".suite-pill")).toEqual(["Firewall active", "Mode pending sync"]);
    expect(host.querySelector(".suite-search-pill")?.textContent).toBe("Baseline pending sync");
    expect(host.textContent).toContain("No firewall rules synced");
  });

  test("rules, blocked flows and versions with the buttons each one offers", () => {
    const state = firewallState();
    const host = renderPage(
      smartFirewallPageHtml,
      pageState({
        smartFirewallRules: state.rules,
        smartFirewallEvents: state.events,
        smartFirewallPolicyVersions: state.policyVersions,
        smartFirewallCurrentVersion: 3,
        smartFirewallLastSyncLabel: "Mar 1, 10:00 AM",
      }),
    );
    expect(host.querySelector(".suite-search-pill")?.textContent).toBe("Version 3 synced Mar 1, 10:00 AM");
    expect(texts(host, "[data-suite-action='firewall-flip-rule-action']")).toEqual(["Relax", "Tighten"]);
    expect(texts(host, "[data-suite-action='firewall-toggle-rule']")).toEqual(["Disable", "Enable"]);
    expect(texts(host, "[data-suite-action='firewall-allow-destination']")).toEqual(["Allow once"]);
    expect(host.textContent).toContain("Safari -> t.example:443");
    expect(texts(host, "strong").filter((text) => text!.startsWith("v"))).toEqual(["v3 (current)", "v2"]);
    expect(
      [...host.querySelectorAll<HTMLElement>("[data-suite-action='firewall-rollback']")].map((b) => b.dataset.version),
    ).toEqual(["2"]);
  });

  test("rows restored from storage in any shape still draw", async () => {
    const suite = await startSuite({
      stored: {
        page: "smart-firewall",
        smartFirewallRules: [7, null, { name: 5, enabled: "yes" }],
        smartFirewallEvents: ["x", { decision: "block" }],
        smartFirewallPolicyVersions: [[], { version: "3" }],
        idsIpsAlerts: [false, { title: ["t"] }],
        idsIpsPolicyVersions: ["v1"],
        idsIpsBlockSeverities: [1, "high"],
      },
    });
    suite.controller.open("smart-firewall");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Smart Firewall");
    expect(suite.host.querySelectorAll("[data-suite-action='firewall-toggle-rule']")).toHaveLength(1);
    suite.frame.navigateSuite("intrusion-prevention");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Intrusion Prevention");
    expect(suite.host.textContent).toContain("Threshold 16 • high");
  });
});

const idsIpsState = (overrides: Partial<IdsIpsState> = {}): IdsIpsState => ({
  enabled: true,
  mode: "prevent",
  createIncidents: true,
  threshold: 16,
  blockSeverities: ["high", "critical"],
  alerts: [
    { id: "a1", status: "open", severity: "high", title: "Port scan", detail: "42 ports", updatedAt: "now" },
    { id: "a2", status: "acknowledged", severity: "medium", title: "DNS tunnel", detail: "TXT", updatedAt: "now" },
    { id: "a3", status: "resolved", severity: "low", title: "Old TLS", detail: "1.0", updatedAt: "now" },
  ],
  recentEvents: [
    { id: "d1", destination: "c2.example", action: "alert", severity: "critical", protocol: "tcp", timestamp: "now" },
  ],
  blockedCount: 1,
  openAlertCount: 1,
  policyVersions: [
    { version: 2, createdAt: "today", summary: "Threshold 16 • high • hash aaaa", enabled: true, mode: "prevent" },
  ],
  lastSyncLabel: "Mar 1, 10:00 AM",
  currentVersion: 2,
  message: "Intrusion Prevention refreshed. 1 alert(s) need review.",
  ...overrides,
});

describe("Intrusion Prevention", () => {
  async function idsIpsPage(api: Record<string, unknown> = {}, loaded = idsIpsState()) {
    const suite = await startSuite({ api: { loadIdsIpsState: async () => loaded, ...api } });
    suite.controller.open("intrusion-prevention");
    await vi.waitFor(() => expect(suite.state.idsIpsSyncing).toBe(false));
    return suite;
  }

  test("alerts offer Acknowledge only while open and Resolve until resolved; statuses go out as clicked", async () => {
    const calls: unknown[][] = [];
    const suite = await idsIpsPage({
      updateIdsIpsAlertStatus: async (...args: unknown[]) => (calls.push(args), idsIpsState()),
    });
    const buttons = [...suite.host.querySelectorAll<HTMLElement>("[data-suite-action='idsips-alert-status']")];
    expect(buttons.map((button) => [button.dataset.id, button.dataset.status])).toEqual([
      ["a1", "acknowledged"],
      ["a1", "resolved"],
      ["a2", "resolved"],
    ]);
    await suite.click("[data-id='a2'][data-status='resolved']");
    expect(calls).toEqual([["a2", "resolved"]]);
    expect(suite.state.idsIpsMessage).toBe("Resolved IDS/IPS alert DNS tunnel.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Intrusion Prevention alert resolved",
      detail: "DNS tunnel is now resolved.",
      tone: "success",
      ctaPage: "intrusion-prevention",
    });
  });

  test("the mode switch names the mode to come and a failure keeps the state", async () => {
    const suite = await idsIpsPage({ cycleIdsIpsMode: async () => Promise.reject("version_conflict") });
    expect(texts(suite.host, "[data-suite-action='idsips-cycle-mode']")).toEqual(["Switch to Detect"]);
    await suite.click("[data-suite-action='idsips-cycle-mode']");
    expect(suite.state.idsIpsMessage).toBe(
      "Intrusion Prevention could not save that update. Check your connection and try again.",
    );
    expect(suite.state.idsIpsMode).toBe("prevent");
  });

  test("with only the current version, it is Active and there is no earlier snapshot to restore", () => {
    const state = idsIpsState();
    const host = renderPage(
      intrusionPreventionPageHtml,
      pageState({
        idsIpsPolicyVersions: state.policyVersions,
        idsIpsCurrentVersion: 2,
        idsIpsRecentEvents: state.recentEvents,
      }),
    );
    expect(host.textContent).toContain("v2 (current)");
    expect(host.querySelector("[data-suite-action='idsips-rollback']")).toBeNull();
    expect(host.textContent).toContain("No prior IDS/IPS policy snapshot is available yet.");
    expect(host.textContent).toContain("TCP • now");
    expect(host.querySelector(".suite-badge.warn")?.textContent).toBe("alert");
  });

  test("agent texts on both pages are shown, never run", () => {
    const state = pageState({
      smartFirewallRules: [
        { id: hostile, name: hostile, action: hostile, direction: hostile, scope: hostile, hits: 1, enabled: true },
      ],
      smartFirewallEvents: [
        {
          id: hostile,
          app: hostile,
          destination: hostile,
          port: 1,
          decision: "block",
          reason: hostile,
          timestamp: hostile,
        },
      ],
      smartFirewallPolicyVersions: [{ version: 1, createdAt: hostile, summary: hostile, enabled: true, mode: hostile }],
      smartFirewallLastSyncLabel: hostile,
      smartFirewallMessage: hostile,
      idsIpsAlerts: [
        { id: hostile, status: "open", severity: hostile, title: hostile, detail: hostile, updatedAt: hostile },
      ],
      idsIpsRecentEvents: [
        {
          id: hostile,
          destination: hostile,
          action: hostile,
          severity: hostile,
          protocol: hostile,
          timestamp: hostile,
        },
      ],
      idsIpsPolicyVersions: [{ version: 1, createdAt: hostile, summary: hostile, enabled: true, mode: hostile }],
      idsIpsBlockSeverities: [hostile],
      idsIpsMessage: hostile,
    });
    for (const renderer of [smartFirewallPageHtml, intrusionPreventionPageHtml]) {
      const host = renderPage(renderer, state);
      expect(injectedNodes(host)).toEqual([]);
      expect(host.textContent).toContain(hostile);
    }
  });
});
