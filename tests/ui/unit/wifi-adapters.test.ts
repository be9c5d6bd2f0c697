import { describe, expect, test } from "vitest";
import { normalizeWifiNetworkEntries } from "../../../ui/src/adapters/wifi";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

const loadWifi = () => import("../../../ui/src/adapters/wifi");

type Json = Record<string, unknown>;

const wifiPolicy = (overrides: Json = {}): Json => ({
  enabled: true,
  auto_protect_enabled: true,
  vpn_required_on_untrusted: false,
  vpn_required_on_captive_portal: false,
  notify_on_risky_network: true,
  minimum_security: "wpa2",
  trusted_networks: [],
  roaming_profile: "balanced",
  ...overrides,
});

function wifiAgent(policy: Json, extra: Record<string, Reply> = {}) {
  return {
    agent_wifi_security_control_plane: { defaults: { minimum_security: "wpa2" } },
    agent_wifi_security_policy: { version: 4, policy },
    agent_wifi_security_posture: null,
    agent_wifi_security_networks: { networks: [{ ssid: "Cafe", times_seen: 2 }, "junk"] },
    agent_wifi_security_policy_update: {},
    ...extra,
  };
}

function sentPolicy(bridge: Awaited<ReturnType<typeof loadAdapter>>["bridge"]) {
  const updates = argsOf(bridge, "agent_wifi_security_policy_update");
  expect(updates).toHaveLength(1);
  const request = updates[0]!.request as { base_version: number; policy: Json };
  expect(request.base_version).toBe(4);
  return request.policy;
}

describe("the trusted list", () => {
  test("one entry per name in any case, the later one winning, trimmed, nameless ones dropped, sorted", () => {
    expect(
      normalizeWifiNetworkEntries([
        { ssid: "  Home  ", trust_state: "trusted", notes: "first" },
        { ssid: "Office", trust_state: "guest", notes: "  badge needed  ", vendor_hint: "x" },
        { ssid: "   ", trust_state: "trusted" },
        { ssid: "home", trust_state: "untrusted", notes: "  " },
        "not an entry",
        { ssid: "airport", trust_state: "untrusted" },
      ]),
    ).toEqual([
      { ssid: "airport", trust_state: "untrusted", notes: null },
      { ssid: "home", trust_state: "untrusted", notes: null },
      { ssid: "Office", trust_state: "guest", notes: "badge needed" },
    ]);
  });

  test("marking Cafe as guest replaces the trusted cafe entry and keeps its notes", async () => {
    const before = wifiPolicy({
      trusted_networks: [
        { ssid: "cafe ", trust_state: "trusted", notes: " corner table " },
        { ssid: "Home", trust_state: "trusted", notes: null },
      ],
    });
    const { api, bridge } = await loadAdapter(loadWifi, wifiAgent(before));
    await api.setWifiSecurityTrustState(" Cafe ", "guest");
    expect(sentPolicy(bridge)).toEqual({
      ...before,
      trusted_networks: [
        { ssid: "Cafe", trust_state: "guest", notes: "corner table" },
        { ssid: "Home", trust_state: "trusted", notes: null },
      ],
    });
  });

  test("a name that is blank once trimmed only reloads", async () => {
    const { api, bridge } = await loadAdapter(loadWifi, wifiAgent(wifiPolicy()));
    const state = await api.setWifiSecurityTrustState("  ", "trusted");
    expect(bridge.names()).not.toContain("agent_wifi_security_policy_update");
    expect(state.networks).toEqual([
      {
        ssid: "Cafe",
        trust_state: "",
        security_type: "",
        times_seen: 2,
        last_risk_level: "",
        last_risk_score: 0,
        last_recommended_action: "",
        last_seen_at: "",
      },
    ]);
  });
});

describe("Wi-Fi policy changes", () => {
  test.each([
    ["enabling", (api: WifiApi) => api.setWifiSecurityEnabled(true), { enabled: true }],
    ["Auto Protect", (api: WifiApi) => api.toggleWifiSecurityAutoProtect(), { auto_protect_enabled: false }],
    ["VPN on untrusted", (api: WifiApi) => api.toggleWifiSecurityVpnOnUntrusted(), { vpn_required_on_untrusted: true }],
    [
      "VPN on captive portals",
      (api: WifiApi) => api.toggleWifiSecurityVpnOnCaptivePortal(),
      { vpn_required_on_captive_portal: true },
    ],
    [
      "risk notifications",
      (api: WifiApi) => api.toggleWifiSecurityRiskNotifications(),
      { notify_on_risky_network: false },
    ],
    ["the minimum", (api: WifiApi) => api.cycleWifiSecurityMinimumSecurity(), { minimum_security: "wpa3" }],
  ])(
    "%s changes one member and sends the rest as read, the trusted list normalised",
    async (_case, change, changed) => {
      const before = wifiPolicy({
        enabled: false,
        trusted_networks: [{ ssid: " Home ", trust_state: "trusted", notes: "" }],
      });
      const { api, bridge } = await loadAdapter(loadWifi, wifiAgent(before));
      await change(api);
      expect(sentPolicy(bridge)).toEqual({
        ...before,
        ...changed,
        trusted_networks: [{ ssid: "Home", trust_state: "trusted", notes: null }],
      });
      expect(argsOf(bridge, "agent_wifi_security_networks").at(-1)).toEqual({ query: { limit: 100 } });
    },
  );

  test.each([
    ["wpa3", "wpa2"],
    [undefined, "wpa3"],
    ["wpa2", "wpa3"],
  ])("the minimum %s becomes %s", async (minimum, next) => {
    const { api, bridge } = await loadAdapter(loadWifi, wifiAgent(wifiPolicy({ minimum_security: minimum })));
    await api.cycleWifiSecurityMinimumSecurity();
    expect(sentPolicy(bridge).minimum_security).toBe(next);
  });
});

type WifiApi = Awaited<ReturnType<typeof loadAdapter>>["api"];

describe("vulnerability backlog", () => {
  const backlogAgent = (findings: unknown, history: Reply = { finding_id: "f-1", history: [] }) => ({
    agent_vulnerability_posture_summary: { summary: { open: 1 } },
    agent_vulnerability_findings: { findings },
    agent_vulnerability_remediation_queue: { queue: [{ id: "q-1", asset: { hostname: "mini" } }] },
    agent_vulnerability_history: history,
  });

  test("one load asks for the active backlog and the first finding's history", async () => {
    const { api, bridge } = await loadAdapter(loadWifi, backlogAgent([{ id: "f-1", title: "OpenSSL" }, { id: "f-2" }]));
    const state = await api.loadVulnerabilityManagementState();
    expect(argsOf(bridge, "agent_vulnerability_findings")).toEqual([
      { query: { status: "open,in_progress,reopened", limit: 20, offset: 0 } },
    ]);
    expect(argsOf(bridge, "agent_vulnerability_remediation_queue")).toEqual([{ query: { limit: 12 } }]);
    expect(argsOf(bridge, "agent_vulnerability_history")).toEqual([{ findingId: "f-1", query: { limit: 20 } }]);
    expect(state.history).toEqual({ finding_id: "f-1", history: [] });
    expect(state.findings[0]).toMatchObject({ id: "f-1", title: "OpenSSL", remediation_priority: "", references: [] });
    expect(state.queue[0]!.asset).toEqual({ hostname: "mini", ip: "", id: "" });
  });

  test.each([
    ["a history that cannot be read", [{ id: "f-1" }], new Error("local-agent unavailable"), 1],
    ["no findings at all", [], {}, 0],
    ["findings that are not a list", "none", {}, 0],
  ])("%s leaves the backlog loaded without a history", async (_case, findings, history, requests) => {
    const { api, bridge } = await loadAdapter(loadWifi, backlogAgent(findings, history));
    const state = await api.loadVulnerabilityManagementState();
    expect(state.history).toBeNull();
    expect(argsOf(bridge, "agent_vulnerability_history")).toHaveLength(requests);
    expect(state.summary).toEqual({ summary: { open: 1 } });
  });
});
