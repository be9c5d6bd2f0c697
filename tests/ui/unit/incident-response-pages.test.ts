import { afterEach, describe, expect, test, vi } from "vitest";
import type {
  IncidentResponseExecution,
  IncidentResponseExecutionSummary,
  IncidentResponseState,
  RansomwareIncident,
  RansomwareState,
  ThreatIncident,
} from "../../../ui/src/contracts/suite/incident-response";
import { incidentResponsePanelHtml } from "../../../ui/src/suite/incident-response/response-panel";
import { ransomwarePageHtml } from "../../../ui/src/suite/incident-response/ransomware-page";
import { pageState, pageView, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const incident = (id: string, overrides: Partial<RansomwareIncident> = {}): RansomwareIncident => ({
  id,
  endpoint_id: "office_mac-mini",
  status: "investigating",
  severity: "high",
  risk_score: 80,
  title: `Incident ${id}`,
  detail: "",
  recommended_actions: [],
  restore_protection_required: false,
  last_observed_at: "",
  contained_at: "",
  resolved_at: "",
  updated_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

const policy = { policy: { enabled: true } };

async function ransomwarePage(loaded: RansomwareState, api: Record<string, unknown> = {}) {
  const suite = await startSuite({ api: { loadRansomwareState: async () => loaded, ...api } });
  suite.controller.open("ransomware-protection");
  await vi.waitFor(() => expect(suite.state.ransomwareSyncing).toBe(false));
  return suite;
}

const field = (id: string) => document.getElementById(id) as HTMLInputElement & HTMLTextAreaElement;

describe("ransomware incidents: order, selection and status line", () => {
  test.each([
    [
      "status first, then severity, then the newest update",
      [
        incident("resolved-critical", { status: "resolved", severity: "critical" }),
        incident("contained-low", { status: "contained", severity: "low" }),
        incident("investigating-low-old", { severity: "low", updated_at: "2026-03-01T09:00:00Z" }),
        incident("investigating-low-new", { severity: "low", updated_at: "2026-03-01T11:00:00Z" }),
        incident("investigating-high"),
        incident("odd-status", { status: "quarantined", severity: "critical" }),
      ],
      [
        "investigating-high",
        "investigating-low-new",
        "investigating-low-old",
        "contained-low",
        "resolved-critical",
        "odd-status",
      ],
    ],
    [
      "an unknown severity and a missing time sort last among their status",
      [
        incident("no-time", { updated_at: "" }),
        incident("unknown-severity", { severity: "severe" }),
        incident("timed"),
      ],
      ["timed", "no-time", "unknown-severity"],
    ],
  ])("%s", async (_case, incidents, order) => {
    const suite = await ransomwarePage({ policy, incidents });
    expect(suite.state.ransomwareIncidents.map((entry) => entry.id)).toEqual(order);
  });

  test.each([
    [
      "the investigating incident outranks a contained critical one",
      policy,
      [incident("a", { status: "contained", severity: "critical" }), incident("b", { severity: "low" })],
      "2 active ransomware incident(s). Highest risk is Low on Office Mac Mini.",
    ],
    [
      "without a policy the page waits for the agent, whatever the incidents",
      null,
      [incident("a")],
      "Ransomware Protection will finish loading after Desktop Protection reconnects.",
    ],
    [
      "every visible incident resolved",
      policy,
      [incident("a", { status: "resolved" })],
      "Ransomware Protection is synced and all visible incidents are resolved.",
    ],
    ["no incidents at all", policy, [], "Ransomware Protection is synced and no active incidents are visible."],
  ])("status line: %s", async (_case, loadedPolicy, incidents, message) => {
    const suite = await ransomwarePage({ policy: loadedPolicy, incidents });
    expect(suite.state.ransomwareMessage).toBe(message);
    expect(suite.host.querySelector(".suite-search-pill")?.textContent).toBe(message);
  });

  test("the selection stays while its incident is listed, else moves to the first active one", async () => {
    const loaded: RansomwareState = {
      policy,
      incidents: [
        incident("done", { status: "resolved" }),
        incident("open-1"),
        incident("open-2", { severity: "low" }),
      ],
    };
    const suite = await ransomwarePage(loaded);
    expect(suite.state.ransomwareSelectedIncidentId).toBe("open-1");
    await suite.click("[data-suite-action='ransomware-select-incident'][data-id='open-2']");
    await suite.click("[data-suite-action='ransomware-refresh']");
    expect(suite.state.ransomwareSelectedIncidentId).toBe("open-2");
    loaded.incidents = [incident("done", { status: "resolved" }), incident("open-3")];
    await suite.click("[data-suite-action='ransomware-refresh']");
    expect(suite.state.ransomwareSelectedIncidentId).toBe("open-3");
    loaded.incidents = [incident("done", { status: "resolved" })];
    await suite.click("[data-suite-action='ransomware-refresh']");
    expect(suite.state.ransomwareSelectedIncidentId).toBe("done");
    // A resolved incident takes no further action.
    expect(
      ["contain", "recover", "resolve"].map(
        (action) => suite.host.querySelector<HTMLButtonElement>(`[data-suite-action='ransomware-${action}']`)!.disabled,
      ),
    ).toEqual([true, true, true]);
  });
});

describe("ransomware actions", () => {
  const protectedIncident = incident("rw-inc-7f3a9c21", { restore_protection_required: true, severity: "critical" });

  async function protectedPage() {
    const sent: unknown[][] = [];
    const reload = async (...args: unknown[]) => {
      sent.push(args);
      return { policy, incidents: [{ ...protectedIncident, status: "recovering" }] };
    };
    const suite = await ransomwarePage(
      { policy, incidents: [protectedIncident] },
      { recoverRansomwareIncident: reload, resolveRansomwareIncident: reload, containRansomwareIncident: reload },
    );
    return { suite, sent };
  }

  test.each([
    [
      "one approver",
      { approvers: "ops-primary" },
      "Restore-protected incidents require at least two approvers before recovery.",
    ],
    ["no snapshot", { snapshot: "  " }, "Restore-protected incidents require both a restore plan ID and snapshot ID."],
    ["no restore plan", { plan: "" }, "Restore-protected incidents require both a restore plan ID and snapshot ID."],
  ])("recovering a restore-protected incident with %s sends nothing", async (_case, typed, message) => {
    const { suite, sent } = await protectedPage();
    if ("approvers" in typed) field("suite-ransomware-approvers").value = typed.approvers;
    if ("snapshot" in typed) field("suite-ransomware-snapshot").value = typed.snapshot;
    if ("plan" in typed) field("suite-ransomware-restore-plan").value = typed.plan;
    await suite.click("[data-suite-action='ransomware-recover']");
    expect(sent).toEqual([]);
    expect(suite.state.ransomwareMessage).toBe(message);
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });

  test("the same approver named twice counts twice on the page; the request follows with the typed values", async () => {
    const { suite, sent } = await protectedPage();
    field("suite-ransomware-approvers").value = "ops, ops\n";
    await suite.click("[data-suite-action='ransomware-recover']");
    expect(sent).toEqual([
      [
        "rw-inc-7f3a9c21",
        { restorePlanId: "restore-plan-desktop-001", snapshotId: "snapshot-desktop-001", approvedBy: ["ops", "ops"] },
      ],
    ]);
    expect(suite.state.ransomwareMessage).toBe("Recovery started for ransomware incident rw-inc-7.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Ransomware recovery started",
      detail: "Office Mac Mini moved into guarded recovery from Protection Center.",
      tone: "warn",
      ctaPage: "ransomware-protection",
    });
  });

  test("a restore-protected incident resolves only once the validation box is ticked", async () => {
    const { suite, sent } = await protectedPage();
    expect(field("suite-ransomware-restore-validated").checked).toBe(false);
    await suite.click("[data-suite-action='ransomware-resolve']");
    expect(sent).toEqual([]);
    expect(suite.state.ransomwareMessage).toBe("Restore validation must be confirmed before resolving this incident.");
    field("suite-ransomware-restore-validated").checked = true;
    field("suite-ransomware-resolution").value = "   ";
    await suite.click("[data-suite-action='ransomware-resolve']");
    expect(sent).toEqual([["rw-inc-7f3a9c21", { resolutionNote: null, restoreValidated: true }]]);
  });

  test("typed workspace fields survive other modules' renders and are what is sent", async () => {
    const { suite, sent } = await protectedPage();
    field("suite-ransomware-reason").value = "Typed by the analyst";
    field("suite-ransomware-actions").value = "isolate_endpoint_network, kill_process\n\n snapshot_memory ";
    suite.frame.renderSuite();
    suite.controller.refresh();
    await vi.waitFor(() => expect(suite.state.ransomwareSyncing).toBe(false));
    expect(field("suite-ransomware-reason").value).toBe("Typed by the analyst");
    await suite.click("[data-suite-action='ransomware-contain']");
    expect(sent).toEqual([
      [
        "rw-inc-7f3a9c21",
        { reason: "Typed by the analyst", actions: ["isolate_endpoint_network", "kill_process", "snapshot_memory"] },
      ],
    ]);
    expect(suite.state.ransomwareMessage).toBe("Ransomware incident rw-inc-7 was contained.");
  });

  test("fields typed for one incident are not sent for another: Review starts from its own values", async () => {
    const sent: unknown[][] = [];
    const second = incident("rw-inc-b", { restore_protection_required: true });
    const incidents = [protectedIncident, second];
    const suite = await ransomwarePage(
      { policy, incidents },
      {
        resolveRansomwareIncident: async (...args: unknown[]) => (sent.push(args), { policy, incidents }),
        recoverRansomwareIncident: async (...args: unknown[]) => (sent.push(args), { policy, incidents }),
      },
    );
    field("suite-ransomware-snapshot").value = "snapshot-of-a";
    field("suite-ransomware-restore-validated").checked = true;
    await suite.click("[data-suite-action='ransomware-select-incident'][data-id='rw-inc-b']");
    expect([field("suite-ransomware-snapshot").value, field("suite-ransomware-restore-validated").checked]).toEqual([
      "snapshot-desktop-001",
      false,
    ]);
    await suite.click("[data-suite-action='ransomware-resolve']");
    expect(sent).toEqual([]);
    // What is typed for the incident now chosen stays through its own re-renders and is what is sent.
    field("suite-ransomware-snapshot").value = "snapshot-of-b";
    field("suite-ransomware-approvers").value = "ops-a, ops-b";
    suite.frame.renderSuite();
    await suite.click("[data-suite-action='ransomware-recover']");
    expect(sent).toEqual([
      [
        "rw-inc-b",
        { restorePlanId: "restore-plan-desktop-001", snapshotId: "snapshot-of-b", approvedBy: ["ops-a", "ops-b"] },
      ],
    ]);
  });

  test("a failed action keeps the incidents, says so and logs nothing; without incidents nothing is sent", async () => {
    const { suite } = await protectedPage();
    suite.frame.suiteApi.containRansomwareIncident = async () => Promise.reject("local-agent unavailable");
    await suite.click("[data-suite-action='ransomware-contain']");
    expect(suite.state.ransomwareMessage).toBe(
      "Ransomware Protection could not finish that action. Check your connection and approvals, then try again.",
    );
    expect([suite.state.ransomwareIncidents[0]!.status, suite.state.activity[0]!.title]).toEqual([
      "investigating",
      "Protection Center ready",
    ]);

    const empty = await ransomwarePage({ policy, incidents: [] });
    const { containSelectedRansomwareIncident } = await import("../../../ui/src/suite/incident-response/ransomware");
    await containSelectedRansomwareIncident();
    expect(empty.state.ransomwareMessage).toBe("Select a ransomware incident before running containment.");
  });
});

const threat = (id: string, severity: string, updated_at = "2026-03-01T10:00:00Z"): ThreatIncident => ({
  id,
  title: `Threat ${id}`,
  detail: "",
  severity,
  status: "open",
  updated_at,
});

const execution = (
  id: string,
  status: string,
  overrides: Partial<IncidentResponseExecutionSummary> = {},
): IncidentResponseExecutionSummary => ({
  id,
  status,
  playbook_name: `Playbook ${id}`,
  playbook_id: `pb-${id}`,
  priority: "high",
  dry_run: false,
  trigger_ref: "",
  started_at: "2026-03-01T10:00:00Z",
  updated_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

const detailOf = (summary: IncidentResponseExecutionSummary, replay = false): IncidentResponseExecution => ({
  execution: summary,
  actions: [
    {
      id: `${summary.id}-ar-1`,
      action_id: "isolate_endpoint_network",
      action_type: "manual_approval",
      status: "awaiting_manual",
      detail: "Approve isolation.",
      retry_count: 0,
      max_retries: 2,
    },
  ],
  events: [],
  idempotent_replay: replay,
});

async function responsePanel(loaded: IncidentResponseState, api: Record<string, unknown> = {}) {
  const suite = await startSuite({ api: { loadIncidentResponseState: async () => loaded, ...api } });
  suite.controller.open("security");
  await vi.waitFor(() => expect(suite.state.incidentResponseLoading).toBe(false));
  return suite;
}

describe("incident response: order and status line", () => {
  test("incidents by severity then newest; executions by status then newest, unknown ones last", async () => {
    const suite = await responsePanel({
      incidents: [
        threat("low", "low"),
        threat("odd", "urgent"),
        threat("high-old", "high", "2026-03-01T08:00:00Z"),
        threat("critical", "critical"),
        threat("high-new", "high", "2026-03-01T12:00:00Z"),
      ],
      executions: [
        execution("done", "completed"),
        execution("odd", "paused"),
        execution("cancelled", "cancelled"),
        execution("waiting", "awaiting_manual"),
        execution("failed", "failed"),
        execution("pending", "pending"),
        execution("running-old", "running", { updated_at: "2026-03-01T08:00:00Z" }),
        execution("running-new", "running", { updated_at: "2026-03-01T12:00:00Z" }),
      ],
      selectedExecution: null,
    });
    expect(suite.state.incidentResponseIncidents.map((entry) => entry.id)).toEqual([
      "critical",
      "high-new",
      "high-old",
      "low",
      "odd",
    ]);
    expect(suite.state.incidentResponseExecutions.map((entry) => entry.id)).toEqual([
      "waiting",
      "running-new",
      "running-old",
      "pending",
      "failed",
      "done",
      "cancelled",
      "odd",
    ]);
  });

  test.each([
    [
      "two awaiting",
      [execution("a", "awaiting_manual"), execution("b", "awaiting_manual")],
      [],
      "Incident response is waiting on 2 manual checkpoint(s).",
    ],
    [
      "one running",
      [execution("a", "running")],
      [threat("t", "high")],
      "Incident response synced with 1 execution(s).",
    ],
    ["only incidents", [], [threat("t", "high"), threat("u", "low")], "2 open incident(s) are ready for automation."],
    ["nothing", [], [], "Incident response automation is synced and idle."],
  ])("status line with %s: %s", async (_case, executions, incidents, message) => {
    const suite = await responsePanel({ incidents, executions, selectedExecution: null });
    expect(suite.state.incidentResponseMessage).toBe(message);
  });

  test("after Inspect on another execution, a refresh selects the awaiting one again", async () => {
    const waiting = execution("waiting", "awaiting_manual");
    const done = execution("done", "completed", { playbook_name: "" });
    const suite = await responsePanel(
      { incidents: [], executions: [waiting, done], selectedExecution: detailOf(waiting) },
      { loadIncidentResponseExecution: async () => ({ ...detailOf(done), actions: [] }) },
    );
    await suite.click("[data-suite-action='incident-response-select'][data-id='done']");
    expect(suite.state.incidentResponseSelectedDetail?.execution.id).toBe("done");
    expect(suite.state.incidentResponseMessage).toBe("Loaded pb-done from the automation queue.");
    expect(suite.host.textContent).toContain("This execution has no action rows yet.");
    await suite.click("[data-suite-action='incident-response-refresh']");
    expect(suite.state.incidentResponseSelectedDetail?.execution.id).toBe("waiting");
  });
});

describe("incident response: launching playbooks", () => {
  test("a launch marks only its own button busy and selects the new execution", async () => {
    let finish: (detail: IncidentResponseExecution) => void = () => {};
    const calls: unknown[][] = [];
    const suite = await responsePanel(
      { incidents: [threat("ti-1", "medium"), threat("ti-2", "minor")], executions: [], selectedExecution: null },
      {
        executeIncidentResponse: (...args: unknown[]) => {
          calls.push(args);
          return new Promise((resolve) => (finish = resolve));
        },
      },
    );
    suite.host.querySelector<HTMLElement>("[data-id='ti-1'][data-dryrun='false']")!.click();
    await vi.waitFor(() => expect(suite.state.incidentResponseBusyToken).toBe("execute:ti-1:live"));
    const run = (id: string, dry: string) =>
      suite.host.querySelector<HTMLButtonElement>(`[data-id='${id}'][data-dryrun='${dry}']`)!;
    expect([run("ti-1", "false").textContent, run("ti-1", "false").disabled]).toEqual(["Launching...", true]);
    expect([run("ti-1", "true").disabled, run("ti-2", "false").disabled]).toEqual([false, false]);
    expect(calls).toEqual([["ti-1", { priority: "medium", dryRun: false, triggerRef: "desktop-suite-security" }]]);
    finish(detailOf(execution("exec-9", "awaiting_manual")));
    await vi.waitFor(() => expect(suite.state.incidentResponseBusyToken).toBeNull());
    expect(suite.state.incidentResponseMessage).toBe("Incident response playbook launched.");
    expect(suite.state.incidentResponseExecutions.map((entry) => entry.id)).toEqual(["exec-9"]);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Incident response playbook started",
      detail: "Playbook exec-9 was launched for Threat ti-1.",
      tone: "success",
    });
  });

  test.each([
    ["a simulation", "true", false, "Incident response simulation launched.", "success", "low"],
    ["a replay", "false", true, "Incident response replayed the existing execution.", "info", "low"],
  ])("%s", async (_case, dryRun, replay, message, tone, priority) => {
    const calls: unknown[][] = [];
    const suite = await responsePanel(
      { incidents: [threat("ti-2", "minor")], executions: [], selectedExecution: null },
      {
        executeIncidentResponse: async (...args: unknown[]) => {
          calls.push(args);
          return detailOf(execution("exec-1", "running"), replay);
        },
      },
    );
    await suite.click(`[data-id='ti-2'][data-dryrun='${dryRun}']`);
    expect(calls[0]).toEqual(["ti-2", { priority, dryRun: dryRun === "true", triggerRef: "desktop-suite-security" }]);
    expect([suite.state.incidentResponseMessage, suite.state.activity[0]!.tone]).toEqual([message, tone]);
  });

  test("only the two values the panel writes start a run; an unknown incident is refused", async () => {
    const calls: unknown[] = [];
    const suite = await responsePanel(
      { incidents: [threat("ti-1", "high")], executions: [], selectedExecution: null },
      { executeIncidentResponse: async (...args: unknown[]) => void calls.push(args) },
    );
    for (const [id, dryrun] of [
      ["ti-1", "yes"],
      ["ti-1", "TRUE"],
      ["ti-1", ""],
    ]) {
      const button = document.createElement("button");
      Object.assign(button.dataset, { suiteAction: "incident-response-run", id, dryrun });
      suite.host.append(button);
      await suite.click("#suite-page-host > button:last-child");
    }
    expect(calls).toEqual([]);
    const { runIncidentResponse } = await import("../../../ui/src/suite/incident-response/response");
    await runIncidentResponse("ti-gone", false);
    expect([calls, suite.state.incidentResponseMessage]).toEqual([
      [],
      "Select an incident from the current automation queue first.",
    ]);
  });
});

describe("incident response: manual checkpoints", () => {
  async function awaitingPanel(resolve: (...args: unknown[]) => Promise<IncidentResponseExecution>) {
    const waiting = execution("exec-1", "awaiting_manual");
    return responsePanel(
      { incidents: [], executions: [waiting], selectedExecution: detailOf(waiting) },
      { resolveIncidentResponseAction: resolve },
    );
  }

  test("cancelling the note sends nothing and leaves no busy token", async () => {
    const resolve = vi.fn();
    const suite = await awaitingPanel(resolve);
    const prompt = vi.spyOn(window, "prompt").mockReturnValue(null);
    await suite.click("[data-suite-action='incident-response-resolve'][data-decision='approve']");
    expect(prompt).toHaveBeenCalledWith("Add a note for Isolate Endpoint Network.", "Approved from Protection Center.");
    expect([resolve.mock.calls, suite.state.incidentResponseBusyToken]).toEqual([[], null]);
  });

  test.each([
    ["approve", "Approved from Protection Center.", " Looks right. ", "Looks right.", "Approve", "success"],
    ["skip", "Skipped from Protection Center.", "", null, "Skip", "info"],
    ["fail", "Marked failed from Protection Center.", "Broke", "Broke", "Fail", "warn"],
  ])(
    "%s: the prompt offers %j and the decision goes out with the note",
    async (decision, offered, typed, note, label, tone) => {
      const resolve = vi.fn(async () => ({ ...detailOf(execution("exec-1", "completed")), actions: [] }));
      const suite = await awaitingPanel(resolve);
      const prompt = vi.spyOn(window, "prompt").mockReturnValue(typed);
      await suite.click(`[data-suite-action='incident-response-resolve'][data-decision='${decision}']`);
      expect(prompt.mock.calls[0]![1]).toBe(offered);
      expect(resolve.mock.calls).toEqual([["exec-1", "exec-1-ar-1", { decision, note }]]);
      expect(suite.state.incidentResponseMessage).toBe(
        `Incident response action Isolate Endpoint Network marked ${label}.`,
      );
      expect(suite.state.activity[0]).toMatchObject({
        title: "Incident response action updated",
        detail: `Isolate Endpoint Network was marked ${label.toLowerCase()} from Protection Center.`,
        tone,
        ctaPage: "security",
      });
      expect(suite.state.incidentResponseBusyToken).toBeNull();
    },
  );

  test("an action run the selected execution does not hold is refused; a failed save says so", async () => {
    const suite = await awaitingPanel(async () => Promise.reject("local-agent unavailable"));
    vi.spyOn(window, "prompt").mockReturnValue("note");
    const { resolveIncidentResponseCheckpoint } = await import("../../../ui/src/suite/incident-response/response");
    await resolveIncidentResponseCheckpoint("exec-1", "ar-elsewhere", "approve");
    expect(suite.state.incidentResponseMessage).toBe("Select a queued manual action before resolving it.");
    await suite.click("[data-suite-action='incident-response-resolve'][data-decision='approve']");
    expect(suite.state.incidentResponseMessage).toBe(
      "Incident response could not save that update. Check your connection and try again.",
    );
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

describe("markup", () => {
  test("the panel says what the selected execution waits on", () => {
    const waiting = execution("exec-1", "awaiting_manual", { dry_run: true, trigger_ref: "" });
    const host = renderPage(() =>
      incidentResponsePanelHtml(
        pageState({
          incidentResponseExecutions: [waiting],
          incidentResponseSelectedDetail: {
            ...detailOf(waiting),
            actions: [{ ...detailOf(waiting).actions[0]!, status: "failed" }],
            events: [{ event_type: "action_failed", created_at: "", action_run_id: "exec-1-ar-1" }],
          },
        }),
        pageView(),
      ),
    );
    expect(texts(host, ".suite-pill")).toEqual(["1 manual checkpoint(s)", "0 open incident(s)", "Simulation selected"]);
    expect(host.querySelector(".suite-muted-row.warn")?.textContent).toBe(
      "No manual approvals are waiting on the selected execution.",
    );
    expect(host.textContent).toContain("Awaiting Manual · simulation · trigger incident driven");
    expect(host.textContent).toContain("Action event");
  });

  test("agent texts are shown, never run", () => {
    const loud = incident(hostile, {
      title: hostile,
      detail: hostile,
      endpoint_id: hostile,
      recommended_actions: [hostile],
    });
    const run = execution(hostile, "awaiting_manual", {
      playbook_name: hostile,
      trigger_ref: hostile,
      priority: hostile,
    });
    const state = pageState({
      ransomwarePolicy: { policy: { enabled: true, detection_thresholds: { critical_risk_score: hostile } } },
      ransomwareIncidents: [loud],
      ransomwareMessage: hostile,
      incidentResponseIncidents: [{ ...threat(hostile, hostile), title: hostile, detail: hostile }],
      incidentResponseExecutions: [run],
      incidentResponseSelectedDetail: {
        ...detailOf(run),
        events: [{ event_type: hostile, created_at: hostile, action_run_id: hostile }],
      },
      incidentResponseMessage: hostile,
    });
    for (const renderer of [ransomwarePageHtml, incidentResponsePanelHtml]) {
      const host = renderPage(renderer, state);
      expect(injectedNodes(host)).toEqual([]);
      expect(host.textContent).toContain(hostile);
    }
  });
});
