import { afterEach, describe, expect, test, vi } from "vitest";
import { performanceHubPageHtml } from "../../../ui/src/suite/device-care/performance-page";
import { emptyCleanupSummary } from "../../../ui/src/suite/state";
import { GiB, MiB, deviceCareApi, openDeviceCarePage } from "./support/device-care";
import { pageState, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const cardLine = (host: HTMLElement, title: string) =>
  [...host.querySelectorAll(".suite-card")]
    .find((card) => card.querySelector("h3")?.textContent === title)!
    .querySelector("p")!.textContent;

const hub = (state: Parameters<typeof pageState>[0]) => renderPage(performanceHubPageHtml, pageState(state));

describe("the Performance hub", () => {
  const execution = { risk_level: "medium", estimated_savings_percent: 9 };
  const telemetry = { battery_percent: 64 };
  test.each([
    [
      "a simulation job, whatever else is known",
      { batteryOptimizerLatestJob: { dry_run: true, requested_actions: 3, status: "completed" } },
      "Simulation • 3 action(s) reviewed",
    ],
    [
      "a live job",
      { batteryOptimizerLatestJob: { dry_run: false, status: "completed", applied_count: 2 } },
      "Completed • 2 action(s) applied",
    ],
    ["a synced execution", { batteryOptimizerLatestJob: null }, "Medium risk • 9% savings"],
    [
      "telemetry only",
      { batteryOptimizerLatestJob: null, batteryOptimizerExecutions: [] },
      "64% battery • Efficiency mode",
    ],
    [
      "nothing",
      { batteryOptimizerLatestJob: null, batteryOptimizerExecutions: [], batteryOptimizerTelemetry: null },
      "Live battery data is waiting on this Mac.",
    ],
  ])("the battery line with %s", (_case, state, line) => {
    const host = hub({
      batteryOptimizerExecutions: [execution],
      batteryOptimizerTelemetry: telemetry,
      batteryOptimizerPolicy: { policy: { mode: "efficiency" } },
      ...state,
    });
    expect(cardLine(host, "Battery Optimizer")).toBe(line);
  });

  test.each([
    [
      "a selected run",
      { memoryCleanerJob: { status: "succeeded", actual_reclaim_bytes: null, estimated_reclaim_bytes: 512 * MiB } },
      "Succeeded • 512 MB reclaim",
    ],
    [
      "a snapshot without runs at 61.6%",
      { memoryCleanerSnapshot: { telemetry: { used_memory_bytes: 616, total_memory_bytes: 1000 }, recent_runs: [] } },
      "62% used • Nominal",
    ],
    ["nothing", {}, "Live memory data is waiting on this Mac."],
  ])("the memory line with %s", (_case, state, line) => {
    expect(cardLine(hub(state), "Memory Cleaner")).toBe(line);
  });

  test.each([
    ["a plan", { summary: { estimated_reclaimable_bytes: 512 * MiB } }, "1.5 GB ready to reclaim."],
    ["no plan", null, "1.25 GB ready to reclaim."],
  ])("File Cleanup counts the storage cleanup and the app caches, with %s", (_case, plan, line) => {
    const host = hub({
      cleanupRecommendationSummary: { ...emptyCleanupSummary(), projectedReclaimedBytes: GiB },
      appCachePlan: plan,
      appCacheInventory: { summary: { total_bytes: 256 * MiB } },
    });
    expect(cardLine(host, "File Cleanup")).toBe(line);
  });

  test("each card leads to its module and says how it stands", () => {
    const idle = hub({});
    expect(texts(idle, ".suite-muted-row")).toEqual([
      "Desktop health connected",
      "Analysis only",
      "Last run: No cleanup history yet",
      "Ready to analyze",
    ]);
    expect(
      [...idle.querySelectorAll<HTMLElement>("[data-suite-action='goto']")].map((node) => node.dataset.page),
    ).toEqual([
      "performance-battery-optimizer",
      "performance-memory-cleaner",
      "performance-file-cleanup",
      "performance-startup",
    ]);
    const loaded = hub({
      batteryOptimizerPolicy: { policy: { enabled: false } },
      memoryCleanerSnapshot: { execution_supported: true },
      startupReady: true,
    });
    expect(texts(loaded, ".suite-muted-row")).toEqual([
      "Policy paused",
      "Execution bridge ready",
      "Last run: No cleanup history yet",
      "Analysis available",
    ]);
  });

  test("the Performance page refreshes all four modules; the Startup Manager none", async () => {
    const api = deviceCareApi();
    const suite = await openDeviceCarePage("performance", api);
    const loads = () =>
      [
        api.loadBatteryOptimizerState,
        api.loadMemoryCleanerState,
        api.loadStorageCleanupState,
        api.loadAppCacheCleanerState,
      ].map((load) => load.mock.calls.length);
    expect(loads()).toEqual([1, 1, 1, 1]);
    await suite.click("[data-suite-action='goto'][data-page='performance-startup']");
    expect(loads()).toEqual([1, 1, 1, 1]);
    await suite.click(".suite-breadcrumb-btn");
    await vi.waitFor(() => expect(loads()).toEqual([2, 2, 2, 2]));
    expect(suite.host.querySelector("h2")!.textContent).toBe("Performance");
  });

  test("File Cleanup's refresh waits for all four modules", async () => {
    let release: () => void = () => {};
    const api = deviceCareApi();
    const suite = await openDeviceCarePage("performance-file-cleanup", api);
    api.loadMemoryCleanerState.mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve({ device_id: "late" }))),
    );
    let done = false;
    const refresh = Promise.resolve(suite.registry.actionHandlers["file-cleanup-refresh"]!({}, document.body)).then(
      () => (done = true),
    );
    await vi.waitFor(() => expect(api.loadAppCacheCleanerState).toHaveBeenCalledTimes(2));
    expect(done).toBe(false);
    release();
    await refresh;
    expect(suite.state.memoryCleanerSnapshot).toMatchObject({ device_id: "late" });
  });
});

describe("the Startup Manager", () => {
  test("an analysis takes 1,800 ms, then lists its app and logs once; Check again starts over", async () => {
    const suite = await openDeviceCarePage("performance-startup", deviceCareApi());
    expect(suite.host.querySelector(".suite-illustration")!.textContent).toBe("GO");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await suite.registry.actionHandlers["startup-analyze"]!({}, document.body);
    expect(suite.host.querySelector("h3")!.textContent).toBe("Inspecting launch agents and startup apps");
    expect(suite.host.querySelector(".suite-progress-fill")).not.toBeNull();
    vi.advanceTimersByTime(1799);
    expect(suite.state.startupReady).toBe(false);
    vi.advanceTimersByTime(1);
    expect(suite.state).toMatchObject({ startupReady: true, startupAnalyzing: false });
    expect(texts(suite.host, ".suite-table-row span")).toEqual(["Notion", "On"]);
    const logged = suite.state.activity.filter((entry) => entry.title === "Startup analysis ready").length;
    expect(logged).toBe(1);

    // Check again twice in a row: one timer, one more entry.
    suite.registry.actionHandlers["startup-analyze"]!({}, document.body);
    vi.advanceTimersByTime(1000);
    suite.registry.actionHandlers["startup-analyze"]!({}, document.body);
    expect(suite.host.querySelector(".suite-table")).toBeNull();
    vi.advanceTimersByTime(1799);
    expect(suite.state.startupAnalyzing).toBe(true);
    vi.advanceTimersByTime(1);
    expect(suite.state.activity.filter((entry) => entry.title === "Startup analysis ready")).toHaveLength(2);
    expect(suite.stored().startupReady).toBe(true);
  });

  test("the app's switch flips locally and is stored", async () => {
    const suite = await openDeviceCarePage("performance-startup", deviceCareApi(), { startupReady: true });
    await suite.click("[data-suite-action='toggle'][data-key='startup_notion']");
    expect(suite.state.toggles.startup_notion).toBe(false);
    expect(suite.host.querySelector(".suite-toggle")!.textContent).toBe("Off");
    expect(suite.stored().toggles.startup_notion).toBe(false);
    expect(suite.state.activity[0]).toMatchObject({ title: "Setting updated", detail: "startup notion disabled." });
  });
});
