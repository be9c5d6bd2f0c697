import { afterEach, describe, expect, test, vi } from "vitest";
import { settle } from "./support/page";
import { $, connectedStatus, ledgerTitles, loadDashboard, signedIn, text } from "./dashboard-harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const connectTo = (page: Awaited<ReturnType<typeof loadDashboard>>) => {
  page.state.routeState.agentStatusSnapshot = { ...connectedStatus };
};

const recommendation = () => ({
  state: $("session-recommendation").dataset.state,
  text: text("session-recommendation"),
});

describe("route cards", () => {
  test("the default route state's figures", async () => {
    const page = await loadDashboard({});
    page.metrics.renderRouteIntel();
    expect({
      region: text("intel-region"),
      mode: text("intel-mode"),
      security: text("intel-security"),
      score: text("intel-score"),
      fill: $("intel-fill").style.width,
      threat: text("mesh-threat"),
      trust: text("mesh-trust"),
      variance: text("mesh-variance"),
      band: $("mesh-band-fill").style.width,
      meshState: text("mesh-state"),
      weather: ["weather-state", "weather-congestion", "weather-interference", "weather-confidence"].map(text),
      ribbon: $("weather-ribbon-fill").style.width,
      forecast: ["forecast-state", "forecast-latency", "forecast-window"].map(text),
      deck: ["deck-state", "deck-health", "deck-window"].map(text),
      shortcuts: text("ops-hint-status"),
    }).toEqual({
      region: "Netherlands",
      mode: "Balanced",
      security: "Direct exit | idle | Traffic lock on",
      score: "79",
      fill: "79%",
      threat: "Guarded (41)",
      trust: "59%",
      variance: "4.3 ms",
      band: "59%",
      meshState: "Idle",
      weather: ["Clear", "Congestion 29%", "Interference 41%", "Confidence 72%"],
      ribbon: "72%",
      forecast: ["Stable", "Latency drift 27%", "Ready score 73%"],
      deck: ["Standby", "Health 79%", "Sync in 5s"],
      // The secondary cards are hidden by default.
      shortcuts: "Focus mode",
    });
    expect(recommendation()).toEqual({
      state: "idle",
      text: "Automatic recommendation: Sweden • score 72 • better stability • risk 41%",
    });
    expect([$("edge-weather").dataset.state, $("signal-forecast").dataset.state]).toEqual(["clear", "stable"]);
  });

  test.each([
    [{ secureCore: true, netrampartMode: "full" }, true, "91", "Stable (8)", "98%", "Confidence 92%", "clear"],
    [
      { netrampartMode: "malware", enableKillswitch: false, portForward: true },
      false,
      "77",
      "Elevated (49)",
      "51%",
      "Confidence 68%",
      "clear",
    ],
    [{ routeMode: "performance", lastCountry: "in" }, true, "54", "Volatile (69)", "37%", "Confidence 52%", "clear"],
    [
      { routeMode: "stealth", lastCountry: "za", portForward: true, enableKillswitch: false },
      false,
      "45",
      "Volatile (78)",
      "22%",
      "Confidence 33%",
      "turbulent",
    ],
  ] as const)(
    "options %j (connected %s)",
    async (preferences, connected, score, threat, trust, confidence, weather) => {
      const page = await loadDashboard({}, { preferences });
      if (connected) connectTo(page);
      page.metrics.renderRouteIntel();
      expect([text("intel-score"), text("mesh-threat"), text("mesh-trust"), text("weather-confidence")]).toEqual([
        score,
        threat,
        trust,
        confidence,
      ]);
      expect($("edge-weather").dataset.state).toBe(weather);
    },
  );

  test.each([
    ["idle", false, false, false, ["armed", "off", "off"], "Standby"],
    ["idle with the relay", false, false, true, ["armed", "armed", "off"], "Standby"],
    ["routing", true, false, false, ["live", "off", "armed"], "Routing"],
    ["connected through the relay", false, true, true, ["live", "live", "live"], "Locked"],
  ])("connection path while %s", async (_, routing, connected, relay, chips, state) => {
    const page = await loadDashboard({}, { preferences: { secureCore: relay } });
    if (connected) connectTo(page);
    page.state.routeState.routingInProgress = routing;
    page.metrics.renderFlightDeck();
    expect(["phase-entry", "phase-relay", "phase-exit"].map((id) => $(id).className)).toEqual(
      chips.map((chip) => `phase-chip ${chip}`),
    );
    expect(text("deck-state")).toBe(state);
    expect([$("flight-deck").classList.contains("connected"), $("flight-deck").classList.contains("routing")]).toEqual([
      connected,
      routing,
    ]);
  });

  test("the shortcut card follows the bridge, the route and the secondary view", async () => {
    const page = await loadDashboard({}, { preferences: { showSecondaryView: true } });
    const status = () => [text("ops-hint-status"), $("ops-hints").className];
    page.metrics.renderShortcutStatus();
    expect(status()).toEqual(["Ready to protect", "panel-card secondary-panel ops-hints"]);
    connectTo(page);
    page.metrics.renderShortcutStatus();
    expect(status()[0]).toBe("Protected");
    page.state.routeState.routingInProgress = true;
    page.metrics.renderShortcutStatus();
    expect(status()[0]).toBe("Securing connection");
    page.deck.deckState.bridgeOnline = false;
    page.metrics.renderShortcutStatus();
    expect(status()).toEqual(["Desktop offline", "panel-card secondary-panel ops-hints connected routing offline"]);
  });
});

describe("session dock", () => {
  test("not connected: dashes, the idle bar sweep and an idle recommendation whatever the risk", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "za", rerouteThreshold: "strict" } });
    page.metrics.updateLinkMetrics(false);
    expect(["metric-latency", "metric-jitter", "metric-loss", "metric-down", "metric-up"].map(text)).toEqual([
      "--",
      "--",
      "--",
      "Down: --",
      "Up: --",
    ]);
    const bars = [...$("throughput-bars").children] as HTMLElement[];
    expect(bars.slice(0, 4).map((bar) => bar.style.height)).toEqual(["10%", "15%", "20%", "10%"]);
    expect(bars.map((bar) => bar.classList.contains("active")).indexOf(true)).toBe(0);
    page.metrics.updateLinkMetrics(false);
    expect(bars.map((bar) => bar.classList.contains("active")).indexOf(true)).toBe(1);
    expect(page.stage.stageState.metricsTick).toBe(2);
    expect(recommendation()).toEqual({
      state: "idle",
      text: "Automatic recommendation: Netherlands • score 73 • lighter traffic • risk 69%",
    });
  });

  test.each([
    ["balanced", ["57ms", "9ms", "0.44%", "Down: 82.7 Mbps", "Up: 25.2 Mbps"]],
    ["stealth", ["67ms", "10ms", "0.40%", "Down: 63.1 Mbps", "Up: 19.2 Mbps"]],
    ["performance", ["50ms", "8ms", "0.49%", "Down: 105.6 Mbps", "Up: 32.2 Mbps"]],
  ])("connected in %s mode, with the random source at its middle", async (routeMode, figures) => {
    const page = await loadDashboard({}, { preferences: { routeMode, autoReroute: false } });
    connectTo(page);
    vi.spyOn(Math, "random").mockReturnValue(0.5);
    page.metrics.updateLinkMetrics(true);
    expect(["metric-latency", "metric-jitter", "metric-loss", "metric-down", "metric-up"].map(text)).toEqual(figures);
    const bars = [...$("throughput-bars").children] as HTMLElement[];
    for (const bar of bars) {
      const height = parseFloat(bar.style.height);
      expect(height).toBeGreaterThanOrEqual(9);
      expect(bar.classList.contains("active")).toBe(height > 36);
    }
    expect(recommendation().state).toBe("ready");
  });

  test("each tick rewrites the figures into the text nodes already shown, not into new ones", async () => {
    const page = await loadDashboard({}, { preferences: { autoReroute: false } });
    connectTo(page);
    const ids = ["metric-latency", "metric-down", "forecast-latency", "session-recommendation", "deck-window"];
    const random = vi.spyOn(Math, "random").mockReturnValue(0.1);
    page.metrics.updateLinkMetrics(true);
    page.metrics.renderFlightDeck();
    const nodes = ids.map((id) => $(id).firstChild);
    const before = ids.map(text);
    random.mockReturnValue(0.9);
    page.deck.deckState.statusCountdown = 3;
    page.metrics.updateLinkMetrics(true);
    page.metrics.renderFlightDeck();
    expect(ids.map(text)).not.toEqual(before);
    expect(ids.map((id) => $(id).firstChild === nodes[ids.indexOf(id)] && $(id).childNodes.length === 1)).toEqual(
      ids.map(() => true),
    );
  });

  test("the metrics timer starts once and ticks every 1,200 ms", async () => {
    vi.useFakeTimers();
    const page = await loadDashboard({});
    page.metrics.startLinkMetricsTimer();
    page.metrics.startLinkMetricsTimer();
    vi.advanceTimersByTime(1199);
    expect(page.stage.stageState.metricsTick).toBe(0);
    vi.advanceTimersByTime(1);
    expect(page.stage.stageState.metricsTick).toBe(1);
    vi.advanceTimersByTime(1200 * 3);
    expect(page.stage.stageState.metricsTick).toBe(4);
  });
});

describe("smart reroute", () => {
  const southAfrica = { ...signedIn, lastCountry: "za", routeMode: "balanced", enableKillswitch: true };
  const rerouteReplies = {
    agent_connect: { status: "connected" },
    agent_status: { ...connectedStatus, node_id: "edge-eu-central-01" },
  };
  const connects = (page: Awaited<ReturnType<typeof loadDashboard>>) =>
    page.bridge.calls.filter((call) => call.cmd === "agent_connect");

  test("South Africa at risk 62 moves to Netherlands under the strict trigger", async () => {
    const page = await loadDashboard(rerouteReplies, { preferences: { ...southAfrica, rerouteThreshold: "strict" } });
    connectTo(page);
    page.metrics.renderRerouteRecommendation(true);
    expect(recommendation()).toEqual({
      state: "alert",
      text: "Automatic recommendation: Netherlands • score 73 • lighter traffic • risk 62%",
    });
    page.metrics.updateLinkMetrics(true);
    await settle();
    expect(page.state.routeState.selectedRegion.name).toBe("Netherlands");
    expect(connects(page).map((call) => (call.args as { request: { region: string } }).request.region)).toEqual([
      "eu-central",
    ]);
    expect(page.deck.deckState.routeLedger.find((event) => event.title === "Auto reroute")).toMatchObject({
      detail: "Connection quality dipped. Moving to Netherlands for lighter traffic.",
      tone: "warn",
    });
    expect(page.stage.stageState.rerouteInProgress).toBe(false);
  });

  test.each([
    ["normal", {}],
    ["strict", { autoReroute: false }],
  ])("South Africa stays under the %s trigger %j", async (rerouteThreshold, extra) => {
    const page = await loadDashboard(rerouteReplies, { preferences: { ...southAfrica, rerouteThreshold, ...extra } });
    connectTo(page);
    page.metrics.updateLinkMetrics(true);
    await settle();
    expect([page.state.routeState.selectedRegion.name, connects(page)]).toEqual(["South Africa", []]);
    expect(ledgerTitles()).not.toContain("Auto reroute");
  });

  test("after a reroute, none starts for 30 seconds and the line counts the cooldown down", async () => {
    let now = 1_000_000;
    vi.spyOn(Date, "now").mockImplementation(() => now);
    const page = await loadDashboard(rerouteReplies, { preferences: { ...southAfrica, rerouteThreshold: "strict" } });
    connectTo(page);
    await page.metrics.attemptSmartReroute(true);
    expect(connects(page)).toHaveLength(1);
    // Back on the risky region by hand: the cooldown holds off a second reroute.
    page.regions.selectRegion("za");
    connectTo(page);
    now += 12_400;
    await page.metrics.attemptSmartReroute(true);
    page.metrics.renderRerouteRecommendation(true);
    expect(connects(page)).toHaveLength(1);
    expect(text("session-recommendation")).toMatch(/ • risk 62% • cooldown 18s$/);
    now += 17_600;
    page.metrics.renderRerouteRecommendation(true);
    expect(text("session-recommendation")).toMatch(/ • risk 62%$/);
    await page.metrics.attemptSmartReroute(true);
    expect(connects(page)).toHaveLength(2);
  });

  test("a failed reroute still starts the cooldown", async () => {
    let now = 5_000_000;
    vi.spyOn(Date, "now").mockImplementation(() => now);
    const page = await loadDashboard(
      { ...rerouteReplies, agent_connect: new Error("edge refused") },
      { preferences: { ...southAfrica, rerouteThreshold: "strict" } },
    );
    connectTo(page);
    await page.metrics.attemptSmartReroute(true);
    expect(ledgerTitles().slice(0, 4)).toEqual([
      "Route launch failed",
      "Route requested",
      "Region targeted",
      "Auto reroute",
    ]);
    page.regions.selectRegion("za");
    now += 29_999;
    await page.metrics.attemptSmartReroute(true);
    expect(connects(page)).toHaveLength(1);
    expect(page.stage.stageState.rerouteInProgress).toBe(false);
  });

  test("no reroute while a route operation runs or one is already running", async () => {
    const page = await loadDashboard(rerouteReplies, { preferences: { ...southAfrica, rerouteThreshold: "strict" } });
    connectTo(page);
    page.state.routeState.routingInProgress = true;
    await page.metrics.attemptSmartReroute(true);
    page.state.routeState.routingInProgress = false;
    page.stage.stageState.rerouteInProgress = true;
    await page.metrics.attemptSmartReroute(true);
    expect(connects(page)).toEqual([]);
  });

  test.each([
    // relay on favours relay regions ("extra privacy headroom"); a lighter stealth exit wins otherwise
    [{ lastCountry: "in", secureCore: true }, "Netherlands", "extra privacy headroom"],
    [{ lastCountry: "fi" }, "Netherlands", "lighter traffic"],
    [{ lastCountry: "nl", routeMode: "performance" }, "Sweden", "better stability"],
  ])("the candidate for %j is %s for %s", async (preferences, name, reason) => {
    const page = await loadDashboard({}, { preferences });
    page.metrics.renderRerouteRecommendation(false);
    expect(text("session-recommendation")).toContain(`recommendation: ${name} • `);
    expect(text("session-recommendation")).toContain(` • ${reason} • `);
  });
});

describe("reroute controls", () => {
  test("the auto-reroute box and the trigger select are stored, shown and logged", async () => {
    const page = await loadDashboard({}, { wire: true });
    const auto = $("auto-reroute") as HTMLInputElement;
    auto.checked = false;
    auto.dispatchEvent(new Event("change"));
    expect(text("session-recommendation")).toMatch(/^Manual recommendation: Sweden/);
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({
      title: "Auto reroute disabled",
      detail: "Recommendation remains visible, but switching is manual.",
    });
    const trigger = $("reroute-threshold") as HTMLSelectElement;
    trigger.value = "relaxed";
    trigger.dispatchEvent(new Event("change"));
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({
      title: "Route guard updated",
      detail: "Auto reroute trigger set to relaxed.",
      tone: "info",
    });
    expect(page.stored()).toMatchObject({ autoReroute: false, rerouteThreshold: "relaxed" });
    // A value outside the three triggers is not taken.
    const stray = document.createElement("option");
    stray.value = "aggressive";
    trigger.append(stray);
    trigger.value = "aggressive";
    trigger.dispatchEvent(new Event("change"));
    expect([page.prefs().rerouteThreshold, ledgerTitles().length]).toEqual(["relaxed", 2]);
  });
});

describe("out of sight", () => {
  const hide = (hidden: boolean) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  };
  afterEach(() => {
    Reflect.deleteProperty(document, "hidden");
  });

  test("a hidden page skips the per-second figures but still reroutes, and shows them again at once", async () => {
    const page = await loadDashboard(
      { agent_connect: { status: "connected" }, agent_status: { ...connectedStatus, node_id: "edge-eu-central-01" } },
      { preferences: { ...signedIn, lastCountry: "za", rerouteThreshold: "strict" }, wire: true },
    );
    connectTo(page);
    hide(true);
    page.deck.deckState.statusCountdown = 3;
    page.metrics.renderFlightDeck();
    page.metrics.updateLinkMetrics(true);
    expect([text("deck-window"), text("metric-latency"), page.stage.stageState.metricsTick]).toEqual([
      "Sync in 5s",
      "--",
      0,
    ]);
    await settle();
    expect(page.state.routeState.selectedRegion.name).toBe("Netherlands");
    page.deck.deckState.statusCountdown = 2;
    hide(false);
    expect(text("deck-window")).toBe("Sync in 2s");
    expect(text("metric-latency")).toMatch(/^\d+ms$/);
    // The reroute's own status refresh redrew the card, figures included, while it waited.
    expect(page.stage.stageState.metricsTick).toBeGreaterThan(0);
  });
});
