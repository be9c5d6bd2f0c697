import { describe, expect, test } from "vitest";
import {
  agentTimeLabel,
  firewallEventApp,
  firewallReasonText,
  firewallRuleScope,
  firewallVersionSummary,
  idsIpsVersionSummary,
  versionFetchLimit,
} from "../../../ui/src/adapters/firewall";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

const loadFirewall = () => import("../../../ui/src/adapters/firewall");

type Json = Record<string, unknown>;

const rule = (id: string, overrides: Json = {}): Json => ({
  id,
  name: `Rule ${id}`,
  enabled: true,
  priority: 10,
  action: "block",
  direction: "egress",
  protocol: "any",
  applications: [],
  destinations: [],
  ports: [],
  ...overrides,
});

/** A firewall policy with members this interface never reads, at every level. */
const firewallPolicy = (overrides: Json = {}): Json => ({
  enabled: true,
  default_action: { ingress: "block", egress: "allow", log_level: "verbose" },
  rules: [rule("r1", { schedule: { active_hours: "always" } }), rule("r2", { action: "allow" })],
  geo_fencing: { enabled: true, blocked_countries: ["KP"] },
  ...overrides,
});

function firewallAgent(policy: Json, extra: Record<string, Reply> = {}) {
  return {
    agent_firewall_policy: { version: 7, updated_at: "", policy },
    agent_firewall_summary: {},
    agent_firewall_policy_versions: { versions: [] },
    agent_firewall_policy_update: {},
    agent_firewall_policy_rollback: {},
    ...extra,
  };
}

/** The policy the one update of the call sent, after checking it named the version read. */
function sentPolicy(
  bridge: Awaited<ReturnType<typeof loadAdapter>>["bridge"],
  command = "agent_firewall_policy_update",
) {
  const updates = argsOf(bridge, command);
  expect(updates).toHaveLength(1);
  const request = updates[0]!.request as { base_version: number; policy: Json };
  expect(request.base_version).toBe(7);
  return request.policy;
}

describe("firewall changes are a read-modify-write of the whole policy", () => {
  test.each([
    ["balanced", { ingress: "block", egress: "allow" }, { ingress: "block", egress: "block" }],
    ["balanced the other way round", { ingress: "allow", egress: "block" }, { ingress: "block", egress: "block" }],
    ["lockdown", { ingress: "block", egress: "block" }, { ingress: "allow", egress: "allow" }],
    ["monitor", { ingress: "allow", egress: "allow" }, { ingress: "block", egress: "allow" }],
  ])("cycling from %s turns the firewall on and keeps every member it does not change", async (_mode, from, to) => {
    const before = firewallPolicy({ enabled: false, default_action: { ...from, log_level: "verbose" } });
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(before));
    await api.cycleSmartFirewallMode();
    expect(sentPolicy(bridge)).toEqual({ ...before, enabled: true, default_action: { ...to, log_level: "verbose" } });
    // The change is read, sent and then the whole state is loaded again.
    expect(bridge.names().slice(0, 2)).toEqual(["agent_firewall_policy", "agent_firewall_policy_update"]);
    expect(bridge.names()).toContain("agent_firewall_summary");
  });

  test.each([
    ["pausing", (api: FirewallApi) => api.setSmartFirewallEnabled(false), (p: Json) => ({ ...p, enabled: false })],
    [
      "toggling a rule",
      (api: FirewallApi) => api.toggleSmartFirewallRule("r1"),
      (p: Json) => ({ ...p, rules: [{ ...(p.rules as Json[])[0], enabled: false }, (p.rules as Json[])[1]] }),
    ],
    [
      "flipping a rule's action",
      (api: FirewallApi) => api.flipSmartFirewallRuleAction("r2"),
      (p: Json) => ({ ...p, rules: [(p.rules as Json[])[0], { ...(p.rules as Json[])[1], action: "block" }] }),
    ],
    ["a rule id the policy no longer has", (api: FirewallApi) => api.toggleSmartFirewallRule("gone"), (p: Json) => p],
  ])("%s sends the policy with that one change", async (_case, change, expected) => {
    const before = firewallPolicy();
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(before));
    await change(api);
    expect(sentPolicy(bridge)).toEqual(expected(before));
  });

  test.each([
    ["without a version", { policy: firewallPolicy() }],
    ["without a policy object", { version: 7, policy: null }],
  ])("a policy read %s is not changed at all", async (_case, reply) => {
    const { api, bridge } = await loadAdapter(loadFirewall, {
      ...firewallAgent(firewallPolicy()),
      agent_firewall_policy: reply,
    });
    await expect(api.setSmartFirewallEnabled(true)).rejects.toThrow();
    expect(argsOf(bridge, "agent_firewall_policy_update")).toEqual([]);
  });

  test("a rollback names the version read and the version to restore", async () => {
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(firewallPolicy()));
    await api.rollbackSmartFirewallPolicy(2);
    expect(argsOf(bridge, "agent_firewall_policy_rollback")).toEqual([
      { request: { base_version: 7, target_version: 2 } },
    ]);
    expect(argsOf(bridge, "agent_firewall_policy_update")).toEqual([]);
  });
});

type FirewallApi = Awaited<ReturnType<typeof loadAdapter>>["api"];

describe("quick allow", () => {
  const blockedEvent = { id: "e1", app: "Safari", destination: " Tracker.Example ", port: 443, decision: "block" };

  test("puts a new allow rule first and moves the others down, stopping at 1,000,000", async () => {
    const priorities = [1, 999_999, 1_000_000, 2_000_000];
    const before = firewallPolicy({
      enabled: false,
      rules: priorities.map((priority, i) => rule(`r${i}`, { priority })),
    });
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(before));
    await api.allowSmartFirewallDestination(blockedEvent);
    const sent = sentPolicy(bridge);
    const [added, ...moved] = sent.rules as Json[];
    expect(added).toEqual({
      id: expect.stringMatching(/^desktop-suite-allow-[0-9a-f-]{36}$/),
      name: "Desktop allow tracker.example",
      enabled: true,
      priority: 1,
      action: "allow",
      direction: "egress",
      protocol: "any",
      applications: [],
      destinations: ["tracker.example"],
      ports: [{ from: 443, to: 443 }],
      metadata: { source: "desktop_suite_firewall_quick_allow", surface: "desktop_suite", app: "Safari" },
    });
    expect(moved.map((entry) => entry.priority)).toEqual([2, 1_000_000, 1_000_000, 2_000_000]);
    expect([sent.enabled, sent.geo_fencing]).toEqual([true, before.geo_fencing]);
  });

  test.each([
    ["an enabled allow rule already covers it", { enabled: true }, false],
    ["only a disabled allow rule names it", { enabled: false }, true],
  ])("when %s", async (_case, overrides, adds) => {
    const covering = rule("allow-1", { action: "allow", destinations: ["  TRACKER.example"], ...overrides });
    const before = firewallPolicy({ rules: [covering] });
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(before));
    await api.allowSmartFirewallDestination({ ...blockedEvent, port: 0 });
    const sent = sentPolicy(bridge);
    if (!adds) expect(sent).toEqual(before);
    else expect((sent.rules as Json[])[0]).toMatchObject({ destinations: ["tracker.example"], ports: [] });
  });

  test("an event without a destination only reloads", async () => {
    const { api, bridge } = await loadAdapter(loadFirewall, firewallAgent(firewallPolicy()));
    await api.allowSmartFirewallDestination({ ...blockedEvent, destination: "  " });
    expect(bridge.names()).not.toContain("agent_firewall_policy_update");
    expect(bridge.names()).toContain("agent_firewall_summary");
  });
});

describe("the firewall state", () => {
  test("older versions are fetched a few at a time; one that fails keeps what the version list says", async () => {
    let inFlight = 0;
    let mostAtOnce = 0;
    const versions = Array.from({ length: 11 }, (_, index) => ({
      version: index + 1,
      is_current: index === 10,
      updated_at: "",
      policy_hash: `hash${index + 1}-abcdefgh`,
      rule_count: 9,
      enabled: false,
    }));
    const current = firewallPolicy({ default_action: { ingress: "allow", egress: "allow" } });
    const { api, bridge } = await loadAdapter(
      loadFirewall,
      firewallAgent(current, {
        agent_firewall_policy_versions: { versions },
        agent_firewall_policy_version: async (args: Record<string, unknown> | undefined) => {
          inFlight += 1;
          mostAtOnce = Math.max(mostAtOnce, inFlight);
          await new Promise((resolve) => setTimeout(resolve, 5));
          inFlight -= 1;
          if (args!.version === 3) throw new Error("local-agent unavailable");
          return {
            version: args!.version,
            policy: firewallPolicy({ default_action: { ingress: "block", egress: "block" } }),
          };
        },
      }),
    );
    const state = await api.loadSmartFirewallState();
    expect(argsOf(bridge, "agent_firewall_policy_version")).toHaveLength(10);
    expect(mostAtOnce).toBe(versionFetchLimit);
    expect(state.policyVersions.map((row) => row.version)).toEqual([11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
    expect(state.policyVersions[0]).toMatchObject({
      summary: "2 active rules • Monitor mode • hash hash11-a",
      mode: "monitor",
    });
    expect(state.policyVersions[1]).toMatchObject({
      summary: "2 active rules • Lockdown mode • hash hash10-a",
      enabled: true,
    });
    // The one that failed: the list's count and flag, and the current policy's mode.
    expect(state.policyVersions[8]).toEqual({
      version: 3,
      createdAt: "Unavailable",
      summary: "9 rules • hash hash3-ab",
      enabled: false,
      mode: "monitor",
    });
  });

  test("rules in priority order with their hits; events, counts and the message from the summary", async () => {
    const { api } = await loadAdapter(
      loadFirewall,
      firewallAgent(
        firewallPolicy({
          rules: [rule("late", { priority: 50 }), rule("first", { priority: 5 }), rule("tie", { priority: 50 })],
        }),
        {
          agent_firewall_summary: {
            window_days: 3,
            activity: { blocked_events: 12, total_events: 400 },
            matched_rules: [
              { matched_rule_id: "late", count: 1 },
              { count: 99 },
              { matched_rule_id: "late", count: 4 },
            ],
            recent_blocks: [
              {
                id: "e1",
                destination: "x.example",
                decision: "block",
                reason: "default_policy",
                metadata: { app_name: "Mail" },
              },
            ],
          },
        },
      ),
    );
    const state = await api.loadSmartFirewallState();
    expect(state.rules.map((row) => [row.id, row.hits])).toEqual([
      ["first", 0],
      ["late", 4],
      ["tie", 0],
    ]);
    expect(state.events).toEqual([
      {
        id: "e1",
        app: "Mail",
        destination: "x.example",
        port: 0,
        decision: "block",
        reason: "Default policy",
        timestamp: "Unavailable",
      },
    ]);
    expect([state.blockedCount, state.totalCount, state.currentVersion]).toEqual([12, 400, 7]);
    expect(state.message).toBe("Smart Firewall refreshed. 12 blocked flow(s) in the last 3 day(s).");
  });

  test.each([
    [{ enabled: false }, {}, "Smart Firewall is paused."],
    [{}, { activity: { blocked_events: 0 } }, "Smart Firewall refreshed in Balanced mode."],
  ])("message for %j and summary %j", async (overrides, summary, message) => {
    const { api } = await loadAdapter(
      loadFirewall,
      firewallAgent(firewallPolicy(overrides), { agent_firewall_summary: summary }),
    );
    const state = await api.loadSmartFirewallState();
    expect([state.message, state.events]).toEqual([message, []]);
  });
});

describe("firewall texts", () => {
  test.each([
    [
      {
        direction: "both",
        ports: [
          { from: 443, to: 443 },
          { from: 8000, to: 8080 },
        ],
        protocol: "tcp",
      },
      "Any app <-> any destination:443,8000-8080 TCP",
    ],
    [
      { applications: ["Safari", "Mail"], direction: "ingress", destinations: ["a.example", "b.example"] },
      "Safari, Mail <- a.example, b.example",
    ],
    [{ direction: "egress", protocol: "udp", ports: [{ from: 53, to: 53 }] }, "Any app -> any destination:53 UDP"],
    [{ direction: undefined, protocol: undefined }, "Any app -> any destination"],
  ])("scope of %j reads %j", (overrides, scope) => {
    expect(firewallRuleScope(rule("r", overrides))).toBe(scope);
  });

  test.each([
    ["matched_rule", "Block trackers", "Matched rule Block trackers"],
    ["matched_rule", null, "Matched custom rule"],
    ["default_policy", null, "Default policy"],
    ["policy_disabled", null, "Firewall disabled"],
    ["agent_reported", null, "Agent reported"],
    ["rate_limited", null, "rate_limited"],
  ])("reason %s with rule %j reads %j", (reason, name, text) => {
    expect(firewallReasonText(reason, name)).toBe(text);
  });

  test.each([
    [{ metadata: { process_name: "Safari", app_name: "Ignored" }, app_id: "id" }, "Safari"],
    [{ metadata: { app_name: "Mail" }, app_id: "id" }, "Mail"],
    [{ metadata: { process_name: "" }, app_id: "com.vendor.tool" }, "com.vendor.tool"],
    [{ metadata: {} }, "Unknown app"],
  ])("the app of %j is %j", (event, app) => {
    expect(firewallEventApp(event)).toBe(app);
  });

  test("version summaries and agent times", () => {
    const entry = { rule_count: 4, policy_hash: "0123456789abcdef" };
    expect(firewallVersionSummary(entry, null)).toBe("4 rules • hash 01234567");
    expect(
      firewallVersionSummary(entry, {
        policy: firewallPolicy({ default_action: { ingress: "block", egress: "block" } }),
      }),
    ).toBe("2 active rules • Lockdown mode • hash 01234567");
    expect(
      idsIpsVersionSummary({ threshold: 16, block_on_severities: ["high", "critical"], policy_hash: "fedcba9876" }),
    ).toBe("Threshold 16 • high, critical • hash fedcba98");
    expect(idsIpsVersionSummary({ threshold: 24, block_on_severities: [], policy_hash: "" })).toBe(
      "Threshold 24 • none • hash ",
    );
    expect([agentTimeLabel(""), agentTimeLabel(undefined), agentTimeLabel("next week")]).toEqual([
      "Unavailable",
      "Unavailable",
      "next week",
    ]);
  });
});

describe("intrusion prevention", () => {
  const idsIpsPolicy = (overrides: Json = {}): Json => ({
    enabled: true,
    default_mode: "prevent",
    create_incidents: true,
    port_scan_unique_destination_ports_threshold: 16,
    block_on_severities: ["high"],
    signature_bundle: "2026.03",
    ...overrides,
  });

  function idsIpsAgent(policy: Json, extra: Record<string, Reply> = {}) {
    return {
      agent_ids_ips_policy: { version: 7, updated_at: "", policy },
      agent_ids_ips_summary: {},
      agent_ids_ips_policy_versions: { versions: [] },
      agent_ids_ips_alerts: { alerts: [] },
      agent_ids_ips_policy_update: {},
      agent_ids_ips_policy_rollback: {},
      agent_ids_ips_alert_status: {},
      ...extra,
    };
  }

  test.each([
    ["prevent", false, "detect"],
    ["detect", true, "prevent"],
    ["something else", true, "prevent"],
  ])("cycling from %s (enabled %s) sends %s, turned on, with the rest kept", async (mode, enabled, next) => {
    const before = idsIpsPolicy({ default_mode: mode, enabled });
    const { api, bridge } = await loadAdapter(loadFirewall, idsIpsAgent(before));
    await api.cycleIdsIpsMode();
    expect(sentPolicy(bridge, "agent_ids_ips_policy_update")).toEqual({ ...before, enabled: true, default_mode: next });
  });

  test("an alert status change and a rollback send their bodies, then reload", async () => {
    const { api, bridge } = await loadAdapter(loadFirewall, idsIpsAgent(idsIpsPolicy()));
    await api.updateIdsIpsAlertStatus("a/1", "resolved");
    await api.rollbackIdsIpsPolicy(1);
    expect(argsOf(bridge, "agent_ids_ips_alert_status")).toEqual([{ alertId: "a/1", request: { status: "resolved" } }]);
    expect(argsOf(bridge, "agent_ids_ips_policy_rollback")).toEqual([
      { request: { base_version: 7, target_version: 1 } },
    ]);
    expect(bridge.names().filter((name) => name === "agent_ids_ips_alerts")).toHaveLength(2);
  });

  test.each([
    [
      "the summary's open count wins",
      { alert_status_counts: { open: 5 } },
      5,
      "Intrusion Prevention refreshed. 5 alert(s) need review.",
    ],
    ["without it the open alerts are counted", {}, 1, "Intrusion Prevention refreshed. 1 alert(s) need review."],
    [
      "no open alerts, blocked decisions",
      { alert_status_counts: { open: 0 }, activity: { blocked_events: 3 }, window_days: 2 },
      0,
      "Intrusion Prevention refreshed. 3 block decision(s) in the last 2 day(s).",
    ],
    ["nothing to report", { alert_status_counts: { open: 0 } }, 0, "Intrusion Prevention refreshed in Prevent mode."],
  ])("%s", async (_case, summary, open, message) => {
    const { api } = await loadAdapter(
      loadFirewall,
      idsIpsAgent(idsIpsPolicy(), {
        agent_ids_ips_summary: summary,
        agent_ids_ips_alerts: {
          alerts: [
            { id: "a1", status: "open" },
            { id: "a2", status: "resolved" },
          ],
        },
        agent_ids_ips_policy_versions: {
          versions: [
            { version: 1, default_mode: "detect", threshold: 24, block_on_severities: [], policy_hash: "aaaaaaaaaa" },
            {
              version: 2,
              default_mode: "prevent",
              enabled: true,
              threshold: 16,
              block_on_severities: ["high"],
              policy_hash: "bbbbbbbbbb",
            },
          ],
        },
      }),
    );
    const state = await api.loadIdsIpsState();
    expect([state.openAlertCount, state.message]).toEqual([open, message]);
    expect(state.policyVersions.map((row) => [row.version, row.mode, row.enabled])).toEqual([
      [2, "prevent", true],
      [1, "detect", false],
    ]);
  });
});
