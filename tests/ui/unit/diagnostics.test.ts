import { afterEach, describe, expect, test, vi } from "vitest";
import type { DiagnosticsReport } from "../../../ui/src/contracts/suite/assistant";
import type { Reply } from "./support/page";
import { mountSkeleton, settle } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const deviceIdKey = "warderlyn.desktop.deviceDiagnostics.deviceId";

const diagnosticsRun = (overrides: Json = {}): Json => ({
  id: "diag-run-7",
  status: "healthy",
  health_score: 96,
  findings: [{ code: "a" }, { code: "b" }],
  run_type: "support",
  collection_mode: "standard",
  check_totals: { pass: 4, warn: 1, fail: 1, error: 0 },
  incident_id: null,
  created_at: "",
  recommendations: ["Rotate keys.", "Check DNS.", "Third one."],
  ...overrides,
});

function agent(extra: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    gateway_health: { online: true, detail: "ok", latency_ms: 37 },
    platform_status: { status: "ok", summary: { total: 3, online: 3, offline: 0 }, services: [] },
    agent_device_diagnostics_policy: { policy: { evaluator_version: "baseline-2026.03", max_checks_per_run: 16 } },
    agent_device_diagnostics_run_create: { idempotent_replay: true, run: diagnosticsRun() },
    agent_device_diagnostics_runs: {
      runs: [
        { status: "healthy", health_score: 96 },
        { status: "degraded", health_score: 70 },
        { status: "healthy", health_score: 94 },
        { status: "critical", health_score: 20 },
      ],
    },
    ...extra,
  };
}

/** The adapter in the real skeleton, with a connected route whose kill switch is off. */
async function diagnosticsAdapter(replies: Record<string, Reply>) {
  const loaded = await loadAdapter(async () => {
    mountSkeleton();
    return import("../../../ui/src/adapters/diagnostics");
  }, replies);
  const { routeState, frameState } = await import("../../../ui/src/frame/state");
  const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
  routeState.agentStatusSnapshot = {
    connected: true,
    killswitch_enabled: false,
    dns_enabled: true,
    node_id: "edge-eu-central-01",
    endpoint: "10.8.0.2:51820",
  };
  frameState.currentAppVersion = "0.1.0";
  desktopPreferences.authMethod = "credentials";
  desktopPreferences.email = "ops@warderlyn.test";
  return loaded;
}

describe("the diagnostics run", () => {
  test("the run request carries its fields in order, the six checks and the context", async () => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue("MacIntel");
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(`  ${"u".repeat(100)}  `);
    const { api, bridge } = await diagnosticsAdapter(agent());
    await api.onRunDiagnostics();
    const [{ request }] = argsOf(bridge, "agent_device_diagnostics_run_create") as [{ request: Json }];
    expect(Object.keys(request)).toEqual([
      "idempotency_key",
      "device_id",
      "platform",
      "os_version",
      "app_version",
      "agent_version",
      "run_type",
      "collection_mode",
      "collection_window_seconds",
      "checks",
      "telemetry_artifacts",
      "context",
    ]);
    expect(request.idempotency_key).toMatch(/^desktop\.diag\.[0-9a-z]+$/);
    expect([request.platform, request.os_version, request.app_version, request.agent_version]).toEqual([
      "macos",
      "u".repeat(64),
      "0.1.0",
      "0.1.0",
    ]);
    expect(
      (request.checks as Json[]).map((check) => [
        check.check_id,
        check.category,
        check.status,
        check.severity,
        check.summary,
      ]),
    ).toEqual([
      ["route.connection", "connectivity", "pass", "info", "Desktop route is active."],
      ["gateway.reachability", "network", "pass", "info", "Gateway responded to health checks."],
      ["platform.control_plane", "software", "pass", "low", "Platform services are healthy."],
      ["security.killswitch", "security", "fail", "critical", "Kill switch is disabled."],
      ["security.dns", "security", "pass", "low", "DNS protection is active."],
      ["sync.backend_state", "connectivity", "error", "high", "Backend sync is not ready."],
    ]);
    expect((request.checks as Json[])[0]!.detail).toBe("10.8.0.2:51820");
    expect((request.checks as Json[])[1]).toMatchObject({ metric_name: "gateway_latency_ms", metric_value: 37 });
    expect(request.context).toEqual({
      surface: "desktop_suite",
      app_variant: "desktop",
      route_region: expect.any(String),
      auth_method: "credentials",
      gateway_online: true,
      gateway_latency_ms: 37,
      platform_status: "ok",
      backend_sync_state: "idle",
      node_id: "edge-eu-central-01",
      endpoint: "10.8.0.2:51820",
      last_error: null,
    });
  });

  test("a backend report: summary, details in order with the local lines, and the run's reference", async () => {
    const { api } = await diagnosticsAdapter(agent());
    const report = await api.onRunDiagnostics();
    expect(report.summary).toBe("Diagnostics healthy at 96/100. 2 finding(s) recorded.");
    expect(report.reference).toBe("diag-run-7");
    expect(report.details.slice(0, 6)).toEqual([
      "Backend policy: baseline-2026.03 • 16 checks max",
      "Run type: support • Collection: standard • Replay: yes",
      "Checks: pass 4 • warn 1 • fail 1 • error 0",
      "Incident: none • Created: just now",
      "Recommendations: Rotate keys. | Check DNS.",
      "Recent backend runs: healthy:96 • degraded:70 • healthy:94",
    ]);
    expect(report.details.slice(6)).toEqual([
      "VPN connected: Yes",
      expect.stringMatching(/^Selected region: \S/),
      "Gateway: online • 37 ms",
      "Platform: ok",
      "Auth: Credentials • ops@warderlyn.test",
    ]);
  });

  test.each<[string, Record<string, Reply>, string]>([
    [
      "an unreachable agent",
      { agent_device_diagnostics_policy: new Error("local-agent unavailable") },
      "Backend diagnostics error: local-agent unavailable",
    ],
    [
      "a run reply without its check totals",
      { agent_device_diagnostics_run_create: { run: diagnosticsRun({ check_totals: undefined }) } },
      "Backend diagnostics error: Unknown diagnostics failure.",
    ],
    [
      "a runs reply that is no list",
      { agent_device_diagnostics_runs: { runs: null } },
      "Backend diagnostics error: Unknown diagnostics failure.",
    ],
  ])("%s gives the local report without a reference", async (_, failing, lastLine) => {
    const { api } = await diagnosticsAdapter(agent({ gateway_health: { online: true, latency_ms: 0 }, ...failing }));
    const report = await api.onRunDiagnostics();
    expect(report.summary).toMatch(
      /^Route active in .+; gateway healthy; platform ok\. Backend diagnostics submission failed, but local runtime checks were captured\.$/,
    );
    expect(report.reference).toBeUndefined();
    expect(report.details).toContain("Gateway: online");
    expect(report.details.at(-1)).toBe(lastLine);
  });

  test("the device id is made once and sent on every run; without storage each run gets a fresh one", async () => {
    const { api, bridge } = await diagnosticsAdapter(agent());
    await api.onRunDiagnostics();
    await api.onRunDiagnostics();
    const sentIds = () =>
      argsOf(bridge, "agent_device_diagnostics_run_create").map((args) => (args!.request as Json).device_id);
    const [first, second] = sentIds();
    expect(first).toMatch(/^desktop-endpoint-[0-9a-f-]{36}$/);
    expect([second, window.localStorage.getItem(deviceIdKey)]).toEqual([first, first]);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage disabled");
    });
    await api.onRunDiagnostics();
    await api.onRunDiagnostics();
    const [, , third, fourth] = sentIds();
    expect(new Set([first, third, fourth]).size).toBe(3);
  });
});

const sentReport: DiagnosticsReport = {
  summary: "Diagnostics healthy at 96/100.",
  details: ["Line 1"],
  reference: "diag-7",
};
const failedReport: DiagnosticsReport = {
  summary:
    "Route idle; gateway offline; platform unknown. Backend diagnostics submission failed, but local runtime checks were captured.",
  details: ["VPN connected: No", "Backend diagnostics error: local-agent unavailable"],
};

async function diagnosticsPage(api: Record<string, unknown>, stored?: Json) {
  const suite = await startSuite({ api, stored });
  suite.controller.open("diagnostics");
  await settle();
  return suite;
}

const rowTitles = (host: HTMLElement) =>
  [...host.querySelectorAll(".suite-card-list .suite-row-text > strong")].map((node) => node.textContent);
const sendButton = (host: HTMLElement) =>
  host.querySelector<HTMLButtonElement>("[data-suite-action='diagnostics-send']")!;

describe("the Diagnostics page", () => {
  test("before a run: the empty block; a failure report leaves the hand-off disabled and no reference", async () => {
    const suite = await diagnosticsPage({ onRunDiagnostics: async () => failedReport });
    expect(suite.host.querySelector(".suite-diagnostics-empty h3")?.textContent).toBe("No diagnostics run yet");
    expect(suite.host.querySelectorAll(".suite-diagnostics-capture-card")).toHaveLength(3);
    await suite.click("[data-suite-action='diagnostics-run']");
    expect(suite.host.querySelector(".suite-diagnostics-empty")).toBeNull();
    expect(rowTitles(suite.host)).toEqual(["Last run", "Summary", "Support handoff", "Detail 1", "Detail 2"]);
    expect(suite.host.textContent).toContain("Backend diagnostics error: local-agent unavailable");
    expect([sendButton(suite.host).textContent, sendButton(suite.host).disabled]).toEqual([
      "Run diagnostics first",
      true,
    ]);
    expect(suite.state.diagnosticsLabel).not.toBe("Not run yet");
    expect(suite.stored().diagnosticsSummary).toBe(failedReport.summary);
  });

  test("a second run while one runs is ignored; a run that throws stores the failure texts", async () => {
    let finish: (report: DiagnosticsReport) => void = () => {};
    const onRunDiagnostics = vi.fn(() => new Promise<DiagnosticsReport>((resolve) => (finish = resolve)));
    const suite = await diagnosticsPage({ onRunDiagnostics });
    await suite.click("[data-suite-action='diagnostics-run']");
    expect(suite.host.querySelector("[data-suite-action='diagnostics-run']")?.textContent).toBe("Running...");
    await suite.click("[data-suite-action='diagnostics-run']");
    expect(onRunDiagnostics).toHaveBeenCalledTimes(1);
    finish(sentReport);
    await vi.waitFor(() => expect(suite.state.diagnosticsRunning).toBe(false));
    expect(suite.state.diagnosticsReference).toBe("diag-7");
    suite.frame.suiteApi.onRunDiagnostics = async () => {
      throw new Error("boom");
    };
    await suite.click("[data-suite-action='diagnostics-run']");
    await vi.waitFor(() => expect(suite.state.diagnosticsRunning).toBe(false));
    expect([suite.state.diagnosticsReference, suite.state.diagnosticsSummary, suite.state.diagnosticsDetails]).toEqual([
      null,
      "Diagnostics run failed. Try again after refreshing route and account state.",
      ["Protection Center could not complete the requested diagnostics run."],
    ]);
    expect(suite.state.activity[0]?.title).toBe("Diagnostics failed");
  });

  test("the hand-off without details runs first, then opens the case for that run; a failure keeps the line", async () => {
    const onSendDiagnostics = vi.fn(async (_request: { reference: string }) => ({
      status: "sent",
      reference: "WRD-2026-0001",
    }));
    // A reference restored without its details: the hand-off takes a fresh run first.
    const suite = await diagnosticsPage(
      { onRunDiagnostics: async () => sentReport, onSendDiagnostics },
      { diagnosticsReference: "diag-old", diagnosticsDetails: [] },
    );
    await suite.click("[data-suite-action='diagnostics-send']");
    await vi.waitFor(() => expect(onSendDiagnostics).toHaveBeenCalledTimes(1));
    expect(onSendDiagnostics).toHaveBeenCalledWith({
      summary: sentReport.summary,
      details: ["Line 1"],
      page: "diagnostics",
      reference: "diag-7",
    });
    await settle();
    expect(rowTitles(suite.host)).toEqual(["Last run", "Summary", "Reference", "Support handoff", "Detail 1"]);
    expect(suite.host.textContent).toContain("case WRD-2026-0001 open");
    expect(suite.host.textContent).toContain("case active");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Support case opened",
      detail: "Diagnostics were attached to support case WRD-2026-0001.",
      ctaPage: "account-billing",
    });
    onSendDiagnostics.mockRejectedValueOnce("local-agent unavailable");
    await suite.click("[data-suite-action='diagnostics-send']");
    await vi.waitFor(() => expect(suite.state.activity[0]?.title).toBe("Support report failed"));
    expect(suite.state.supportReport).toEqual({ status: "sent", reference: "WRD-2026-0001" });
    expect(onSendDiagnostics.mock.calls.map(([request]) => request.reference)).toEqual(["diag-7", "diag-7"]);
  });

  test("without the agent's members the run reports local state and the hand-off stays closed", async () => {
    const suite = await diagnosticsPage({});
    await suite.click("[data-suite-action='diagnostics-run']");
    expect(suite.state.diagnosticsSummary).toBe(
      "VPN deck idle. Desktop protection is ready for a fresh route launch in Netherlands.",
    );
    expect(suite.state.diagnosticsReference).toBeNull();
    await suite.click("[data-suite-action='diagnostics-send']");
    expect(suite.state.supportReport).toEqual({ status: "idle", reference: null });
  });
});
