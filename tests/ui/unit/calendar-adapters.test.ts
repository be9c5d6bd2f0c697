// The secure calendar adapters against a stand-in native bridge.
import { describe, expect, test } from "vitest";
import type { CalendarSuiteMembers } from "../../../ui/src/contracts/suite/calendar";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter, sentPolicy } from "./support/adapters";

type Json = Record<string, unknown>;
const loadCalendar = () => import("../../../ui/src/adapters/calendar");

const calendarPolicy = (overrides: Json = {}): Json => ({
  retention_days: 90,
  enabled: true,
  capability_id: "secure-calendar",
  entitlement: { antivirus_tier: "premium", scam_protection_enabled: true, web_reputation_enabled: false, seats: 3 },
  controls: {
    malicious_link_scanning: true,
    invite_spoofing_detection: true,
    sensitive_data_leak_detection: true,
    reputation_correlation: false,
    beta_flag: true,
  },
  thresholds: { warn: 45, block: 75, review: 60 },
  outcomes: { clean: "allow", malicious: "block" },
  submission_limits: { window_minutes: 15, max_submissions_per_window: 30, burst: 5 },
  ...overrides,
});

function calendarAgent(policy: Json, extra: Record<string, Reply> = {}) {
  return {
    agent_secure_calendar_policy: { version: 3, policy },
    agent_secure_calendar_events: {
      assessments: [{ verdict: "clean", link_assessments: [{ url: "https://a" }, 5] }, "x"],
    },
    agent_secure_calendar_policy_update: {},
    agent_secure_calendar_evaluate: { result: { verdict: "clean" } },
    ...extra,
  };
}

const sentUpdate = (bridge: Parameters<typeof argsOf>[0]) =>
  sentPolicy(bridge, "agent_secure_calendar_policy_update", 3);

test("a load reads policy and events at once and shapes the assessments", async () => {
  const { api, bridge } = await loadAdapter(loadCalendar, calendarAgent(calendarPolicy()));
  const state = await api.loadSecureCalendarState();
  expect(bridge.names()).toEqual(["agent_secure_calendar_policy", "agent_secure_calendar_events"]);
  expect(state.assessments).toHaveLength(1);
  expect(state.assessments[0]).toMatchObject({
    verdict: "clean",
    incident_id: "",
    reasons: [],
    data_leak_findings: [],
    link_assessments: [{ url: "https://a", domain: "", categories: [], risk_score: 0 }],
  });
  bridge.replies.agent_secure_calendar_events = { assessments: null };
  expect((await api.loadSecureCalendarState()).assessments).toEqual([]);
  bridge.replies.agent_secure_calendar_policy = new Error("local-agent unavailable");
  await expect(api.loadSecureCalendarState()).rejects.toBe("local-agent unavailable");
});

type Change = (api: CalendarSuiteMembers) => Promise<unknown>;
const tighten: Change = (api) => api.adjustSecureCalendarThresholds("tighten");
const relax: Change = (api) => api.adjustSecureCalendarThresholds("relax");
const reputation: Change = (api) => api.toggleSecureCalendarReputationCorrelation();

describe("a policy change sends the known members only, its thresholds kept apart", () => {
  test("exactly the handled members go back, in their order, with the change", async () => {
    const { api, bridge } = await loadAdapter(loadCalendar, calendarAgent(calendarPolicy()));
    await api.setSecureCalendarEnabled(false);
    const policy = sentUpdate(bridge);
    expect(policy).toEqual({
      enabled: false,
      capability_id: "secure-calendar",
      entitlement: { antivirus_tier: "premium", scam_protection_enabled: true, web_reputation_enabled: false },
      controls: {
        malicious_link_scanning: true,
        invite_spoofing_detection: true,
        sensitive_data_leak_detection: true,
        reputation_correlation: false,
      },
      thresholds: { warn: 45, block: 75 },
      outcomes: { clean: "allow", malicious: "block" },
      submission_limits: { window_minutes: 15, max_submissions_per_window: 30 },
    });
    expect(Object.keys(policy)).toEqual([
      "enabled",
      "capability_id",
      "entitlement",
      "controls",
      "thresholds",
      "outcomes",
      "submission_limits",
    ]);
    expect(bridge.names().slice(-2)).toEqual(["agent_secure_calendar_policy", "agent_secure_calendar_events"]);
  });

  test.each<[string, Json | undefined, Change, Json]>([
    ["tightening 0 / 10", { warn: 0, block: 10 }, tighten, { warn: 0, block: 10 }],
    ["relaxing 95 / 100", { warn: 95, block: 100 }, relax, { warn: 90, block: 100 }],
    ["any change of 80 / 50", { warn: 80, block: 50 }, reputation, { warn: 80, block: 90 }],
    ["tightening 40 / 70", { warn: 40, block: 70 }, tighten, { warn: 35, block: 65 }],
    ["relaxing 40 / 70", { warn: 40, block: 70 }, relax, { warn: 45, block: 75 }],
    [
      "any direction but tighten",
      { warn: 40, block: 70 },
      (api) => api.adjustSecureCalendarThresholds("loosen"),
      { warn: 45, block: 75 },
    ],
    ["fractions and scores beyond the range", { warn: 12.6, block: 140 }, reputation, { warn: 13, block: 100 }],
    ["thresholds that are no numbers", { warn: "high", block: null }, reputation, { warn: 0, block: 10 }],
    ["no thresholds at all", undefined, tighten, { warn: 0, block: 10 }],
  ])("%s", async (_case, thresholds, change, sent) => {
    const { api, bridge } = await loadAdapter(loadCalendar, calendarAgent(calendarPolicy({ thresholds })));
    await change(api);
    expect(sentUpdate(bridge).thresholds).toEqual(sent);
  });

  test("reputation correlation is inverted from the policy just read", async () => {
    const { api, bridge } = await loadAdapter(loadCalendar, calendarAgent(calendarPolicy()));
    await api.toggleSecureCalendarReputationCorrelation();
    expect((sentUpdate(bridge).controls as Json).reputation_correlation).toBe(true);
  });
});

test("an evaluation sends the request as built and answers with the reply, without a load", async () => {
  const { api, bridge } = await loadAdapter(loadCalendar, calendarAgent(calendarPolicy()));
  const request = {
    provider: "ical",
    organizer_email: "a@b.example",
    organizer_domain_authenticated: true,
    title: "Sync",
    visibility: "private" as const,
    attendees: [],
    links: [],
    metadata: { source: "desktop_suite", device_view: "Mac" },
  };
  expect(await api.evaluateSecureCalendar(request)).toEqual({ result: { verdict: "clean" } });
  expect(argsOf(bridge, "agent_secure_calendar_evaluate")).toEqual([{ request }]);
  expect(bridge.names()).toEqual(["agent_secure_calendar_evaluate"]);
});
