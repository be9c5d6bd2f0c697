import { afterEach, describe, expect, test, vi } from "vitest";
import { $, connectedStatus, loadDashboard, text } from "./dashboard-harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const overlay = () => ({
  shown: !$("modal-overlay").hidden,
  kind: $("modal-overlay").dataset.kind,
  tag: text("modal-tag"),
  title: text("modal-title"),
  body: text("modal-body"),
  action: text("modal-action"),
  facts: $("modal-facts").hidden ? null : ["modal-fact-region", "modal-fact-mode", "modal-fact-hops"].map(text),
  points: $("modal-points").hidden ? null : [...$("modal-points").children].map((item) => item.textContent),
  progress: $("modal-progress").hidden ? null : $("modal-progress-fill").style.width,
  stage: $("modal-stage").hidden ? null : text("modal-stage"),
  connecting: document.querySelector(".app-shell")!.classList.contains("connecting"),
});

describe("connecting overlay", () => {
  test("the phases rotate every 1,100 ms through Identity, Tunnel and Policy and start again", async () => {
    vi.useFakeTimers();
    const page = await loadDashboard(
      {},
      { preferences: { lastCountry: "de", routeMode: "stealth", secureCore: true, enableDns: false } },
    );
    page.state.routeState.routingInProgress = true;
    page.overlay.showOverlay("connecting");
    expect(overlay()).toEqual({
      shown: true,
      kind: "connecting",
      tag: "Preparing",
      title: "Initializing route graph",
      body: "Scanning Germany edge capacity and validating credentials.",
      action: "Cancel",
      facts: ["Region: Germany", "Mode: Stealth", "Hops: 3"],
      points: [
        "Target edge load: 31%",
        "Protected relay queued for stronger route privacy.",
        "DNS passthrough is active.",
      ],
      progress: "22%",
      stage: "Identity phase 1/3",
      connecting: true,
    });
    const seen = [];
    for (let step = 0; step < 4; step++) {
      vi.advanceTimersByTime(1100);
      seen.push([text("modal-tag"), text("modal-body"), $("modal-progress-fill").style.width, text("modal-stage")]);
    }
    expect(seen).toEqual([
      ["Negotiating", "Binding Stealth profile through protected relay.", "56%", "Tunnel phase 2/3"],
      ["Hardening", "Guard rails armed with DNS passthrough.", "84%", "Policy phase 3/3"],
      ["Preparing", "Scanning Germany edge capacity and validating credentials.", "22%", "Identity phase 1/3"],
      ["Negotiating", "Binding Stealth profile through protected relay.", "56%", "Tunnel phase 2/3"],
    ]);
    expect(page.stage.stageState.connectPhaseIndex).toBe(4);
  });

  test("closing it stops the phases and clears progress, facts and points", async () => {
    vi.useFakeTimers();
    const page = await loadDashboard({}, { wire: true });
    page.overlay.showOverlay("connecting", undefined, undefined, "Hide");
    expect(text("modal-action")).toBe("Hide");
    $("modal-action").click();
    expect(overlay()).toMatchObject({
      shown: false,
      kind: "none",
      facts: null,
      points: null,
      progress: null,
      stage: null,
      connecting: false,
    });
    expect($("modal-progress-fill").style.width).toBe("0%");
    vi.advanceTimersByTime(5000);
    expect([text("modal-tag"), page.stage.stageState.connectPhaseIndex]).toEqual(["Preparing", 0]);
  });

  test("a second start leaves one phase timer", async () => {
    vi.useFakeTimers();
    const page = await loadDashboard({});
    page.overlay.showOverlay("connecting");
    page.overlay.showOverlay("connecting");
    vi.advanceTimersByTime(1100);
    expect(page.stage.stageState.connectPhaseIndex).toBe(1);
  });
});

describe("outcome overlays", () => {
  test("connected: the given texts, the route's points with the live confidence", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "jp" } });
    page.state.routeState.agentStatusSnapshot = { ...connectedStatus };
    page.metrics.renderRouteIntel();
    page.overlay.showOverlay("connecting");
    page.overlay.showOverlay("connected", "Connection established", "Protected connection established in Japan.");
    expect(overlay()).toEqual({
      shown: true,
      kind: "connected",
      tag: "Protected",
      title: "Connection established",
      body: "Protected connection established in Japan.",
      action: "Done",
      facts: ["Region: Japan", "Mode: Balanced", "Hops: 1"],
      points: [
        "Japan is protecting this device now.",
        "Balanced protection profile is active.",
        `Live route confidence is ${text("weather-confidence").replace("Confidence ", "")}.`,
      ],
      progress: null,
      stage: null,
      connecting: false,
    });
    expect(text("modal-fact-hops")).toBe("Hops: 1");
    expect(overlay().points![2]).toMatch(/^Live route confidence is \d+%\.$/);
  });

  test("disconnected: the defaults, idle hops", async () => {
    const page = await loadDashboard({});
    page.overlay.showOverlay("disconnected");
    expect(overlay()).toMatchObject({
      kind: "disconnected",
      tag: "Offline",
      title: "Route stopped",
      body: "Your traffic is no longer routed through VPN.",
      action: "Done",
      facts: ["Region: Netherlands", "Mode: Balanced", "Hops: idle"],
      points: [
        "Encrypted route entries were removed from the policy table.",
        "Network traffic has returned to direct routing.",
        "Press Space to relaunch a secured route quickly.",
      ],
    });
  });
});
