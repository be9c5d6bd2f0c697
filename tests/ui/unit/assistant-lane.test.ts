import { afterEach, describe, expect, test, vi } from "vitest";
import type {
  AssistantApproval,
  AssistantNotification,
  AssistantReceipt,
  AssistantRun,
  AssistantSession,
  AssistantSessionDetail,
} from "../../../ui/src/contracts/suite/assistant";
import { localControlRoom, personaLabel } from "../../../ui/src/suite/assistant/control-room";
import { assistantLanePanelHtml } from "../../../ui/src/suite/assistant/lane-panel";
import { settle } from "./support/page";
import { expertState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const session = (id: string, overrides: Partial<AssistantSession> = {}): AssistantSession => ({
  id,
  owner_user_id: "u-1",
  title: `Lane ${id}`,
  surface: "desktop_suite",
  status: "active",
  created_at: "t",
  updated_at: "t",
  tenant_id: null,
  summary: null,
  current_persona_id: null,
  ...overrides,
});

const run = (overrides: Partial<AssistantRun> = {}): AssistantRun => ({
  id: "r-1",
  session_id: "s-1",
  status: "completed",
  persona_id: "threat_analyst",
  title: "Brief",
  reply: "Posture reviewed.",
  created_at: "t",
  updated_at: "t",
  summary: null,
  provider: null,
  model_version: null,
  confidence: 90,
  requires_approval: false,
  tasks: [],
  sources: [{ id: "src", label: "Status", detail: "Live", status: "ok", href: null, freshness: null, metadata: {} }],
  trace: { matched_signals: [], follow_ups: [], policy_decision: "auto_execute", provider_fallback: "none" },
  ...overrides,
});

const approval = (id: string, overrides: Partial<AssistantApproval> = {}): AssistantApproval => ({
  id,
  session_id: "s-1",
  run_id: "r-1",
  task_id: `t-${id}`,
  domain: "network",
  title: `Approve ${id}`,
  detail: "Strict DNS",
  requested_by: "threat_analyst",
  created_at: "t",
  updated_at: "t",
  status: "pending",
  risk_class: "medium",
  decision_reason: null,
  ...overrides,
});

const notification = (id: string, overrides: Partial<AssistantNotification> = {}): AssistantNotification => ({
  id,
  user_id: "u-1",
  title: `Notice ${id}`,
  body: "Body",
  created_at: "t",
  updated_at: "t",
  severity: "info",
  status: "unread",
  tenant_id: null,
  session_id: null,
  approval_id: null,
  ...overrides,
});

const receipt = (id: string, status: AssistantReceipt["status"]): AssistantReceipt => ({
  id,
  session_id: "s-1",
  run_id: "r-1",
  task_id: "t",
  tool_name: "dns.set",
  domain: "network",
  summary: `Receipt ${id}`,
  created_at: "t",
  updated_at: "t",
  status,
  approval_state: "approved",
  risk_class: "medium",
  action_label: null,
  action_target: null,
  completed_at: null,
  result_payload: {},
  compensation_plan: {},
});

const detailOf = (overrides: Partial<AssistantSessionDetail> = {}): AssistantSessionDetail => ({
  session: session("s-1"),
  messages: [],
  runs: [run()],
  approvals: [],
  receipts: [receipt("rc-1", "completed")],
  ...overrides,
});

const bandsOf = (room: ReturnType<typeof localControlRoom>) =>
  room.bands.map((band) => [band.label, band.value, band.tone]);

describe("the local control room", () => {
  test("with nothing loaded: warn, the four empty bands and only the quiet-window move", () => {
    const room = localControlRoom([], [], null, new Date("2026-03-01T10:00:00Z"));
    expect([room.tone, room.headline, room.generated_at]).toEqual([
      "warn",
      "This Mac is covered, but the mesh is under pressure",
      "2026-03-01T10:00:00.000Z",
    ]);
    expect(bandsOf(room)).toEqual([
      ["Autonomy frame", "guided review", "warn"],
      ["Human queue", "0/0", "ok"],
      ["Knowledge supply", "--", "warn"],
      ["Execution discipline", "0/0", "warn"],
    ]);
    expect(room.recommendations.map((move) => move.title)).toEqual(["Use the quiet window"]);
  });

  test.each<[string, AssistantNotification[], Partial<AssistantSessionDetail>, string, [string, string, string][]]>([
    [
      "a clean auto-executing run",
      [],
      {},
      "ok",
      [
        ["Autonomy frame", "auto execute", "ok"],
        ["Human queue", "0/0", "ok"],
        ["Knowledge supply", "1/1", "ok"],
        ["Execution discipline", "1/1", "ok"],
      ],
    ],
    [
      "confidence 74 makes execution warn",
      [],
      { runs: [run({ confidence: 74 })] },
      "ok",
      [
        ["Autonomy frame", "auto execute", "ok"],
        ["Human queue", "0/0", "ok"],
        ["Knowledge supply", "1/1", "ok"],
        ["Execution discipline", "1/1", "warn"],
      ],
    ],
    [
      "confidence 75 without receipts still counts the run as one",
      [],
      { runs: [run({ confidence: 75 })], receipts: [] },
      "ok",
      [
        ["Autonomy frame", "auto execute", "ok"],
        ["Human queue", "0/0", "ok"],
        ["Knowledge supply", "1/1", "ok"],
        ["Execution discipline", "0/1", "ok"],
      ],
    ],
    [
      "a critical unread notice",
      [
        notification("n-1", { severity: "critical" }),
        notification("n-2", { status: "dismissed", severity: "critical" }),
      ],
      {},
      "critical",
      [
        ["Autonomy frame", "auto execute", "ok"],
        ["Human queue", "0/1", "critical"],
        ["Knowledge supply", "1/1", "ok"],
        ["Execution discipline", "1/1", "ok"],
      ],
    ],
    [
      "a degraded provider, a constrained source and a pending approval",
      [],
      {
        approvals: [approval("a-1"), approval("a-2", { status: "approved", risk_class: "high" })],
        runs: [
          run({
            trace: {
              matched_signals: [],
              follow_ups: [],
              policy_decision: "guided_review",
              provider_fallback: "cached_rules",
            },
            sources: [...run().sources, { ...run().sources[0]!, id: "s2", status: "restricted" }],
          }),
        ],
      },
      "warn",
      [
        ["Autonomy frame", "guided review", "warn"],
        ["Human queue", "1/0", "warn"],
        ["Knowledge supply", "1/2", "warn"],
        ["Execution discipline", "1/1", "ok"],
      ],
    ],
    [
      "a failed receipt",
      [],
      { receipts: [receipt("rc-1", "failed"), receipt("rc-2", "completed")] },
      "critical",
      [
        ["Autonomy frame", "auto execute", "ok"],
        ["Human queue", "0/0", "ok"],
        ["Knowledge supply", "1/1", "ok"],
        ["Execution discipline", "1/2", "critical"],
      ],
    ],
  ])("%s", (_, notifications, detail, tone, bands) => {
    const room = localControlRoom([], notifications, detailOf(detail));
    expect(room.tone).toBe(tone);
    expect(bandsOf(room)).toEqual(bands);
  });

  test("the band details and the moves follow what presses", () => {
    const room = localControlRoom(
      [],
      [notification("n-1", { severity: "critical" })],
      detailOf({
        approvals: [approval("a-1", { risk_class: "high" })],
        runs: [
          run({
            trace: {
              matched_signals: [],
              follow_ups: [],
              policy_decision: "guided_review",
              provider_fallback: "cached_rules",
            },
          }),
        ],
      }),
    );
    expect(room.bands.map((band) => band.detail)).toEqual([
      "Threat Analyst is the active specialist for this Mac.",
      "1 pending approval(s) and 1 critical unread signal(s) are pacing this Mac.",
      "cached rules is shaping the current assistant answer.",
      "0 failed receipt(s) logged with 90% confidence on the latest run.",
    ]);
    expect(room.recommendations.map((move) => move.title)).toEqual([
      "Burn down approvals before widening scope",
      "Tighten evidence quality on the next run",
    ]);
  });

  test("without a run the frame names the session's persona", () => {
    const room = localControlRoom([session("s-1", { current_persona_id: "privacy_coach" })], [], null);
    expect(room.bands[0]?.value).toBe("Privacy Coach");
    expect([personaLabel(""), personaLabel(null), personaLabel("threat_analyst")]).toEqual([
      "Warderlyn",
      "Warderlyn",
      "Threat Analyst",
    ]);
  });
});

describe("the lane panel", () => {
  test("two of three pending approvals, live notices only, receipts and the head counts", () => {
    const state = expertState({
      assistantSessions: [session("s-1"), session("s-2")],
      assistantCurrentSessionId: "s-2",
      assistantDetail: detailOf({
        session: session("s-2"),
        approvals: [approval("a-1"), approval("a-2"), approval("a-3")],
        receipts: [receipt("rc-1", "awaiting_approval")],
      }),
      assistantNotifications: [
        notification("n-1"),
        notification("n-2", { status: "dismissed" }),
        notification("n-3", { status: "seen" }),
      ],
      assistantDecisionBusyId: "a-2",
    });
    const host = renderPage(assistantLanePanelHtml, state);
    expect(host.textContent).toContain("2 pending approval(s) • 2 live notice(s)");
    expect(texts(host, "[data-suite-action='assistant-approval']")).toEqual([
      "Approve",
      "Reject",
      "Working...",
      "Working...",
    ]);
    expect(texts(host, "[data-suite-action='assistant-notification']")).toEqual(["Acknowledge", "Dismiss", "Dismiss"]);
    expect(texts(host, "[data-suite-action='assistant-session']")).toEqual(["Open Lane s-1", "Lane s-2"]);
    expect(texts(host, "[data-suite-action='assistant-send']")).toEqual(["Send to current lane"]);
    expect(host.textContent).toContain("dns.set • network • awaiting approval");
    expect(host.querySelector("textarea#suite-assistant-prompt")?.textContent).toBe("");
  });

  test("the shown control room's tone and bars, and agent texts kept as text", () => {
    const state = expertState({
      assistantControlRoom: {
        generated_at: "t",
        headline: hostile,
        summary: "s",
        tone: "critical",
        bands: [{ label: "Queue", value: "3/1", detail: hostile, tone: "ok" }],
        recommendations: [],
      },
      assistantNotifications: [notification("n-1", { title: hostile, body: hostile })],
    });
    const host = renderPage(assistantLanePanelHtml, state);
    expect(host.querySelector(".mesh-command")?.className).toBe("mesh-command mesh-command--critical");
    expect(texts(host, ".mesh-tone-pill")).toEqual(["Critical"]);
    expect((host.querySelector(".mesh-band-fill") as HTMLElement).style.width).toBe("42%");
    expect(injectedNodes(host)).toEqual([]);
  });
});

type Api = Record<string, unknown>;

async function homeLane(api: Api) {
  const suite = await startSuite({
    api: {
      listAssistantSessions: async () => [],
      listAssistantNotifications: async () => [],
      loadAssistantControlRoom: async () => null,
      getAssistantSession: async () => null,
      ...api,
    },
    stored: { toggles: { expert_mode: true } },
  });
  suite.controller.open("home");
  await vi.waitFor(() => expect(suite.state.assistantLoading).toBe(false));
  await settle();
  return suite;
}

const prompt = () => document.getElementById("suite-assistant-prompt") as HTMLTextAreaElement;

describe("lane actions in the running suite", () => {
  test("the first send creates a session with the default brief; the draft clears only after it went through", async () => {
    const created = detailOf({ session: session("s-new", { title: "Desktop protection lane" }) });
    const createAssistantSession = vi.fn(async () => created);
    let sessions: AssistantSession[] = [];
    const suite = await homeLane({
      createAssistantSession,
      listAssistantSessions: async () => sessions,
      getAssistantSession: async (id: string) => (id === "s-new" ? created : null),
    });
    expect(texts(suite.host, "[data-suite-action='assistant-send']")).toEqual(["Start protection lane"]);
    // From now on the agent lists the session the send creates.
    sessions = [created.session];
    await suite.click("[data-suite-action='assistant-send']");
    await vi.waitFor(() => expect(suite.state.assistantSending).toBe(false));
    expect(suite.state.assistantCurrentSessionId).toBe("s-new");
    expect(createAssistantSession).toHaveBeenCalledWith({
      title: "Desktop protection lane",
      surface: "desktop_suite",
      opening_message:
        "Brief the current desktop protection posture, pending approvals, and the next three remediation steps.",
    });
    prompt().value = "  Why did the route drift?  ";
    const sendAssistantMessage = vi.fn(async () => {
      throw "local-agent unavailable";
    });
    suite.frame.suiteApi.sendAssistantMessage = sendAssistantMessage as never;
    await suite.click("[data-suite-action='assistant-send']");
    await vi.waitFor(() => expect(suite.state.assistantSending).toBe(false));
    expect(sendAssistantMessage).toHaveBeenCalledWith("s-new", {
      content: "Why did the route drift?",
      surface: "desktop_suite",
    });
    expect(suite.state.assistantMessage).toBe(
      "Warderlyn Assistant could not complete that request. Check your connection and try again.",
    );
    expect(prompt().value).toBe("  Why did the route drift?  ");
    suite.frame.suiteApi.sendAssistantMessage = (async () => created) as never;
    await suite.click("[data-suite-action='assistant-send']");
    await vi.waitFor(() => expect(suite.state.assistantSending).toBe(false));
    expect(prompt().value).toBe("");
    expect(suite.state.assistantMessage).toBe("Assistant lane updated for this Mac.");
    expect(suite.state.activity[0]?.title).toBe("Assistant lane updated");
  });

  test("a draft belongs to its lane: opening another lane starts empty, refreshes of one lane keep it", async () => {
    const details = { "s-1": detailOf(), "s-2": detailOf({ session: session("s-2") }) };
    const sendAssistantMessage = vi.fn(async (id: "s-1" | "s-2") => details[id]);
    const suite = await homeLane({
      listAssistantSessions: async () => [details["s-1"].session, details["s-2"].session],
      getAssistantSession: async (id: "s-1" | "s-2") => details[id],
      sendAssistantMessage,
    });
    prompt().value = "Contain the login item on lane one";
    suite.controller.refresh();
    await vi.waitFor(() => expect(suite.state.assistantLoading).toBe(false));
    expect(prompt().value).toBe("Contain the login item on lane one");
    await suite.click("[data-suite-action='assistant-session'][data-session-id='s-2']");
    await vi.waitFor(() => expect(suite.state.assistantLoading).toBe(false));
    expect([suite.state.assistantCurrentSessionId, prompt().value]).toEqual(["s-2", ""]);
    await suite.click("[data-suite-action='assistant-send']");
    await vi.waitFor(() => expect(suite.state.assistantSending).toBe(false));
    expect(sendAssistantMessage).toHaveBeenCalledWith("s-2", {
      content: "Brief the current desktop protection posture, pending approvals, and the next three remediation steps.",
      surface: "desktop_suite",
    });
  });

  test.each([
    [
      "a granted approval",
      async () => approval("a-1", { status: "approved" }),
      "Assistant approval granted. Execution receipts will continue to update.",
      "Assistant approval granted",
    ],
    [
      "an approval the agent no longer has",
      async () => null,
      "The selected approval is no longer available.",
      undefined,
    ],
    [
      "a failed decision",
      async () => Promise.reject("local-agent unavailable"),
      "Assistant approval could not be updated. Check your connection and try again.",
      undefined,
    ],
  ])("%s", async (_, decide, message, logged) => {
    const detail = detailOf({ approvals: [approval("a-1")] });
    const decideAssistantApproval = vi.fn(decide);
    const suite = await homeLane({
      listAssistantSessions: async () => [detail.session],
      getAssistantSession: async () => detail,
      decideAssistantApproval,
    });
    await suite.click("[data-suite-action='assistant-approval'][data-decision='approved']");
    await vi.waitFor(() => expect(suite.state.assistantDecisionBusyId).toBeNull());
    expect(decideAssistantApproval).toHaveBeenCalledWith("a-1", {
      decision: "approved",
      reason: "desktop_suite_approved",
    });
    expect(suite.state.assistantMessage).toBe(message);
    expect(suite.state.activity.find((entry) => entry.title.startsWith("Assistant approval"))?.title).toBe(logged);
  });

  test("a dismissed notice leaves the panel; a failed first refresh keeps the opening sentence", async () => {
    const opening =
      "Warderlyn Assistant can brief this Mac, stage approvals, and coordinate remediation from one lane.";
    let notes = [notification("n-1", { severity: "critical" })];
    let failing = true;
    const suite = await homeLane({
      listAssistantNotifications: async () => {
        if (failing) throw "local-agent unavailable";
        return notes;
      },
      updateAssistantNotificationStatus: async (id: string, change: { status: "dismissed" }) =>
        (notes = [notification(id, { severity: "critical", status: change.status })])[0],
    });
    expect(suite.state.assistantMessage).toBe(opening);
    failing = false;
    await suite.click("[data-suite-action='assistant-refresh']");
    await vi.waitFor(() => expect(suite.state.assistantLoading).toBe(false));
    expect(suite.state.assistantMessage).toBe("1 assistant notification(s) are waiting on this Mac.");
    expect(suite.state.assistantControlRoom?.tone).toBe("critical");
    await suite.click("[data-suite-action='assistant-notification'][data-status='dismissed']");
    await vi.waitFor(() => expect(suite.state.assistantNotificationBusyId).toBeNull());
    expect(suite.state.assistantMessage).toBe("Assistant notification dismissed for this Mac.");
    expect(suite.host.querySelector("[data-suite-action='assistant-notification']")).toBeNull();
    expect(suite.state.assistantControlRoom?.tone).toBe("warn");
  });
});
