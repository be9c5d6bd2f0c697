import { afterEach, describe, expect, test, vi } from "vitest";
import { defaultAccountProfile } from "../../../ui/src/suite/constants";
import { homePageHtml } from "../../../ui/src/suite/general/home";
import { securityHistoryPageHtml, securityHubPageHtml } from "../../../ui/src/suite/general/security";
import { settingsPageHtml } from "../../../ui/src/suite/general/settings";
import { communityPageHtml, helpCenterPageHtml } from "../../../ui/src/suite/general/support";
import { scamReimbursementPageHtml, scamSupportPageHtml } from "../../../ui/src/suite/general/toggle-workflow";
import { emptyCleanupSummary, initialToggles, type ActivityEntry, type SuiteState } from "../../../ui/src/suite/state";
import { $, connectedStatus, idleStatus, loadDashboard, press, signedIn } from "./dashboard-harness";
import { settle, type Reply } from "./support/page";
import { expertState, pageState, pageView, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners, startSuite, type StartOptions } from "./suite-harness";

afterEach(() => removeSuiteListeners());

describe("basic Home connects the VPN for the user, within limits", () => {
  // Counts the clicks the main page's connect button receives while the suite runs.
  async function basicHome(options: StartOptions & { gateShown?: boolean; connected?: { value: boolean } } = {}) {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const connected = options.connected ?? { value: false };
    const suite = await startSuite({
      // Home's modules load nothing here; a failed load would make Home confirm nothing.
      before: ({ refreshes }) => {
        for (const name of Object.keys(refreshes) as (keyof typeof refreshes)[]) refreshes[name] = async () => {};
      },
      ...options,
      api: { getVpnConnected: () => connected.value, ...options.api },
    });
    document.getElementById("auth-gate")!.hidden = !options.gateShown;
    let clicks = 0;
    document.getElementById("connect-btn")!.addEventListener("click", () => (clicks += 1));
    return { suite, connected, clicks: () => clicks };
  }

  test("one click 150 ms after the first render of an opening, however often it renders", async () => {
    const { suite, clicks } = await basicHome();
    suite.controller.open("home");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Warderlyn Active");
    expect(suite.host.querySelectorAll("button")).toHaveLength(0);
    vi.advanceTimersByTime(149);
    expect(clicks()).toBe(0);
    suite.controller.refresh();
    suite.controller.refresh();
    vi.advanceTimersByTime(500);
    expect(clicks()).toBe(1);
  });

  test.each([
    ["the sign-in gate is shown", { gateShown: true }],
    ["the VPN is already up", { connected: { value: true } }],
    ["Home is in its expert form", { stored: { toggles: { expert_mode: true } } }],
  ])("no click while %s", async (_case, options) => {
    const { suite, clicks } = await basicHome(options);
    suite.controller.open("home");
    vi.advanceTimersByTime(1000);
    expect(clicks()).toBe(0);
  });

  test("a connect that never came up is not retried at the next opening", async () => {
    const { suite, clicks } = await basicHome();
    suite.controller.open("home");
    vi.advanceTimersByTime(200);
    suite.controller.close();
    suite.controller.open("home");
    vi.advanceTimersByTime(1000);
    expect(clicks()).toBe(1);
  });

  test("after the user disconnected, no opening connects again", async () => {
    const { suite, clicks, connected } = await basicHome();
    connected.value = true;
    suite.controller.open("home");
    vi.advanceTimersByTime(200);
    suite.controller.close();
    connected.value = false;
    document.getElementById("disconnect-btn")!.click();
    suite.controller.open("home");
    vi.advanceTimersByTime(1000);
    expect(clicks()).toBe(0);
  });

  test("a route that dropped after being up is not reconnected behind the user either", async () => {
    const { suite, clicks, connected } = await basicHome();
    connected.value = true;
    suite.controller.open("home");
    connected.value = false;
    suite.controller.refresh();
    suite.controller.close();
    suite.controller.open("home");
    vi.advanceTimersByTime(1000);
    expect(clicks()).toBe(0);
  });

  test("leaving Home before the delay cancels the click", async () => {
    const { suite, clicks } = await basicHome();
    suite.controller.open("home");
    suite.frame.navigateSuite("settings");
    vi.advanceTimersByTime(1000);
    expect(clicks()).toBe(0);
  });
});

describe("basic Home over the real route deck: a connect or disconnect counts whatever asked for it", () => {
  async function homeOverDeck(replies: Record<string, Reply>) {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const page = await loadDashboard(replies, { preferences: signedIn, wire: true });
    // An address an earlier test left would open the suite at once.
    window.history.replaceState(null, "", "/");
    const { buildSuiteApi } = await import("../../../ui/src/frame/suite-api");
    const { handleTrayAction } = await import("../../../ui/src/frame/tray-actions");
    const suite = await import("../../../ui/src/suite/index");
    const controller = suite.initUmbravelleSuite(buildSuiteApi());
    page.state.frameState.suiteController = controller;
    $("auth-gate").hidden = true;
    const sent = (cmd: string) => page.bridge.names().filter((name) => name === cmd).length;
    /** Waits until the route deck has finished what it was asked, having sent `cmd` `times` times. */
    const routeSettled = (cmd: string, times: number) =>
      vi.waitFor(() => expect([sent(cmd), page.state.routeState.routingInProgress]).toEqual([times, false]));
    return { page, controller, handleTrayAction, sent, routeSettled };
  }
  type Deck = Awaited<ReturnType<typeof homeOverDeck>>;
  const otherRegionAction = () => document.querySelector<HTMLElement>(".country-row:not(.active) .row-action")!;

  test.each<[string, (deck: Deck) => void]>([
    ["the connect button", () => $("connect-btn").click()],
    ["Space", ({ page }) => page.hooks.dispatchDashboardKey(press(" "))],
    [
      "a region row",
      ({ page }) => {
        page.regions.renderRegionList();
        otherRegionAction().click();
      },
    ],
    ["the menu bar", ({ handleTrayAction }) => handleTrayAction("connect")],
    ["the widget's toggle", () => $("widget-toggle-btn").click()],
  ])("a failed connect from %s is not tried again by the next opening", async (_path, connect) => {
    const deck = await homeOverDeck({ agent_connect: new Error("handshake refused") });
    connect(deck);
    await deck.routeSettled("agent_connect", 1);
    deck.controller.open("home");
    await vi.advanceTimersByTimeAsync(1000);
    expect(deck.sent("agent_connect")).toBe(1);
  });

  test.each<[string, (deck: Deck) => void]>([
    ["the disconnect button", () => $("disconnect-btn").click()],
    ["Space", ({ page }) => page.hooks.dispatchDashboardKey(press(" "))],
    ["the menu bar", ({ handleTrayAction }) => handleTrayAction("disconnect")],
    ["the menu bar's pause", ({ handleTrayAction }) => handleTrayAction("pause-route")],
  ])("after a disconnect from %s, with the suite closed meanwhile, no opening connects", async (_path, disconnect) => {
    let status: Record<string, unknown> = connectedStatus;
    const deck = await homeOverDeck({
      agent_status: () => status,
      agent_disconnect: () => void (status = idleStatus),
    });
    await deck.page.connection.refreshAgentStatus();
    disconnect(deck);
    await deck.routeSettled("agent_disconnect", 1);
    expect(deck.page.state.isConnected()).toBe(false);
    deck.controller.open("home");
    await vi.advanceTimersByTimeAsync(1000);
    expect(deck.sent("agent_connect")).toBe(0);
  });

  test("a connect from Space while the click waits is the opening's only attempt", async () => {
    const deck = await homeOverDeck({ agent_connect: new Error("handshake refused") });
    deck.controller.open("home");
    deck.page.hooks.dispatchDashboardKey(press(" "));
    await deck.routeSettled("agent_connect", 1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(deck.sent("agent_connect")).toBe(1);
  });

  test("an idle route with nothing asked for yet is still connected once", async () => {
    const deck = await homeOverDeck({ agent_connect: null });
    deck.controller.open("home");
    await vi.advanceTimersByTimeAsync(1000);
    await deck.routeSettled("agent_connect", 1);
  });
});

describe("expert Home", () => {
  test("idle route, account seats, region, the three summaries and the assistant and ML sections", () => {
    const host = renderPage(
      homePageHtml,
      expertState(),
      pageView({ account: { ...defaultAccountProfile, seatsLabel: "3 protected Macs" } }),
    );
    expect(host.querySelector(".suite-hero-icon")?.textContent).toBe("CTL");
    expect(host.querySelector(".suite-pill")?.className).toBe("suite-pill off");
    expect(host.querySelector(".suite-pill")?.textContent).toBe("VPN route idle");
    expect(texts(host, ".suite-device-row span")).toEqual(["3 protected Macs", "Region: Netherlands"]);
    expect(texts(host, ".suite-three-col .suite-card p")).toEqual([
      "0 of 4 scam defenses active.",
      "Refresh status to confirm protection definitions and desktop update readiness.",
      "0 B ready to reclaim.",
    ]);
    expect(texts(host, ".suite-three-col .suite-muted-row")).toEqual([
      "Last review: No image or link checks submitted yet.",
      "Checked Awaiting first check \u2022 vunknown",
      "Weekly on Fridays at 10:32 AM",
    ]);
    expect(texts(host, ".suite-main-panel > .suite-card h3")).toEqual(["Assistant lane", "ML Inbox"]);
    expect(host.textContent).toContain("No ML verdicts queued");
  });

  test("connected route, loading modules and scored verdicts", () => {
    const state = expertState({
      safeCallEnabled: true,
      cleanupScheduleIndex: 2,
      safeWebPolicy: {},
      safeEmailEnabled: true,
      threatIntelLoading: true,
      cleanupRecommendationSummary: { ...emptyCleanupSummary(), projectedReclaimedBytes: 1536 },
      mlInbox: [
        { final_score: 95, external_model_score: 80 },
        { final_score: 90 },
        { final_score: 89, external_model_score: null },
        "bad" as never,
      ],
    });
    const view = pageView({ connected: true });
    const host = renderPage(homePageHtml, state, view);
    expect([host.querySelector(".suite-hero-icon")?.textContent, host.querySelector(".suite-pill")?.className]).toEqual(
      ["VPN", "suite-pill on"],
    );
    expect(texts(host, ".suite-three-col .suite-muted-row")).toEqual([
      "Last review: No image or link checks submitted yet.",
      "Checking desktop update readiness...",
      "Monthly on the 1st at 8:15 AM",
    ]);
    expect(host.querySelector(".suite-three-col .suite-muted-row")?.className).toBe("suite-muted-row ok");
    expect(texts(host, ".suite-three-col .suite-card p")[0]).toBe("3 of 4 scam defenses active.");
    expect(texts(host, ".suite-three-col .suite-card p")[2]).toBe("1.5 KB ready to reclaim.");
    expect(host.textContent).toContain("2 critical \u2022 3 fallback");
    const refresh = renderPage(homePageHtml, { ...state, mlInboxLoading: true }, view).querySelector<HTMLButtonElement>(
      "[data-suite-action='ml-refresh']",
    )!;
    expect([refresh.textContent, refresh.disabled]).toEqual(["Refreshing...", true]);
  });

  test("the families' lane, verdict cards, feed health and SMS answer replace Home's fallbacks", () => {
    const seen: unknown[] = [];
    const state = expertState({ mlInbox: [{ final_score: 10 }], threatIntelFeed: { feed: {} } });
    const host = renderPage(
      homePageHtml,
      state,
      pageView({
        operations: {
          assistantLanePanelHtml: (given) => (seen.push(given === state), `<article id="lane"></article>`),
          mlVerdictCardsHtml: (_state, verdicts, options) => `<p id="cards">${verdicts.length} ${options.limit}</p>`,
          feedHealth: (feed) => ({
            label: "Healthy",
            detail: "",
            tone: feed === state.threatIntelFeed ? "ok" : "warn",
          }),
          isSafeSmsEnabled: () => true,
          scamBlockCount: () => 2,
          pendingAssistantApprovals: () => [{}],
        },
      }),
    );
    expect([host.querySelector("#lane") !== null, host.querySelector("#cards")?.textContent, seen]).toEqual([
      true,
      "1 3",
      [true],
    ]);
    expect(host.querySelectorAll(".suite-three-col .suite-muted-row")[1]!.className).toBe("suite-muted-row ok");
    expect(texts(host, ".suite-three-col .suite-card p")[0]).toBe("1 of 4 scam defenses active.");
    const tones = [...host.querySelectorAll(".suite-side-card")].map((card) => card.className);
    expect(tones.slice(0, 3)).toEqual(["suite-side-card alert", "suite-side-card", "suite-side-card alert"]);
  });

  test.each([
    [
      "fresh state",
      {},
      {
        "Assistant lane": "ok",
        Scans: "",
        "Scam Protection": "",
        "Cloud Backup": "",
        "Data Loss Prevention": "",
        "Browser Extensions": "alert",
      },
    ],
    [
      "unread notice, defences, backup, enforced DLP, all extensions",
      {
        assistantNotifications: [{ status: "seen" }, { status: "unread" }],
        safeWebPolicy: {},
        safeCallEnabled: true,
        safeEmailEnabled: true,
        backupEnabled: true,
        dlpPolicy: { policy: { mode: "enforce" } },
        dlpIncidents: [
          { status: "resolved", severity: "critical" },
          { status: "open", severity: "low" },
        ],
        browserExtensions: { safari: true, chrome: true, firefox: true },
      },
      {
        "Assistant lane": "warn",
        Scans: "",
        "Scam Protection": "ok",
        "Cloud Backup": "ok",
        "Data Loss Prevention": "ok",
        "Browser Extensions": "ok",
      },
    ],
    [
      "an active high DLP incident",
      { dlpPolicy: { policy: { mode: "enforce" } }, dlpIncidents: [{ status: "acknowledged", severity: "high" }] },
      {
        "Assistant lane": "ok",
        Scans: "",
        "Scam Protection": "",
        "Cloud Backup": "",
        "Data Loss Prevention": "alert",
        "Browser Extensions": "alert",
      },
    ],
  ])("control panel tones: %s", (_case, state, tones) => {
    const host = renderPage(homePageHtml, expertState(state as Partial<SuiteState>));
    const cards = [...host.querySelectorAll(".suite-side-card")].map((card) => [
      card.querySelector("h4")?.textContent,
      card.className.replace("suite-side-card", "").trim(),
    ]);
    expect(Object.fromEntries(cards)).toEqual(tones);
  });

  test("control panel texts follow the loading flags and the backup state", () => {
    const host = renderPage(
      homePageHtml,
      expertState({
        backupEnabled: true,
        backupLastRunLabel: "Mar 2, 8:00 AM",
        assistantLoading: true,
        antivirusSyncing: true,
        scamProtectionLoading: true,
        dlpLoading: true,
      }),
    );
    const rows = [...host.querySelectorAll(".suite-side-card")].map((card) => [
      card.querySelector("p")?.textContent,
      card.querySelector("button")?.textContent,
      (card.querySelector("button") as HTMLElement).dataset.page,
    ]);
    expect(rows).toEqual([
      ["Syncing specialist runs", "Review lane", "home"],
      ["Refreshing scan history", "Run scan", "security-scans"],
      ["Refreshing scam protection state", "Review", "scam-protection"],
      ["Last recovery point Mar 2, 8:00 AM", "Open", "cloud-backup"],
      ["Refreshing transfer controls", "Review", "data-loss-prevention"],
      ["1 of 3 browser protections installed", "Manage", "browser-extensions"],
    ]);
  });

  test("the inbox rail: entries with their buttons, a logged-only entry, and the empty state", () => {
    const logged: ActivityEntry = {
      id: "a-1",
      title: "Logged only",
      detail: "No page.",
      tone: "success",
      timestamp: "now",
    };
    const state = expertState({ homePanelTab: "inbox" });
    const host = renderPage(homePageHtml, { ...state, inbox: [logged, ...state.inbox] });
    expect(texts(host, ".suite-side-card h4")).toEqual([
      "Logged only",
      "Browser extension rollout incomplete",
      "LiveUpdate ready",
      "Cloud backup not configured",
    ]);
    const first = host.querySelector(".suite-side-card")!;
    expect([first.className, first.querySelector(".suite-muted:not(p)")?.textContent]).toEqual([
      "suite-side-card success",
      "Logged",
    ]);
    expect(texts(host, ".suite-side-card:nth-child(2) button")).toEqual(["Finish setup", "Dismiss"]);
    expect(host.querySelector(".suite-segmented .active")?.textContent).toBe("Inbox");
    const empty = renderPage(homePageHtml, { ...state, inbox: [] });
    expect(empty.querySelector(".suite-right-rail .suite-empty-state h4")?.textContent).toBe("All caught up");
  });

  test("dismissing every inbox entry empties the rail but keeps the history; the tab buttons switch it", async () => {
    const suite = await startSuite({ stored: { toggles: { expert_mode: true }, homePanelTab: "inbox" } });
    suite.frame.logActivity("Logged only", "No page.", "success");
    suite.controller.open("home");
    for (let left = 4; left > 0; left--) await suite.click("[data-suite-action='dismiss-inbox-item']");
    expect(suite.host.querySelector(".suite-right-rail .suite-empty-state h4")?.textContent).toBe("All caught up");
    expect(suite.state.activity[0]!.title).toBe("Logged only");
    await suite.click("[data-suite-action='home-panel'][data-tab='control']");
    expect(suite.host.querySelector(".suite-segmented .active")?.textContent).toBe("Control Panel");
  });
});

describe("the view the pages are drawn with", () => {
  test("comes from the main page's members as they answer at each render", async () => {
    const route = { connected: false, region: "Netherlands" };
    const suite = await startSuite({
      stored: { toggles: { expert_mode: true } },
      api: {
        getVpnConnected: () => route.connected,
        getSelectedRegion: () => route.region,
        getAppVersion: () => " 2.4.1 ",
        getAccountProfile: () => ({ seatsLabel: "3 protected Macs" }),
      },
    });
    suite.controller.open("home");
    expect(texts(suite.host, ".suite-device-row span")).toEqual(["3 protected Macs", "Region: Netherlands"]);
    Object.assign(route, { connected: true, region: "Japan" });
    suite.controller.refresh();
    expect(suite.host.querySelector(".suite-pill")?.textContent).toBe("VPN route active");
    expect(texts(suite.host, ".suite-device-row span")[1]).toBe("Region: Japan");
    const view = suite.frame.currentSuiteView();
    expect([view.appVersion, view.operations]).toEqual(["2.4.1", suite.registry.operations]);
  });
});

describe("Security hub and History", () => {
  test("cards, the antivirus line fallback, the unbuilt incident panel and the link grid", () => {
    const state = pageState({ antiMalwareMessage: "" });
    const host = renderPage(securityHubPageHtml, state);
    expect(texts(host, ".suite-feature-icon")).toEqual(["SCAN", "ANTI", "SYNC", "WIPE", "DLP", "AUTO"]);
    expect(texts(host, ".suite-three-col .suite-card > .suite-muted")[1]).toBe(
      "Desktop antivirus state has not been refreshed on this Mac yet.",
    );
    expect(host.querySelector(".suite-page-head .suite-cta")?.getAttribute("data-page")).toBe("security-scans");
    const grid = [...host.querySelectorAll(".suite-link-grid button")].map(
      (button) => (button as HTMLElement).dataset.page ?? (button as HTMLElement).dataset.suiteAction,
    );
    expect(grid).toEqual([
      "scam-protection",
      "phishing-protection",
      "safe-web",
      "secure-calendar",
      "ransomware-protection",
      "cloud-backup",
      "secure-file-eraser",
      "data-loss-prevention",
      "wifi-security",
      "smart-firewall",
      "vulnerability-management",
      "intrusion-prevention",
      "quarantine",
      "security-history",
      "password-vault",
      "browser-extensions",
      "open-private-browser-modal",
    ]);
    const loading = renderPage(securityHubPageHtml, { ...state, antiMalwareLoading: true });
    expect(texts(loading, ".suite-three-col .suite-card > .suite-muted")[1]).toBe("Syncing anti-malware telemetry...");
  });

  test("a family's incident panel is embedded, drawn from the same state", () => {
    const state = pageState();
    const host = renderPage(
      securityHubPageHtml,
      state,
      pageView({
        operations: { incidentResponsePanelHtml: (given) => `<article id="ir-panel">${given === state}</article>` },
      }),
    );
    expect(host.querySelector("#ir-panel")?.textContent).toBe("true");
  });

  test("History lists the newest 18 activities with their time labels", () => {
    const activity: ActivityEntry[] = Array.from({ length: 20 }, (_, index) => ({
      id: `a-${index}`,
      title: `Step ${20 - index}`,
      detail: `Detail ${20 - index}`,
      tone: "info",
      timestamp: `T${20 - index}`,
    }));
    const host = renderPage(securityHistoryPageHtml, pageState({ activity }));
    const rows = host.querySelectorAll(".suite-list-row");
    expect(rows).toHaveLength(18);
    expect(texts(host, ".suite-list-row strong").slice(0, 2)).toEqual(["Step 20", "Step 19"]);
    expect(rows[0]!.querySelector(".suite-muted")?.textContent).toBe("T20");
    expect(host.querySelectorAll("button")).toHaveLength(0);
  });
});

describe("Settings, Help Center, Community and the workflow pages", () => {
  test.each([
    ["features", ["Security", "Performance", "Support"], 18],
    ["general", [], 0],
    ["notifications", ["Do Not Disturb", "Secure VPN"], 0],
    ["troubleshooting", [], 3],
    ["privacy", [], 0],
  ] as const)("the %s tab", (tab, headings, gotoButtons) => {
    const host = renderPage(settingsPageHtml, pageState({ settingsTab: tab }));
    expect(texts(host, ".suite-settings-group > h3")).toEqual(headings);
    expect(host.querySelectorAll(".suite-settings-group [data-suite-action='goto']")).toHaveLength(gotoButtons);
    expect(host.querySelector(".suite-tab-row .active")?.getAttribute("data-tab")).toBe(tab);
  });

  test("toggle rows show the flags of the toggles map", () => {
    const host = renderPage(
      settingsPageHtml,
      pageState({ settingsTab: "privacy", toggles: { ...initialToggles(), settings_usage_data: false } }),
    );
    const rows = [...host.querySelectorAll(".suite-list-row")].map((row) => [
      row.querySelector("span")?.textContent,
      row.querySelector("button")?.textContent,
    ]);
    expect(rows).toEqual([
      ["Community watch", "On"],
      ["Share app-usage data", "Off"],
      ["Personalized discounts", "On"],
    ]);
  });

  test("Help Center routes to its three workflows", () => {
    const host = renderPage(helpCenterPageHtml);
    expect(
      [...host.querySelectorAll(".suite-card button")].map((button) => [
        button.textContent,
        (button as HTMLElement).dataset.page,
      ]),
    ).toEqual([
      ["Open workflow", "browser-extensions"],
      ["Run recovery", "security-scans"],
      ["Generate diagnostics", "diagnostics"],
    ]);
  });

  test.each([
    [
      {},
      "Ready",
      "no active case",
      "Generate diagnostics",
      "No diagnostics run yet",
      "Run Diagnostics first so support has a live desktop snapshot.",
    ],
    [
      { diagnosticsReference: "diag-4", supportReport: { status: "draft", reference: "SR-1" } },
      "Ready",
      "support email ready (SR-1)",
      "Open diagnostics",
      "diag-4",
      "Open Diagnostics to attach the latest run to a support case.",
    ],
    [
      { diagnosticsReference: "diag-4", supportReport: { status: "sent", reference: "SR-1" } },
      "Case active",
      "case SR-1 open",
      "Open diagnostics",
      "diag-4",
      "Keep using the case reference for follow-up updates.",
    ],
  ] as const)("Community follow-up for %j", (given, badge, caseLine, button, latest, next) => {
    const host = renderPage(communityPageHtml, pageState({ ...given, page: "community" }));
    const card = host.querySelectorAll(".suite-card")[1]!;
    expect(card.querySelector(".suite-inline-head .suite-muted")?.textContent).toBe(badge);
    const rows = card.querySelectorAll(".suite-list-row");
    expect([rows[0]!.querySelector("p")?.textContent, rows[0]!.querySelector("button")?.textContent]).toEqual([
      caseLine,
      button,
    ]);
    expect([rows[1]!.querySelector("p")?.textContent, rows[2]!.querySelector("p")?.textContent]).toEqual([
      latest,
      next,
    ]);
    expect(rows[2]!.querySelector(".suite-muted")?.textContent).toBe("current page");
  });

  test("two quick clicks on Enable Safe Call end where they started, with both entries logged", async () => {
    const suite = await startSuite();
    suite.controller.open("safe-call");
    expect(suite.host.querySelector(".suite-cta")?.textContent).toBe("Enable Safe Call");
    await suite.click(".suite-cta");
    expect([
      suite.host.querySelector(".suite-badge")?.className,
      suite.host.querySelector(".suite-illustration")?.textContent,
    ]).toEqual(["suite-badge subscribed", "LIVE"]);
    await suite.click(".suite-cta");
    expect(suite.state.safeCallEnabled).toBe(false);
    expect(
      suite.state.activity.slice(0, 2).map((entry) => [entry.title, entry.detail, entry.tone, entry.ctaPage]),
    ).toEqual([
      ["Safe Call paused", "Safe Call workflow was paused and logged to security history.", "warn", "safe-call"],
      [
        "Safe Call enabled",
        "Safe Call workflow is now active and available from Protection Center.",
        "success",
        "safe-call",
      ],
    ]);
  });

  test("Scam Support shows the support reference whatever its status", () => {
    const state = pageState({ supportReport: { status: "idle", reference: "SR-77" }, scamSupportEnabled: true });
    const host = renderPage(scamSupportPageHtml, state);
    expect(host.querySelector(".suite-card p")?.textContent).toBe("Current support reference SR-77.");
    expect(host.querySelector(".suite-cta")?.textContent).toBe("Refresh workflow");
    expect(renderPage(scamReimbursementPageHtml, state).querySelector(".suite-cta")?.textContent).toBe(
      "Enable coverage",
    );
  });
});

describe("the feedback modal", () => {
  async function openModal(api: Record<string, unknown>) {
    const suite = await startSuite({ api });
    suite.controller.open("community");
    await suite.click("[data-suite-action='open-feedback-modal']");
    return suite;
  }

  test("only spaces: nothing is sent, the modal stays and asks for more", async () => {
    const submitFeedback = vi.fn(async () => {});
    const suite = await openModal({ submitFeedback });
    (document.getElementById("suite-feedback-message") as HTMLTextAreaElement).value = "   ";
    await suite.click("[data-suite-action='submit-feedback-modal']");
    expect(submitFeedback).not.toHaveBeenCalled();
    expect(suite.state.feedbackModalOpen).toBe(true);
    expect([suite.state.inbox[0]!.title, suite.state.inbox[0]!.tone]).toEqual(["Add more context", "warn"]);
  });

  test.each([
    ["no hand-off member", {}, "Desktop feedback handoff is not configured."],
    [
      "a rejected plain text",
      { submitFeedback: () => Promise.reject("browser launch failed") },
      "browser launch failed",
    ],
    [
      "an error without message",
      { submitFeedback: () => Promise.reject(new Error("")) },
      "Unable to open the desktop support email.",
    ],
  ])("%s: the failure is logged and the modal stays", async (_case, api, detail) => {
    const suite = await openModal(api);
    (document.getElementById("suite-feedback-message") as HTMLTextAreaElement).value = "The map froze";
    await suite.click("[data-suite-action='submit-feedback-modal']");
    expect([suite.state.inbox[0]!.title, suite.state.inbox[0]!.detail, suite.state.feedbackModalOpen]).toEqual([
      "Feedback handoff failed",
      detail,
      true,
    ]);
  });

  test("a sent note carries category, message and page, closes the modal, and a new modal starts empty", async () => {
    const submitFeedback = vi.fn(async () => {});
    const suite = await openModal({ submitFeedback });
    (document.getElementById("suite-feedback-category") as HTMLSelectElement).value = "billing";
    (document.getElementById("suite-feedback-message") as HTMLTextAreaElement).value = "  Plan shows twice  ";
    // A background render while the modal is open keeps what was typed.
    suite.controller.refresh();
    expect((document.getElementById("suite-feedback-category") as HTMLSelectElement).value).toBe("billing");
    await suite.click("[data-suite-action='submit-feedback-modal']");
    expect(submitFeedback).toHaveBeenCalledWith({
      category: "billing",
      message: "Plan shows twice",
      page: "community",
    });
    expect([suite.state.feedbackModalOpen, suite.state.inbox[0]!.title]).toEqual([false, "Support email opened"]);
    expect(document.getElementById("suite-feedback-message")).toBeNull();
    await suite.click("[data-suite-action='open-feedback-modal']");
    expect((document.getElementById("suite-feedback-message") as HTMLTextAreaElement).value).toBe("");
    expect(suite.host.querySelector(".suite-feedback-note")?.textContent).toBe(
      "This opens your default mail app with a message addressed to support@warderlyn.com.",
    );
    await suite.click("[data-suite-action='close-feedback-modal']");
    expect(suite.host.querySelector(".suite-modal-screen")).toBeNull();
    await settle();
  });
});
