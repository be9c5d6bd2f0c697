import { afterEach, describe, expect, test, vi } from "vitest";
import type {
  RemediationQueueItem,
  VulnerabilityFinding,
  VulnerabilityState,
  WifiNetwork,
  WifiSecurityState,
} from "../../../ui/src/contracts/suite/wifi";
import { vulnerabilityPageHtml } from "../../../ui/src/suite/wifi/vulnerability-page";
import { wifiSecurityPageHtml } from "../../../ui/src/suite/wifi/wifi-security-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const network = (ssid: string, overrides: Partial<WifiNetwork> = {}): WifiNetwork => ({
  ssid,
  trust_state: "untrusted",
  security_type: "wpa2",
  times_seen: 3,
  last_risk_level: "low",
  last_risk_score: 10,
  last_recommended_action: "allow",
  last_seen_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

const wifiState = (overrides: Partial<WifiSecurityState> = {}): WifiSecurityState => ({
  controlPlane: { defaults: { minimum_security: "wpa3" }, limits: { max_trusted_networks: 25 } },
  policy: { version: 4, policy: { enabled: true, vpn_required_on_untrusted: true, auto_protect_enabled: true } },
  posture: { summary: {} },
  networks: [],
  ...overrides,
});

async function wifiPage(loaded: WifiSecurityState, api: Record<string, unknown> = {}) {
  const suite = await startSuite({ api: { loadWifiSecurityState: async () => loaded, ...api } });
  suite.controller.open("wifi-security");
  await vi.waitFor(() => expect(suite.state.wifiSecurityLoading).toBe(false));
  return suite;
}

const groupNames = (host: HTMLElement, title: string) =>
  texts(
    [...host.querySelectorAll(".suite-card-list")].find((card) => card.querySelector("h3")?.textContent === title)!,
    ".suite-row-text > strong",
  );

describe("Wi-Fi Security", () => {
  test.each([
    ["no policy", { policy: null }, "Wi-Fi Security policy is paused for this account."],
    [
      "a paused policy",
      { policy: { policy: { enabled: false } } },
      "Wi-Fi Security policy is paused for this account.",
    ],
    [
      "a latest assessment",
      { posture: { latest_assessment: { ssid: "Airport", risk_level: "high" } } },
      "High risk on Airport.",
    ],
    [
      "an assessment without a name",
      { posture: { latest_assessment: { risk_level: "odd" } } },
      "Unknown risk on the latest network.",
    ],
    [
      "known networks",
      { networks: [network("Home"), network("Cafe")] },
      "2 known network(s) are synced for roaming protection.",
    ],
    ["nothing yet", {}, "Wi-Fi Security is ready to assess new networks on this account."],
  ])("status line with %s", async (_case, overrides, message) => {
    const suite = await wifiPage(wifiState(overrides as Partial<WifiSecurityState>));
    expect(suite.state.wifiSecurityMessage).toBe(message);
  });

  test("networks fall into flagged, trusted and recent groups in their own orders", () => {
    const host = renderPage(
      wifiSecurityPageHtml,
      pageState({
        wifiSecurityNetworks: [
          network("Cafe", { last_seen_at: "2026-03-01T12:00:00Z" }),
          network("Hotel", { last_risk_level: "critical", last_risk_score: 93 }),
          network("Office", { trust_state: "trusted", last_recommended_action: "avoid_network", last_risk_score: 40 }),
          network("Home", { trust_state: "trusted", last_seen_at: "2026-03-01T11:00:00Z" }),
          network("Library", { last_seen_at: "not a time" }),
          network("Airport", { last_risk_level: "high", last_risk_score: 82, last_seen_at: "2026-03-01T13:00:00Z" }),
        ],
      }),
    );
    expect(groupNames(host, "Flagged networks")).toEqual(["Hotel", "Airport", "Office"]);
    expect(groupNames(host, "Trusted networks")).toEqual(["Home", "Office"]);
    expect(groupNames(host, "Recent networks")).toEqual(["Cafe", "Library"]);
    // Without posture counts the card counts the groups.
    expect(host.textContent).toContain("6 known · 2 trusted · 3 risky");
  });

  test("a network without a name offers no trust change; the current trust is not offered again", () => {
    const host = renderPage(
      wifiSecurityPageHtml,
      pageState({
        wifiSecurityLoading: true,
        wifiSecurityNetworks: [network("  "), network(" Home ", { trust_state: "trusted" })],
      }),
    );
    const buttons = [...host.querySelectorAll<HTMLButtonElement>("[data-suite-action='wifi-set-trust']")].map(
      (button) => [button.dataset.ssid, button.dataset.trust, button.disabled],
    );
    expect(buttons).toEqual([
      ["Home", "trusted", true],
      ["Home", "guest", false],
      ["Home", "untrusted", false],
      ["Unknown network", "trusted", true],
      ["Unknown network", "guest", true],
      ["Unknown network", "untrusted", true],
    ]);
    // While loading, and without a policy, every policy control waits.
    expect(
      [
        ...host.querySelectorAll<HTMLButtonElement>(
          "[data-suite-action^='wifi-toggle'], [data-suite-action='wifi-cycle-minimum']",
        ),
      ].every((button) => button.disabled),
    ).toBe(true);
  });

  test("the minimum shown comes from the policy, else the posture, else the agent's default", () => {
    const minimumPill = (state: Parameters<typeof pageState>[0]) =>
      texts(renderPage(wifiSecurityPageHtml, pageState(state)), ".suite-pill")[1];
    expect(minimumPill({ wifiSecurityPolicy: { policy: { minimum_security: "wpa3" } } })).toBe("Minimum WPA3");
    expect(minimumPill({ wifiSecurityPosture: { summary: { minimum_security: "wpa3" } } })).toBe("Minimum WPA3");
    expect(minimumPill({ wifiSecurityControlPlane: { defaults: { minimum_security: "wpa3" } } })).toBe("Minimum WPA3");
    expect(minimumPill({})).toBe("Minimum WPA2");
  });

  test("a trust change names the network and the trust; only the three states are accepted", async () => {
    const calls: unknown[][] = [];
    const suite = await wifiPage(wifiState({ networks: [network("Cafe")] }), {
      setWifiSecurityTrustState: async (...args: unknown[]) => (calls.push(args), wifiState()),
    });
    await suite.click("[data-ssid='Cafe'][data-trust='guest']");
    expect(calls).toEqual([["Cafe", "guest"]]);
    expect(suite.state.wifiSecurityMessage).toBe("Cafe marked as Guest.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Wi-Fi network trust updated",
      detail: "Cafe is now treated as guest by Wi-Fi Security.",
      tone: "info",
      ctaPage: "wifi-security",
    });
    const button = document.createElement("button");
    Object.assign(button.dataset, { suiteAction: "wifi-set-trust", ssid: "Cafe", trust: "blocked" });
    suite.host.append(button);
    await suite.click("#suite-page-host > button:last-child");
    expect(calls).toHaveLength(1);
  });

  test.each([
    [
      "wifi-toggle-auto-protect",
      "Auto Protect disabled for Wi-Fi Security.",
      "Automatic Wi-Fi hardening was disabled for new networks.",
      "info",
    ],
    [
      "wifi-toggle-vpn-captive",
      "Captive-portal VPN requirement enabled.",
      "Captive portals now require VPN protection by default.",
      "success",
    ],
    ["wifi-cycle-minimum", "Minimum network security set to WPA3.", "New policy minimum is WPA3.", "info"],
    [
      "wifi-toggle-enabled",
      "Wi-Fi Security protection paused.",
      "Network hardening was paused for this account.",
      "info",
    ],
  ])("%s says what changed, from the setting before the click", async (action, message, detail, tone) => {
    const suite = await wifiPage(wifiState(), {
      toggleWifiSecurityAutoProtect: async () => wifiState(),
      toggleWifiSecurityVpnOnCaptivePortal: async () => wifiState(),
      cycleWifiSecurityMinimumSecurity: async () => wifiState(),
      setWifiSecurityEnabled: async () => wifiState(),
    });
    await suite.click(`[data-suite-action='${action}']`);
    expect(suite.state.wifiSecurityMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({ detail, tone });
  });

  test("a failed change says so and logs nothing", async () => {
    const suite = await wifiPage(wifiState(), {
      setWifiSecurityEnabled: async () => Promise.reject("version_conflict"),
    });
    await suite.click("[data-suite-action='wifi-toggle-enabled']");
    expect(suite.state.wifiSecurityMessage).toBe(
      "Wi-Fi Security could not save that update. Check your connection and try again.",
    );
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

const finding = (id: string, overrides: Partial<VulnerabilityFinding> = {}): VulnerabilityFinding => ({
  id,
  title: `Finding ${id}`,
  severity: "high",
  status: "open",
  remediation_priority: "p2",
  sla_breached: false,
  cve: "",
  description: "",
  asset: { hostname: "mini", ip: "", id: "asset-1" },
  patch_available: true,
  exploit_known: false,
  internet_exposed: false,
  first_seen_at: "",
  last_seen_at: "",
  references: [],
  ...overrides,
});

const queueItem = (id: string): RemediationQueueItem => ({
  id,
  title: `Queue ${id}`,
  remediation_priority: "p1",
  severity: "critical",
  priority_score: 90,
  asset: { hostname: "", ip: "", id: "asset-9" },
  due_at: "",
  sla_breached: true,
});

describe("Vulnerability Management", () => {
  async function vulnerabilityPage(loaded: VulnerabilityState, api: Record<string, unknown> = {}) {
    const suite = await startSuite({
      api: {
        loadVulnerabilityManagementState: async () => loaded,
        loadVulnerabilityHistory: async (id: string) => ({ finding_id: id, history: [] }),
        ...api,
      },
    });
    suite.controller.open("vulnerability-management");
    await vi.waitFor(() => expect(suite.state.vulnerabilityLoading).toBe(false));
    return suite;
  }

  const backlog = (summary: Record<string, number> | null, overrides: Partial<VulnerabilityState> = {}) => ({
    summary: summary && { summary },
    findings: [],
    queue: [queueItem("q-1"), queueItem("q-2")],
    history: null,
    ...overrides,
  });

  test.each([
    ["no summary", null, "Vulnerability Management will finish loading after Desktop Protection reconnects."],
    [
      "overdue findings",
      { overdue: 2, critical_open: 1, open: 3 },
      "Vulnerability backlog has 2 overdue finding(s) and 1 critical still open.",
    ],
    [
      "active findings",
      { open: 1, in_progress: 2, reopened: 1 },
      "Monitoring 4 active finding(s) across 2 queued remediation item(s).",
    ],
    ["a clear backlog", { overdue: 0 }, "No open vulnerability findings are waiting on this account."],
  ])("status line with %s", async (_case, summary, message) => {
    const suite = await vulnerabilityPage(backlog(summary));
    expect(suite.state.vulnerabilityMessage).toBe(message);
  });

  test.each([
    ["without a summary member", {}],
    ["with a summary that is not a record", { summary: [] }],
  ])("a posture reply %s is a backlog not yet synced, not a clear one", async (_case, summary) => {
    const suite = await vulnerabilityPage(backlog(null, { summary }));
    expect(suite.state.vulnerabilityMessage).toBe(
      "Vulnerability Management will finish loading after Desktop Protection reconnects.",
    );
    expect(texts(suite.host, ".suite-pill")).toEqual(["Backlog pending sync", "No overdue data"]);
    expect(suite.host.textContent).toContain("Refresh to load hardening posture for this account.");
  });

  test("a clear backlog shows 0 active findings as off and nothing selected", async () => {
    const suite = await vulnerabilityPage(backlog({ overdue: 0 }, { queue: [] }));
    expect(texts(suite.host, ".suite-pill")).toEqual(["0 active finding(s)", "0 overdue"]);
    expect(suite.host.querySelector(".suite-pill")?.className).toBe("suite-pill off");
    expect(suite.host.textContent).toContain("No finding selected");
    expect(suite.state.vulnerabilitySelectedFindingId).toBeNull();
  });

  test("the selection survives refreshes while listed; histories are fetched once per finding", async () => {
    const loaded = backlog(
      { open: 2 },
      {
        findings: [finding("f-1"), finding("f-2", { remediation_priority: "" })],
        history: {
          finding_id: "f-1",
          history: [{ previous_status: "open", next_status: "in_progress", created_at: "" }],
        },
      },
    );
    const requested: string[] = [];
    const suite = await vulnerabilityPage(loaded, {
      loadVulnerabilityHistory: async (id: string) => (requested.push(id), { finding_id: id, history: [] }),
    });
    await vi.waitFor(() => expect(suite.state.vulnerabilityHistoryLoading).toBe(false));
    expect([suite.state.vulnerabilitySelectedFindingId, requested]).toEqual(["f-1", []]);
    expect(suite.host.textContent).toContain("Open -> Active");
    // A queue item that is not a loaded finding changes nothing.
    await suite.click("[data-suite-action='vulnerability-select-finding'][data-id='q-1']");
    expect(suite.state.vulnerabilitySelectedFindingId).toBe("f-1");
    await suite.click("[data-suite-action='vulnerability-select-finding'][data-id='f-2']");
    expect([suite.state.vulnerabilitySelectedFindingId, requested]).toEqual(["f-2", ["f-2"]]);
    expect(texts(suite.host, ".suite-badge")).toContain("P3");
    await suite.click("[data-suite-action='vulnerability-select-finding'][data-id='f-2']");
    await suite.click("[data-suite-action='vulnerability-refresh']");
    expect([suite.state.vulnerabilitySelectedFindingId, requested]).toEqual(["f-2", ["f-2"]]);
    expect(suite.state.activity[0]!.title).toBe("Vulnerability backlog refreshed");
    loaded.findings = [finding("f-3")];
    await suite.click("[data-suite-action='vulnerability-refresh']");
    await vi.waitFor(() => expect(requested).toEqual(["f-2", "f-3"]));
    expect(suite.state.vulnerabilitySelectedFindingId).toBe("f-3");
  });

  test("while a history loads the card says so; a failed one leaves the empty card and the message", async () => {
    let fail: (reason: unknown) => void = () => {};
    const suite = await vulnerabilityPage(backlog({ open: 1 }, { findings: [finding("f-1")] }), {
      loadVulnerabilityHistory: () => new Promise((_resolve, reject) => (fail = reject)),
    });
    expect(suite.host.textContent).toContain("Fetching status transitions for the selected finding.");
    const message = suite.state.vulnerabilityMessage;
    fail("local-agent unavailable");
    await vi.waitFor(() => expect(suite.state.vulnerabilityHistoryLoading).toBe(false));
    expect(suite.host.textContent).toContain("No lifecycle history");
    expect(suite.state.vulnerabilityMessage).toBe(message);
  });

  test("agent texts on both pages are shown, never run", () => {
    const loud = finding(hostile, { title: hostile, cve: hostile, description: hostile, references: [hostile] });
    const state = pageState({
      wifiSecurityPolicy: { policy: { enabled: true, minimum_security: hostile } },
      wifiSecurityPosture: { latest_assessment: { ssid: hostile, reasons: [hostile], security_type: hostile } },
      wifiSecurityNetworks: [network(hostile, { security_type: hostile })],
      wifiSecurityMessage: hostile,
      vulnerabilitySummary: { summary: { open: 1 } },
      vulnerabilityFindings: [loud],
      vulnerabilityQueue: [{ ...queueItem(hostile), title: hostile }],
      vulnerabilityHistory: {
        [hostile]: { finding_id: hostile, history: [{ reason: hostile, patch_version: hostile }] },
      },
      vulnerabilityMessage: hostile,
    });
    for (const renderer of [wifiSecurityPageHtml, vulnerabilityPageHtml]) {
      const host = renderPage(renderer, state);
      expect(injectedNodes(host)).toEqual([]);
      expect(host.textContent).toContain(hostile);
    }
  });
});
