import { describe, expect, test } from "vitest";
import {
  toAssistantApproval,
  toAssistantNotification,
  toAssistantReceipt,
  toAssistantRun,
  toAssistantSession,
  toAssistantSessionDetail,
  toControlRoom,
} from "../../../ui/src/adapters/assistant";
import { argsOf, loadAdapter } from "./support/adapters";

type Json = Record<string, unknown>;

const loadAssistant = () => import("../../../ui/src/adapters/assistant");

const session = (overrides: Json = {}): Json => ({
  id: "s-1",
  owner_user_id: "u-1",
  title: "Desktop protection lane",
  surface: "desktop_suite",
  status: "active",
  created_at: "2026-03-01T10:00:00Z",
  updated_at: "2026-03-01T10:05:00Z",
  ...overrides,
});

const run = (overrides: Json = {}): Json => ({
  id: "r-1",
  session_id: "s-1",
  status: "completed",
  persona_id: "threat_analyst",
  title: "Brief",
  reply: "All clear.",
  created_at: "t",
  updated_at: "t",
  ...overrides,
});

const approval = (overrides: Json = {}): Json => ({
  id: "a-1",
  session_id: "s-1",
  run_id: "r-1",
  task_id: "t-1",
  domain: "network",
  title: "Enforce DNS",
  detail: "Strict mode",
  requested_by: "threat_analyst",
  created_at: "t",
  updated_at: "t",
  status: "pending",
  risk_class: "high",
  ...overrides,
});

const notification = (overrides: Json = {}): Json => ({
  id: "n-1",
  user_id: "u-1",
  title: "Route drift",
  body: "Twice in an hour",
  created_at: "t",
  updated_at: "t",
  severity: "warn",
  status: "unread",
  ...overrides,
});

const receipt = (overrides: Json = {}): Json => ({
  id: "rc-1",
  session_id: "s-1",
  run_id: "r-1",
  task_id: "t-1",
  tool_name: "dns.set",
  domain: "network",
  summary: "Enforce DNS",
  created_at: "t",
  updated_at: "t",
  status: "completed",
  approval_state: "approved",
  ...overrides,
});

const pick = (value: unknown, key: string) => (value === null ? null : (value as Json)[key]);

describe("record readers", () => {
  test.each([
    [
      "a camelCase owner is found",
      toAssistantSession(session({ owner_user_id: undefined, ownerUserId: "u-2" })),
      "owner_user_id",
      "u-2",
    ],
    [
      "a null snake key falls back to camelCase",
      toAssistantSession(session({ current_persona_id: null, currentPersonaId: "analyst" })),
      "current_persona_id",
      "analyst",
    ],
    ["a title of blanks drops the session", toAssistantSession(session({ title: "   " })), "id", null],
    ["a numeric title drops the session", toAssistantSession(session({ title: 7 })), "id", null],
    ["texts are trimmed", toAssistantSession(session({ title: "  Lane  " })), "title", "Lane"],
    ["confidence as text keeps its fraction", toAssistantRun(run({ confidence: "87.5" })), "confidence", 87.5],
    ["confidence above 100 is 100", toAssistantRun(run({ confidence: 140 })), "confidence", 100],
    ["a negative confidence is 0", toAssistantRun(run({ confidence: -3 })), "confidence", 0],
    ["a confidence that is no number is 0", toAssistantRun(run({ confidence: "high" })), "confidence", 0],
    ["requires_approval TRUE as text", toAssistantRun(run({ requires_approval: " TRUE " })), "requires_approval", true],
    [
      "requires_approval yes keeps the default",
      toAssistantRun(run({ requires_approval: "yes" })),
      "requires_approval",
      false,
    ],
    [
      "an unknown approval status reads pending",
      toAssistantApproval(approval({ status: "escalated" })),
      "status",
      "pending",
    ],
    [
      "an unknown risk class reads medium",
      toAssistantApproval(approval({ risk_class: "severe" })),
      "risk_class",
      "medium",
    ],
    ["an approval without status is dropped", toAssistantApproval(approval({ status: undefined })), "id", null],
    [
      "a camelCase approval key is found",
      toAssistantApproval(approval({ run_id: undefined, runId: "r-9" })),
      "run_id",
      "r-9",
    ],
    ["an unknown severity reads info", toAssistantNotification(notification({ severity: "loud" })), "severity", "info"],
    [
      "an unknown notification status reads unread",
      toAssistantNotification(notification({ status: "x" })),
      "status",
      "unread",
    ],
    ["a notification without severity is dropped", toAssistantNotification(notification({ severity: 3 })), "id", null],
    ["an unknown receipt status reads queued", toAssistantReceipt(receipt({ status: "running" })), "status", "queued"],
    [
      "an unknown approval state reads not_required",
      toAssistantReceipt(receipt({ approval_state: "?" })),
      "approval_state",
      "not_required",
    ],
    ["a receipt without risk class reads medium", toAssistantReceipt(receipt()), "risk_class", "medium"],
  ])("%s", (_, record, key, expected) => {
    expect(pick(record, key)).toEqual(expected);
  });

  test("a run's trace, tasks and sources: defaults, clean text lists, invalid entries dropped", () => {
    const read = toAssistantRun(
      run({
        trace: { matched_signals: [" drift ", "", 4, "dns"], providerFallback: "cached_answer" },
        tasks: [
          { id: "t-1", title: "DNS", detail: "Strict", domain: "network", risk_class: "critical" },
          { id: "t-2", title: "", detail: "x", domain: "y" },
        ],
        sources: [{ id: "src", label: "Status", detail: "Live", status: "stale" }, "junk"],
      }),
    )!;
    expect(read.trace).toEqual({
      matched_signals: ["drift", "dns"],
      follow_ups: [],
      policy_decision: "guided_review",
      provider_fallback: "cached_answer",
    });
    expect(read.tasks.map((task) => [task.id, task.risk_class, task.status])).toEqual([["t-1", "medium", "pending"]]);
    expect(read.sources.map((source) => [source.id, source.status, source.href])).toEqual([
      ["src", "unavailable", null],
    ]);
  });

  test("a compensation plan keeps only what the agent sent, under its own key names", () => {
    const plan = (value: unknown) => toAssistantReceipt(receipt({ compensation_plan: value }))!.compensation_plan;
    expect(plan(undefined)).toEqual({});
    expect(plan({ available: " True ", steps: [" undo ", "", 3] })).toEqual({ available: true, steps: ["undo"] });
    expect(plan({ available: "yes", steps: "undo" })).toEqual({ available: false });
    expect(plan({ Available: true, allSteps: ["x"] })).toEqual({});
  });

  test("a detail needs a valid session; its lists drop invalid entries and keep the agent's order", () => {
    expect(toAssistantSessionDetail({ session: session({ id: "" }), runs: [run()] })).toBeNull();
    const detail = toAssistantSessionDetail({
      session: session(),
      messages: [{ id: "m-1", session_id: "s-1", content: "Hi", created_at: "t", role: "operator" }, { id: "m-2" }],
      runs: [run({ id: "r-2" }), run({ id: "r-1" })],
      approvals: [approval(), approval({ id: "a-2", title: null })],
    })!;
    expect(detail.messages.map((message) => message.role)).toEqual(["assistant"]);
    expect(detail.runs.map((entry) => entry.id)).toEqual(["r-2", "r-1"]);
    expect(detail.approvals.map((entry) => entry.id)).toEqual(["a-1"]);
    expect(detail.receipts).toEqual([]);
  });

  test("a control room comes from control_room when it has members, else from the reply itself", () => {
    const room = { generated_at: "t", headline: "Quiet", summary: "All clear", tone: "calm" };
    expect(toControlRoom({ control_room: {}, ...room })).toMatchObject({ headline: "Quiet", tone: "warn" });
    expect(toControlRoom({ control_room: { ...room, headline: "Nested" } })?.headline).toBe("Nested");
    expect(toControlRoom({ control_room: { ...room, headline: undefined } })).toBeNull();
    const read = toControlRoom({
      ...room,
      bands: [
        { label: "Queue", value: "2/1", detail: "Two pending", tone: "critical" },
        { label: "Score", value: 7, detail: "numeric" },
        { label: "Supply", value: "--", detail: "none", tone: "loud" },
      ],
      recommendations: [{ title: "Burn down", detail: "Clear them" }, { title: "No detail" }],
    })!;
    expect(read.bands.map((band) => [band.label, band.tone])).toEqual([
      ["Queue", "critical"],
      ["Supply", "warn"],
    ]);
    expect(read.recommendations).toEqual([{ title: "Burn down", detail: "Clear them" }]);
  });
});

describe("suite API members", () => {
  test("list limits are bounded to 1..20 with their defaults; a bare array reads like the wrapped list", async () => {
    const { api, bridge } = await loadAdapter(loadAssistant, {
      agent_assistant_sessions: (args: Json | undefined) =>
        args?.limit === 6 ? [session()] : { sessions: [session(), "junk"] },
      agent_assistant_notifications: (args: Json | undefined) =>
        args?.limit === 1 ? { notes: [notification()] } : [notification()],
    });
    expect((await api.listAssistantSessions()).map((entry) => entry.id)).toEqual(["s-1"]);
    expect(await api.listAssistantSessions(40)).toHaveLength(1);
    await api.listAssistantSessions(0);
    expect(argsOf(bridge, "agent_assistant_sessions")).toEqual([{ limit: 6 }, { limit: 20 }, { limit: 1 }]);
    expect(await api.listAssistantNotifications()).toHaveLength(1);
    expect(await api.listAssistantNotifications(0)).toEqual([]);
    expect(argsOf(bridge, "agent_assistant_notifications")).toEqual([{ limit: 8 }, { limit: 1 }]);
  });

  test("a new session leaves out absent members; a reply without a session fails", async () => {
    const { api, bridge } = await loadAdapter(loadAssistant, {
      agent_assistant_create_session: (args: Json | undefined) =>
        (args?.request as Json).title ? { session: session() } : {},
    });
    const created = await api.createAssistantSession({ title: "Lane", surface: "desktop_suite" });
    expect(created.session.id).toBe("s-1");
    await expect(api.createAssistantSession({ opening_message: "Hi" })).rejects.toThrow(
      "Assistant session payload was invalid",
    );
    expect(argsOf(bridge, "agent_assistant_create_session")).toEqual([
      { request: { title: "Lane", surface: "desktop_suite" } },
      { request: { opening_message: "Hi" } },
    ]);
  });

  test("a not_found failure reads as null; any other failure passes on", async () => {
    const missing = "approval_not_found: no assistant approval a-9 (requestId req-4)";
    const { api, bridge } = await loadAdapter(loadAssistant, {
      agent_assistant_decide_approval: (args: Json | undefined) => {
        if (args?.approvalId === "a-9") throw new Error(missing);
        if (args?.approvalId === "a-down") throw new Error("local-agent unavailable");
        return { approval: approval({ status: "approved" }) };
      },
      agent_assistant_session: new Error("NOT_FOUND: gone"),
      agent_assistant_update_notification_status: notification({ status: "seen" }),
      agent_assistant_control_room: new Error("local-agent error (502 Bad Gateway)"),
    });
    expect(await api.decideAssistantApproval("a-9", { decision: "approved" })).toBeNull();
    await expect(api.decideAssistantApproval("a-down", { decision: "approved" })).rejects.toBe(
      "local-agent unavailable",
    );
    expect((await api.decideAssistantApproval("a-1", { decision: "approved", reason: "r" }))?.status).toBe("approved");
    expect(argsOf(bridge, "agent_assistant_decide_approval").map((args: Json | undefined) => args?.request)).toEqual([
      { decision: "approved" },
      { decision: "approved" },
      { decision: "approved", reason: "r" },
    ]);
    expect(await api.getAssistantSession("s-1")).toBeNull();
    expect((await api.updateAssistantNotificationStatus("n-1", { status: "seen" }))?.status).toBe("seen");
    await expect(api.loadAssistantControlRoom()).rejects.toBe("local-agent error (502 Bad Gateway)");
    expect(argsOf(bridge, "agent_assistant_control_room")).toEqual([{ limit: 12 }]);
  });
});
