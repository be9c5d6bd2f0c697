import { afterEach, describe, expect, test, vi } from "vitest";
import { settle } from "./support/page";
import { loadOpsDeck } from "./ops-harness";
import { removeSuiteListeners } from "./suite-harness";

// Also ends the fake clock.
afterEach(() => removeSuiteListeners());

const page0 = { authGatePassed: true, authMethod: "credentials" };
const onlineGateway = { online: true, detail: "healthy", status_code: 200, latency_ms: 12 };

describe("health ping", () => {
  test("carries the page's state in a fixed member order, client_platform last", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-01T10:00:00.000Z"));
    const page = await loadOpsDeck(
      {},
      { preferences: { authGatePassed: true, authMethod: "passkey", routeMode: "stealth" } },
    );
    page.state.frameState.currentAppVersion = "";
    page.state.frameState.gatewayHealthSnapshot = onlineGateway;
    page.state.frameState.platformStatusSnapshot = { status: " OK " };
    page.state.routeState.agentStatusSnapshot = { connected: true } as never;
    page.opsState.opsState.metricsSnapshot = {
      connected: true,
      killswitch_enabled: true,
      dns_enabled: true,
      reconnect_attempts: 4,
    };
    page.events.emitHealthPing("desktop.gateway_health");
    await settle();
    const [event] = page.sentEvents();
    expect(event!.type).toBe("health_ping");
    expect(Object.entries(event!.payload)).toEqual([
      ["at", "2026-03-01T10:00:00.000Z"],
      ["client_version", "unknown"],
      ["ok", true],
      ["detail", "tunnel_connected"],
      ["network_trust_hint", "trusted"],
      ["platform_status", "ok"],
      ["route_mode", "stealth"],
      ["reconnect_attempts", 4],
      ["tunnel_connected", true],
      ["source_action", "desktop.gateway_health"],
      ["client_platform", "desktop"],
    ]);
  });

  test.each([
    ["a degraded platform", { online: true }, "degraded", true, false, "trusted"],
    ["an offline gateway", { online: false }, "ok", true, false, "untrusted"],
    ["no gateway reply at all", null, "ok", true, false, "untrusted"],
    ["traffic lock off", { online: true }, "ok", false, true, "untrusted"],
  ])("%s", async (_case, gateway, platform, killswitch, ok, trust) => {
    const page = await loadOpsDeck({}, { preferences: { ...page0, enableKillswitch: killswitch } });
    page.state.frameState.gatewayHealthSnapshot = gateway === null ? null : { detail: "x", ...gateway };
    page.state.frameState.platformStatusSnapshot = { status: platform };
    page.events.emitHealthPing("desktop.platform_status");
    await settle();
    const { payload } = page.sentEvents()[0]!;
    expect([payload.ok, payload.detail, payload.network_trust_hint, payload.reconnect_attempts]).toEqual([
      ok,
      ok ? "tunnel_connected" : "instrumentation_reconnect_degraded",
      trust,
      0,
    ]);
  });

  test("is sent once a minute while nothing changes, and at once when something does", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-01T10:00:00Z"));
    const page = await loadOpsDeck();
    page.state.frameState.gatewayHealthSnapshot = onlineGateway;
    const ping = async (advanceMs: number) => {
      vi.setSystemTime(Date.now() + advanceMs);
      page.events.emitHealthPing("desktop.gateway_health");
      await settle();
    };
    await ping(0);
    await ping(10000);
    await ping(49000);
    expect(page.sentEvents()).toHaveLength(1);
    await ping(1000); // 60 s after the first
    expect(page.sentEvents()).toHaveLength(2);
    page.state.routeState.agentStatusSnapshot = { connected: true } as never;
    await ping(10000);
    page.state.routeState.agentStatusSnapshot = { connected: false } as never;
    await ping(1);
    expect(page.sentEvents().map((event) => event.payload.tunnel_connected)).toEqual([false, false, true, false]);
  });

  test("nothing is sent while the gate is closed, and a refused send is not retried", async () => {
    const closed = await loadOpsDeck({}, { preferences: { authGatePassed: false, authMethod: "locked" } });
    closed.events.emitHealthPing("desktop.gateway_health");
    closed.events.emitRouteModeChanged("stealth", "balanced");
    await settle();
    expect(closed.bridge.names()).not.toContain("agent_emit_settings_events");

    const refused = await loadOpsDeck({ agent_emit_settings_events: new Error("local-agent unavailable") });
    refused.events.emitHealthPing("desktop.gateway_health");
    await settle();
    refused.events.emitHealthPing("desktop.gateway_health");
    await settle();
    expect(refused.bridge.names().filter((name) => name === "agent_emit_settings_events")).toHaveLength(1);
  });
});

describe("route_mode_changed", () => {
  test.each([
    ["stealth to balanced on a free plan", "stealth", "balanced", { plan: { tier: "free" } }, "", "free", true],
    ["stealth to balanced on a pro plan", "stealth", "balanced", { subscription: { tier: "Pro" } }, "", "pro", false],
    ["stealth to performance, tier from the preferences", "stealth", "performance", null, "", "free", true],
    ["stealth to balanced, stored pro tier", "stealth", "balanced", null, "pro", "pro", false],
    ["balanced to stealth on a free plan", "balanced", "stealth", { plan: { tier: "free" } }, "", "free", false],
    ["performance to balanced on a free plan", "performance", "balanced", null, "free", "free", false],
  ] as const)("%s", async (_case, previous, mode, summary, storedTier, tier, downgraded) => {
    const page = await loadOpsDeck({}, { preferences: { ...page0, planTier: storedTier } });
    page.state.frameState.accountSummarySnapshot = summary as Record<string, unknown> | null;
    page.events.emitRouteModeChanged(previous, mode);
    await settle();
    const [event] = page.sentEvents();
    expect(event!.type).toBe("route_mode_changed");
    expect(Object.keys(event!.payload)).toEqual([
      "at",
      "mode",
      "plan_tier",
      "downgraded",
      "network_trust_hint",
      "platform_status",
      "manual_override_intent",
      "reconnect_attempts",
      "tunnel_connected",
      "source_action",
      "client_platform",
    ]);
    expect(event!.payload).toMatchObject({
      mode,
      plan_tier: tier,
      downgraded,
      platform_status: "unknown",
      manual_override_intent: "user_selected_route_mode",
      source_action: "desktop.route_mode_changed",
      client_platform: "desktop",
    });
  });

  test("the connection-style buttons send it through the route deck", async () => {
    const page = await loadOpsDeck(
      {},
      { preferences: { ...page0, routeMode: "stealth", planTier: "free" }, wire: true },
    );
    document.getElementById("mode-balanced")!.click();
    await settle();
    expect(page.sentEvents().map((event) => [event.type, event.payload.downgraded])).toEqual([
      ["route_mode_changed", true],
    ]);
  });
});
