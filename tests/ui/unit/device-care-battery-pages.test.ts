import { afterEach, describe, expect, test, vi } from "vitest";
import type { BatterySnapshot } from "../../../ui/src/contracts/suite/device-care";
import { batteryOptimizerPageHtml } from "../../../ui/src/suite/device-care/battery-optimizer-page";
import { batterySnapshot, deviceCareApi, openDeviceCarePage } from "./support/device-care";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const batteryPage = "performance-battery-optimizer";

const policyReply = (policy: Json) => ({ version: 5, policy: { enabled: true, mode: "balanced", ...policy } });

async function batterySuite(loaded: BatterySnapshot = batterySnapshot(), api: Record<string, unknown> = {}) {
  const suite = await openDeviceCarePage(batteryPage, deviceCareApi({ battery: loaded }, api));
  const model = await import("../../../ui/src/suite/device-care/battery-optimizer");
  return { suite, model };
}

const button = (host: HTMLElement, action: string) =>
  host.querySelector<HTMLButtonElement>(`[data-suite-action='${action}']`)!;

describe("the Battery Optimizer's status line", () => {
  const execution = (status: string) => ({ status, evaluation: { actions: [{}, {}] } });
  test.each([
    ["a running job", { latestJob: { status: "running" } }, "Battery Optimizer is executing on mac-1."],
    [
      "a finished simulation",
      { latestJob: { status: "completed", dry_run: true, requested_actions: 3 } },
      "Simulation recommended 3 action(s) on this Mac.",
    ],
    [
      "a finished live run",
      { latestJob: { status: "completed", applied_count: 2 } },
      "Battery Optimizer applied 2 action(s) on this Mac.",
    ],
    [
      "a recommended execution",
      { executions: [execution("recommended")] },
      "2 optimizer recommendation(s) are awaiting acknowledgement in the dashboard.",
    ],
    [
      "a paused policy",
      { executions: [execution("applied")], policy: policyReply({ enabled: false }) },
      "Battery Optimizer policy is paused for this account.",
    ],
    ["a telemetry sample", {}, "Battery Optimizer sampled 64% battery on this Mac."],
    ["nothing at all", { policy: null, telemetry: null }, "Battery Optimizer is ready to evaluate this Mac."],
  ])("with %s", async (_case, overrides, message) => {
    const { suite, model } = await batterySuite();
    model.applyBatteryOptimizerSnapshot(batterySnapshot(overrides as Partial<BatterySnapshot>));
    expect(suite.state.batteryOptimizerMessage).toBe(message);
  });

  test("a failed refresh keeps the state and says the module is unavailable", async () => {
    const api = deviceCareApi();
    const { suite } = await batterySuite(batterySnapshot(), api);
    api.loadBatteryOptimizerState.mockRejectedValueOnce("down");
    await suite.click("[data-suite-action='battery-refresh']");
    await vi.waitFor(() => expect(suite.state.batteryOptimizerLoading).toBe(false));
    expect(suite.state.batteryOptimizerMessage).toBe(
      "Battery Optimizer is temporarily unavailable. Refresh Desktop health and try again.",
    );
    expect(suite.state.batteryOptimizerTelemetry).toEqual({ battery_percent: 64 });
  });
});

describe("Battery Optimizer policy changes", () => {
  test.each([
    [
      "battery-toggle-enabled",
      { enabled: true },
      ["setBatteryOptimizerEnabled", false],
      "Battery Optimizer paused for this account.",
      "Battery Optimizer paused",
      "info",
    ],
    [
      "battery-toggle-enabled",
      { enabled: "yes" },
      ["setBatteryOptimizerEnabled", true],
      "Battery Optimizer enabled for this account.",
      "Battery Optimizer enabled",
      "success",
    ],
    [
      "battery-cycle-mode",
      { mode: "efficiency" },
      ["cycleBatteryOptimizerMode"],
      "Battery Optimizer moved to Balanced mode.",
      "Battery Optimizer mode updated",
      "info",
    ],
    [
      "battery-cycle-mode",
      { mode: undefined },
      ["cycleBatteryOptimizerMode"],
      "Battery Optimizer moved to Performance mode.",
      "Battery Optimizer mode updated",
      "info",
    ],
    [
      "battery-toggle-defer-sync",
      { defer_sync_on_cellular: true },
      ["toggleBatteryOptimizerDeferredSync"],
      "Deferred sync on cellular disabled.",
      "Battery Optimizer sync policy updated",
      "info",
    ],
    [
      "battery-toggle-defer-sync",
      { defer_sync_on_cellular: "on" },
      ["toggleBatteryOptimizerDeferredSync"],
      "Deferred sync on cellular enabled.",
      "Battery Optimizer sync policy updated",
      "success",
    ],
    [
      "battery-toggle-adaptive-scan",
      { auto_adjust_scan_interval: true },
      ["toggleBatteryOptimizerAdaptiveScan"],
      "Adaptive scan interval disabled.",
      "Battery Optimizer scan policy updated",
      "info",
    ],
    [
      "battery-toggle-adaptive-scan",
      { auto_adjust_scan_interval: false },
      ["toggleBatteryOptimizerAdaptiveScan"],
      "Adaptive scan interval enabled.",
      "Battery Optimizer scan policy updated",
      "success",
    ],
  ])("%s with %j", async (action, policy, [member, ...args], message, title, tone) => {
    const changed = batterySnapshot({ policy: policyReply({ mode: "performance" }) });
    const members = {
      setBatteryOptimizerEnabled: vi.fn(async () => changed),
      cycleBatteryOptimizerMode: vi.fn(async () => changed),
      toggleBatteryOptimizerDeferredSync: vi.fn(async () => changed),
      toggleBatteryOptimizerAdaptiveScan: vi.fn(async () => changed),
    };
    const { suite } = await batterySuite(batterySnapshot({ policy: policyReply(policy) }), members);
    await suite.click(`[data-suite-action='${action}']`);
    expect(members[member as keyof typeof members]).toHaveBeenCalledWith(...args);
    expect(suite.state.batteryOptimizerMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({ title, tone, ctaPage: batteryPage });
    expect(suite.state.batteryOptimizerPolicy).toBe(changed.policy);
  });

  test("a change that fails says so and logs nothing", async () => {
    const { suite } = await batterySuite(batterySnapshot(), {
      cycleBatteryOptimizerMode: async () => Promise.reject("version_conflict"),
    });
    const logged = suite.state.activity.length;
    await suite.click("[data-suite-action='battery-cycle-mode']");
    expect(suite.state.batteryOptimizerMessage).toBe(
      "Battery Optimizer could not save that update. Check device access and try again.",
    );
    expect(suite.state.activity).toHaveLength(logged);
    expect(suite.state.batteryOptimizerLoading).toBe(false);
  });
});

describe("Battery Optimizer runs", () => {
  const outcome = (overrides: Json = {}) => ({
    snapshot: batterySnapshot({ latestJob: { status: "completed", applied_count: 2 } }),
    activityTitle: "Battery optimization completed",
    activityDetail: "Applied 2 action(s), skipped 1, failed 0, with 14% projected savings.",
    tone: "success",
    ...overrides,
  });

  test("a live run asks first; declining sends nothing", async () => {
    const runBatteryOptimizer = vi.fn(async () => outcome());
    const { suite } = await batterySuite(batterySnapshot(), { runBatteryOptimizer });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await suite.click("[data-suite-action='battery-run-live']");
    expect(confirm).toHaveBeenCalledWith("Apply battery optimization actions on this Mac now?");
    expect(runBatteryOptimizer).not.toHaveBeenCalled();
    expect(suite.state.batteryOptimizerMessage).toBe("Battery Optimizer was cancelled before execution.");

    confirm.mockReturnValue(true);
    await suite.click("[data-suite-action='battery-run-live']");
    expect(runBatteryOptimizer).toHaveBeenCalledWith({ dryRun: false, allowProcessSuspension: true });
    expect(suite.state.batteryOptimizerMessage).toBe(
      "Applied 2 action(s), skipped 1, failed 0, with 14% projected savings.",
    );
    expect(suite.state.batteryOptimizerLatestJob).toEqual({ status: "completed", applied_count: 2 });
    expect(suite.state.activity[0]).toMatchObject({ title: "Battery optimization completed", tone: "success" });
  });

  test.each([
    ["a simulation", "battery-run-dry", { dryRun: true, allowProcessSuspension: false }, "info"],
    ["a live run", "battery-run-live", { dryRun: false, allowProcessSuspension: true }, "success"],
  ])("%s without a tone logs its own", async (_case, action, options, tone) => {
    const runBatteryOptimizer = vi.fn(async () => outcome({ tone: "" }));
    const { suite } = await batterySuite(batterySnapshot(), { runBatteryOptimizer });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    await suite.click(`[data-suite-action='${action}']`);
    expect(confirm).toHaveBeenCalledTimes(options.dryRun ? 0 : 1);
    expect(runBatteryOptimizer).toHaveBeenCalledWith(options);
    expect(suite.state.activity[0]!.tone).toBe(tone);
  });

  test("a run that fails says so; one run at a time", async () => {
    let fail: (reason: unknown) => void = () => {};
    const runBatteryOptimizer = vi.fn(() => new Promise((_resolve, reject) => (fail = reject)));
    const { suite } = await batterySuite(batterySnapshot(), { runBatteryOptimizer });
    const handlers = suite.registry.actionHandlers;
    const first = handlers["battery-run-dry"]!({}, document.body);
    expect(button(suite.host, "battery-run-dry").textContent).toBe("Running...");
    expect(button(suite.host, "battery-run-live").textContent).toBe("Optimizing...");
    await handlers["battery-run-dry"]!({}, document.body);
    expect(runBatteryOptimizer).toHaveBeenCalledTimes(1);
    fail("Battery optimizer job timed out");
    await first;
    expect(suite.state.batteryOptimizerMessage).toBe(
      "Battery Optimizer could not finish that run. Check device access and try again.",
    );
    expect(suite.state.batteryOptimizerRunning).toBe(false);
  });
});

describe("the Battery Optimizer page", () => {
  test.each([
    ["20% without a policy", { battery_percent: 20 }, null, "warn"],
    ["21% at 39 degrees", { battery_percent: 21, temperature_celsius: 39 }, null, "ok"],
    ["21% at 40 degrees", { battery_percent: 21, temperature_celsius: 40 }, null, "warn"],
    ["30% under a 35% trigger", { battery_percent: 30 }, { low_power_trigger_percent: 35 }, "warn"],
    ["no sample", null, null, "ok"],
  ])("the device line at %s is marked %s", (_case, telemetry, policy, tone) => {
    const host = renderPage(
      batteryOptimizerPageHtml,
      pageState({ batteryOptimizerTelemetry: telemetry, batteryOptimizerPolicy: policy && policyReply(policy) }),
    );
    expect(host.querySelector(".suite-three-col .suite-muted-row")!.className).toBe(`suite-muted-row ${tone}`);
  });

  test("without a policy the live run is open and the policy buttons wait; a paused policy closes it", () => {
    const policyButtons = (host: HTMLElement) =>
      [...host.querySelectorAll<HTMLButtonElement>(".suite-link-grid button")].map((node) => node.disabled);
    const none = renderPage(batteryOptimizerPageHtml, pageState());
    expect(button(none, "battery-run-live").disabled).toBe(false);
    expect(policyButtons(none)).toEqual([true, true, true, true]);
    expect(texts(none, ".suite-pill")).toEqual(["Battery policy paused", "Unknown"]);
    const paused = renderPage(
      batteryOptimizerPageHtml,
      pageState({ batteryOptimizerPolicy: policyReply({ enabled: false, defer_sync_on_cellular: true }) }),
    );
    expect(button(paused, "battery-run-live").disabled).toBe(true);
    expect(policyButtons(paused)).toEqual([false, false, false, false]);
    expect(texts(paused, ".suite-link-grid button")).toEqual([
      "Enable policy",
      "Mode: Balanced",
      "Cellular defer on",
      "Adaptive scan off",
    ]);
  });

  test("the latest job's results and telemetry lead; then the newest execution; then the empty blocks", () => {
    const execution = {
      status: "recommended",
      score: 71,
      risk_level: "high",
      trigger: "battery_low",
      estimated_savings_percent: 14,
      created_at: "bad",
      evaluation: { actions: [{ title: "Pause sync", reason: "Dropbox wakes the CPU.", priority: "high" }] },
    };
    const withJob = renderPage(
      batteryOptimizerPageHtml,
      pageState({
        batteryOptimizerTelemetry: { top_processes: [{ name: "Old sample" }] },
        batteryOptimizerExecutions: [execution],
        batteryOptimizerLatestJob: {
          status: "completed",
          requested_actions: 3,
          results: [{ title: "Lower refresh rate", detail: "120 Hz off.", status: "applied" }],
          telemetry: { top_processes: [{ name: "Xcode", background: false, pid: 604, cpu_percent: 12.1 }] },
        },
      }),
    );
    expect(withJob.textContent).toContain("Completed • 3 action(s) reviewed");
    expect(withJob.textContent).toContain("14% projected savings • Unavailable");
    const [actions, history] = [...withJob.querySelectorAll(".suite-two-col .suite-card-list")];
    expect(texts(actions!, ".suite-row-text > strong")).toEqual(["Lower refresh rate"]);
    expect(texts(actions!, ".suite-badge")).toEqual(["Applied"]);
    expect(texts(history!, ".suite-row-text > strong")).toEqual(["Xcode", "Recommended"]);
    expect(texts(history!, ".suite-row-text p")).toEqual([
      "Foreground • pid 604",
      "Battery low • High risk • 14% savings",
      "Unavailable",
    ]);

    const fromExecution = renderPage(batteryOptimizerPageHtml, pageState({ batteryOptimizerExecutions: [execution] }));
    expect(fromExecution.textContent).toContain("71/100 • High risk");
    expect(fromExecution.querySelector(".suite-three-col .suite-card:last-child .suite-muted-row")!.className).toBe(
      "suite-muted-row warn",
    );
    expect(texts(fromExecution, ".suite-badge")).toEqual(["high pri"]);

    const empty = renderPage(batteryOptimizerPageHtml, pageState());
    expect(texts(empty, ".suite-empty-card h3")).toEqual([
      "No battery actions yet",
      "No process sample",
      "No synced executions",
    ]);
    expect(empty.textContent).toContain("No evaluation has been recorded yet.");
    expect(empty.textContent).toContain("Simulations and live optimizations will populate this panel.");
  });

  test("agent texts stay text", () => {
    const host = renderPage(
      batteryOptimizerPageHtml,
      pageState({
        batteryOptimizerMessage: hostile,
        batteryOptimizerTelemetry: { network_type: hostile, top_processes: [{ name: hostile }] },
        batteryOptimizerExecutions: [
          { status: hostile, evaluation: { actions: [{ title: hostile, reason: hostile }] } },
        ],
        batteryOptimizerLatestJob: { status: hostile, results: [{ title: hostile, detail: hostile, status: hostile }] },
      }),
    );
    expect(injectedNodes(host)).toEqual([]);
  });
});
