import { beforeEach, describe, expect, test } from "vitest";
import { freshModules, installBridge, settle } from "./support/page";

async function load() {
  const state = await import("../../../ui/src/frame/state");
  const prefs = await import("../../../ui/src/frame/preferences");
  const regions = await import("../../../ui/src/frame/regions");
  const tooltip = await import("../../../ui/src/frame/tray-tooltip");
  return { ...state, ...prefs, ...regions, ...tooltip };
}

beforeEach(() => freshModules());

describe("tooltip text", () => {
  test.each([
    [
      "idle, balanced, before the first gateway refresh",
      { status: null, routing: false, region: "nl", mode: "balanced", gateway: "Gateway: checking" },
      [
        "Warderlyn Desktop",
        "Status: Offline (Balanced)",
        "Route: Selected: Netherlands",
        "Load: --",
        "IP: Assigned on connect",
        "Gateway: checking",
      ],
    ],
    [
      "connected in stealth",
      {
        status: { connected: true, endpoint: "10.8.0.2:51820", node_id: "jp-tyo-1" },
        routing: false,
        region: "jp",
        mode: "stealth",
        gateway: "Gateway: Healthy • ok • 24ms",
      },
      [
        "Warderlyn Desktop",
        "Status: Online (Stealth)",
        "Route: Japan",
        "Load: 53%",
        "IP: 10.8.0.2",
        "Gateway: Healthy • ok • 24ms",
      ],
    ],
    [
      "connected without a dotted quad",
      {
        status: { connected: true, endpoint: "edge", node_id: "de-1" },
        routing: false,
        region: "de",
        mode: "performance",
        gateway: "Gateway: Unavailable",
      },
      [
        "Warderlyn Desktop",
        "Status: Online (Performance)",
        "Route: Germany",
        "Load: 31%",
        "IP: Protected endpoint",
        "Gateway: Unavailable",
      ],
    ],
    [
      "routing while not yet connected",
      { status: { connected: false }, routing: true, region: "za", mode: "warp", gateway: "Gateway: checking" },
      [
        "Warderlyn Desktop",
        "Status: Routing (Balanced)",
        "Route: Selected: South Africa",
        "Load: --",
        "IP: Assigned on connect",
        "Gateway: checking",
      ],
    ],
  ])("%s", async (_, given, lines) => {
    const m = await load();
    m.routeState.agentStatusSnapshot = given.status;
    m.routeState.routingInProgress = given.routing;
    m.routeState.selectedRegion = m.findRegion(given.region)!;
    (m.desktopPreferences as { routeMode: string }).routeMode = given.mode;
    m.frameState.trayGatewayLine = given.gateway;
    expect(m.trayTooltipText().split("\n")).toEqual(lines);
  });
});

describe("sending the tooltip", () => {
  test("only a changed text is sent, and a failed send is not repeated for the same text", async () => {
    const bridge = installBridge({ set_tray_tooltip: new Error("tray unavailable") });
    const m = await load();
    const sent = () => bridge.calls.filter((call) => call.cmd === "set_tray_tooltip").map((call) => call.args?.tooltip);

    m.pushTrayTooltip();
    await settle();
    m.pushTrayTooltip();
    m.pushTrayTooltip();
    await settle();
    expect(sent()).toHaveLength(1);
    expect(m.frameState.lastTrayTooltip).toBe(sent()[0]);

    m.frameState.trayGatewayLine = "Gateway: Offline • down";
    m.pushTrayTooltip();
    m.pushTrayTooltip();
    await settle();
    expect(sent()).toHaveLength(2);
    expect(String(sent()[1]).split("\n")[5]).toBe("Gateway: Offline • down");
  });
});
