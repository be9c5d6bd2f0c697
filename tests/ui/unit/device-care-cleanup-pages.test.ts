import { afterEach, describe, expect, test, vi } from "vitest";
import type { CleanupRunDetail } from "../../../ui/src/contracts/suite/device-care";
import { fileCleanupPageHtml } from "../../../ui/src/suite/device-care/file-cleanup-page";
import {
  GiB,
  MiB,
  appCacheState,
  cleanupOutcome,
  cleanupPolicy,
  cleanupRun,
  cleanupSnapshot,
  deviceCareApi,
  openDeviceCarePage,
  recommendation,
} from "./support/device-care";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const cleanupPage = "performance-file-cleanup";

const withProjected = (bytes: number, threshold: number | null, policy = true) =>
  cleanupSnapshot({
    policy: policy ? cleanupPolicy(threshold) : null,
    summary: { totalCandidates: 1, projectedReclaimedBytes: bytes, categories: [], bytesIdentified: bytes },
  });

const runFileCleanup = (suite: Awaited<ReturnType<typeof openDeviceCarePage>>, options?: object) =>
  suite.registry.operations.runFileCleanup!(options);

describe("a File Cleanup run", () => {
  test.each([
    ["900 MiB under a 1 GiB threshold", null, withProjected(900 * MiB, GiB)],
    ["exactly the 1 GiB threshold", "This cleanup can remove 1 GB. Continue?", withProjected(GiB, GiB)],
    ["1.5 GiB over it", "This cleanup can remove 1.5 GB. Continue?", withProjected(1.5 * GiB, GiB)],
    ["a policy without a threshold", null, withProjected(5 * GiB, null)],
    ["no policy at all", null, withProjected(5 * GiB, GiB, false)],
  ])("%s: the question before the run is %j", async (_case, question, snapshot) => {
    const runStorageCleanup = vi.fn(async () => cleanupOutcome(snapshot));
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({ cleanup: snapshot }, { runStorageCleanup }));
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    expect(await runFileCleanup(suite)).toBe(true);
    expect(confirm.mock.calls).toEqual(question ? [[question]] : []);
    expect(runStorageCleanup).toHaveBeenCalledWith("cleanup");
  });

  test("declining leaves the targets in place and sends nothing", async () => {
    const snapshot = withProjected(GiB, GiB);
    const runStorageCleanup = vi.fn();
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({ cleanup: snapshot }, { runStorageCleanup }));
    vi.spyOn(window, "confirm").mockReturnValue(false);
    const activity = suite.state.activity.length;
    expect(await runFileCleanup(suite)).toBe(false);
    expect(runStorageCleanup).not.toHaveBeenCalled();
    expect(suite.state.cleanupMessage).toBe("Cleanup was cancelled before execution.");
    expect(suite.state.cleanupRecommendations).toHaveLength(1);
    expect(suite.state.activity).toHaveLength(activity);
    // The Smart Scan may skip the question.
    vi.spyOn(window, "confirm").mockImplementation(() => {
      throw new Error("asked");
    });
    runStorageCleanup.mockResolvedValue(cleanupOutcome(snapshot));
    expect(await runFileCleanup(suite, { skipConfirm: true })).toBe(true);
  });

  test("a finished run shows its detail, logs it, and the latest run goes with it", async () => {
    const latestRun: CleanupRunDetail = {
      run: cleanupRun("run-9", { summary: { ...cleanupRun("x").summary, reclaimedBytes: 1.5 * MiB } }),
      items: [],
    };
    const after = cleanupSnapshot({ recommendations: [], latestRun, runs: [latestRun.run] });
    const suite = await openDeviceCarePage(
      cleanupPage,
      deviceCareApi({}, { runStorageCleanup: async () => cleanupOutcome(after, { tone: "" as never }) }),
    );
    expect(await runFileCleanup(suite, { skipReload: true })).toBe(true);
    expect(suite.state).toMatchObject({
      cleanupRunning: false,
      cleanupMessage: "File Cleanup reclaimed 1.5 MB on this Mac.",
      cleanupLatestRun: latestRun,
    });
    // A missing tone counts as a success.
    expect(suite.state.activity[0]).toMatchObject({
      title: "Cleanup completed",
      detail: "File Cleanup reclaimed 1.5 MB on this Mac.",
      tone: "success",
      ctaPage: cleanupPage,
    });
    expect(suite.host.textContent).toContain("Latest execution");
  });

  test("a failed run keeps the targets and says so", async () => {
    const suite = await openDeviceCarePage(
      cleanupPage,
      deviceCareApi({}, { runStorageCleanup: async () => Promise.reject("Storage cleanup job timed out.") }),
    );
    expect(await runFileCleanup(suite)).toBe(false);
    expect(suite.state.cleanupMessage).toBe(
      "File Cleanup could not finish that run. Check your connection and try again.",
    );
    expect(suite.state.cleanupRunning).toBe(false);
    expect(suite.state.cleanupRecommendations).toHaveLength(1);
  });

  test("without targets: the Smart Scan's pass asks nothing of the agent, a plain one reloads first", async () => {
    const empty = cleanupSnapshot({ recommendations: [] });
    const api = deviceCareApi({ cleanup: empty }, { runStorageCleanup: vi.fn() });
    const suite = await openDeviceCarePage(cleanupPage, api);
    api.loadStorageCleanupState.mockClear();
    expect(await runFileCleanup(suite, { skipReload: true })).toBe(false);
    expect(api.loadStorageCleanupState).not.toHaveBeenCalled();
    expect(suite.state.cleanupMessage).toBe("No actionable cleanup targets are available on this Mac.");
    api.loadStorageCleanupState.mockResolvedValueOnce(cleanupSnapshot());
    vi.spyOn(window, "confirm").mockReturnValue(true);
    (api as unknown as { runStorageCleanup: ReturnType<typeof vi.fn> }).runStorageCleanup.mockResolvedValue(
      cleanupOutcome(empty),
    );
    expect(await runFileCleanup(suite)).toBe(true);
    expect(api.loadStorageCleanupState).toHaveBeenCalledTimes(1);
  });

  test("a second pass while one runs is refused at once", async () => {
    let finish: (value: unknown) => void = () => {};
    const runStorageCleanup = vi.fn(() => new Promise((resolve) => (finish = resolve)));
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({}, { runStorageCleanup }));
    const first = runFileCleanup(suite, { skipConfirm: true });
    expect(suite.state.cleanupRunning).toBe(true);
    expect(suite.host.querySelector<HTMLButtonElement>("[data-suite-action='file-cleanup-run']")!.textContent).toBe(
      "Running...",
    );
    expect(await runFileCleanup(suite, { skipConfirm: true })).toBe(false);
    finish(cleanupOutcome(cleanupSnapshot()));
    expect(await first).toBe(true);
    expect(runStorageCleanup).toHaveBeenCalledTimes(1);
  });
});

describe("File Cleanup scan and refresh", () => {
  test("a scan runs a simulation, shows its detail and logs it", async () => {
    const scanned = cleanupSnapshot({ recommendations: [recommendation("a"), recommendation("b")] });
    const runStorageCleanup = vi.fn(async () =>
      cleanupOutcome(scanned, {
        activityTitle: "Cleanup scan completed",
        activityDetail: "File Cleanup found 2 safe target(s) worth 2.0 MB on this Mac.",
      }),
    );
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({}, { runStorageCleanup }));
    await suite.click("[data-suite-action='file-cleanup-scan']");
    expect(runStorageCleanup).toHaveBeenCalledWith("dry_run");
    expect(suite.state.cleanupMessage).toBe("File Cleanup found 2 safe target(s) worth 2.0 MB on this Mac.");
    expect(suite.state.activity[0]).toMatchObject({ title: "Cleanup scan completed", ctaPage: cleanupPage });
    expect(suite.state.cleanupRecommendations).toHaveLength(2);
  });

  test.each([
    [
      "a failed latest run",
      cleanupSnapshot({ latestRun: { run: cleanupRun("r", { status: "failed" }), items: [] } }),
      "The latest cleanup run failed. Review the execution results before retrying.",
    ],
    ["targets", cleanupSnapshot(), "1 cleanup target(s) are ready on this Mac."],
    ["nothing", cleanupSnapshot({ recommendations: [] }), "No junk files currently meet the active cleanup policy."],
  ])("the status line after a refresh with %s", async (_case, cleanup, message) => {
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({ cleanup }));
    expect(suite.state.cleanupMessage).toBe(message);
  });

  test("the last run label comes from the run's completion, else its start", async () => {
    const run = cleanupRun("r", { completedAt: null, startedAt: "not a time" });
    const suite = await openDeviceCarePage(
      cleanupPage,
      deviceCareApi({ cleanup: cleanupSnapshot({ latestRun: { run, items: [] } }) }),
    );
    expect(suite.state.cleanupLastRunLabel).toBe("Unavailable");
  });

  test("a failed refresh says so and keeps what was loaded", async () => {
    const api = deviceCareApi();
    const suite = await openDeviceCarePage(cleanupPage, api);
    api.loadStorageCleanupState.mockRejectedValueOnce("local-agent unavailable");
    await suite.click("[data-suite-action='file-cleanup-refresh']");
    await vi.waitFor(() => expect(suite.state.cleanupLoading).toBe(false));
    expect(suite.state.cleanupMessage).toBe(
      "File Cleanup is temporarily unavailable. Refresh Desktop health and try again.",
    );
    expect(suite.state.cleanupDeviceId).toBe("mac-1");
    expect(suite.state.cleanupRecommendations).toHaveLength(1);
  });
});

const hostOf = (state: Parameters<typeof pageState>[0]) => renderPage(fileCleanupPageHtml, pageState(state));
const featureCard = (host: HTMLElement, icon: string) =>
  [...host.querySelectorAll(".suite-feature-icon")].find((node) => node.textContent === icon)!.parentElement!;
const card = (host: HTMLElement, title: string) =>
  [...host.querySelectorAll(".suite-card")].find((node) => node.querySelector("h3")?.textContent === title)!;

describe("the File Cleanup page", () => {
  test("targets are titled by display name, source app or category, with source and age", () => {
    const host = hostOf({
      cleanupRecommendations: [
        recommendation("a", { metadata: { display_name: "DerivedData", source: "developer_cache", age_days: 41 } }),
        recommendation("b", {
          sourceApp: "Slack",
          lastAccessedAt: null,
          metadata: { display_name: "", source: 3, age_days: null },
        }),
        recommendation("c", { category: "crash_dump", lastAccessedAt: "later", metadata: {} }),
      ],
    });
    const targets = card(host, "File Cleanup targets");
    expect(texts(targets, ".suite-row-text > strong")).toEqual(["DerivedData", "Slack", "Crash reports"]);
    expect(texts(targets, ".suite-row-text > p:first-of-type")).toEqual([
      "/Users/ada/Library/Caches/a • Developer Cache • 41d stale",
      "/Users/ada/Library/Caches/b • Caches • Unavailable",
      "/Users/ada/Library/Caches/c • Crash reports • Unavailable",
    ]);
  });

  test("run history: the latest run's items, else the runs, else the empty block", () => {
    const item = {
      id: "i",
      path: "/p",
      category: "log",
      decision: "delete",
      reason: "Stale beyond the cleanup policy.",
      projectedReclaimedBytes: 2048,
      executionStatus: "not_executed",
      reclaimedBytes: 0,
      errorMessage: "",
      lastAccessedAt: null,
      sourceApp: null,
    };
    const latest = { run: cleanupRun("r", { status: "partially_completed" }), items: [item] };
    const withItems = card(hostOf({ cleanupLatestRun: latest }), "Latest execution");
    expect(withItems.querySelector(".suite-inline-head p")!.textContent).toBe("Partially Completed");
    expect(texts(withItems, ".suite-list-row p")).toEqual(["Not Executed • Stale beyond the cleanup policy."]);
    expect(texts(withItems, ".suite-row-end")).toEqual(["2 KB"]);

    const runs = [cleanupRun("sim", { dryRun: true, status: "simulated", completedAt: null, startedAt: "bad" })];
    const fromRuns = card(
      hostOf({ cleanupLatestRun: { run: runs[0]!, items: [] }, cleanupRuns: runs }),
      "Latest execution",
    );
    expect(texts(fromRuns, ".suite-row-text > strong")).toEqual(["Simulation • Simulated"]);
    expect(texts(fromRuns, ".suite-row-text p")).toEqual(["3 MB • Unavailable • 3 candidate(s)"]);

    const empty = card(hostOf({}), "Cleanup run history");
    expect(empty.querySelector(".suite-inline-head p")!.textContent).toBe("No cleanup history has been reported yet.");
    expect(empty.querySelector(".suite-inline-head strong")!.textContent).toBe("Idle");
    expect(empty.querySelector(".suite-empty-card h3")!.textContent).toBe("No cleanup runs yet");
  });

  test.each([
    ["loading", { cleanupLoading: true }, [true, true, true], ["Refreshing...", "Scanning...", "Run cleanup"]],
    ["running", { cleanupRunning: true }, [true, true, true], ["Refresh", "Scan now", "Running..."]],
    ["app caches loading", { appCacheLoading: true }, [true, false, false], ["Refresh", "Scan now", "Run cleanup"]],
    [
      "idle without targets",
      { cleanupRecommendations: [] },
      [false, false, true],
      ["Refresh", "Scan now", "Run cleanup"],
    ],
  ])("the File Cleanup card while %s", (_case, state, disabled, labels) => {
    const host = hostOf({ cleanupRecommendations: [recommendation("a")], ...state });
    const buttons = [...featureCard(host, "CLN").querySelectorAll<HTMLButtonElement>("button")];
    expect(buttons.map((button) => button.disabled)).toEqual(disabled);
    expect(buttons.map((button) => button.textContent)).toEqual(labels);
  });

  test("the Settings tab reopens after a restart and reads the live policy", async () => {
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi(), { fileCleanupTab: "settings" });
    const rows = texts(suite.host, ".suite-card-list .suite-row-text p");
    expect(rows).toContain("64 KB minimum size • 30d stale • 200 files per run");
    expect(rows).toContain("2 GB max per run • 2 protected path prefix(es) • standard path protections only");
    expect(rows).toContain("Weekly on Fridays at 10:32 AM");
    await suite.click("[data-suite-action='file-cleanup-tab'][data-tab='files']");
    expect(suite.state.fileCleanupTab).toBe("files");
    const noPolicy = texts(hostOf({ fileCleanupTab: "settings" }), ".suite-row-text p");
    expect(noPolicy).toContain("Waiting for the file-cleanup policy sync.");
    expect(noPolicy).toContain("Safety safeguards will appear after the next refresh.");
    expect(noPolicy).toContain("Waiting for app cache policy sync.");
  });

  test("agent texts stay text", () => {
    const host = hostOf({
      cleanupMessage: hostile,
      cleanupDeviceId: hostile,
      cleanupRecommendations: [
        recommendation(hostile, { path: hostile, sourceApp: hostile, metadata: { source: hostile, reason: hostile } }),
      ],
      cleanupLatestRun: {
        run: cleanupRun(hostile, { status: hostile }),
        items: [],
      },
      cleanupRuns: [cleanupRun(hostile, { status: hostile })],
      appCacheMessage: hostile,
      appCacheInventory: {
        endpoint_id: hostile,
        entries: [{ app_id: hostile, cache_type: hostile, metadata: { path: hostile } }],
      },
      appCacheLastJob: { status: hostile, results: [{ action_id: hostile, status: hostile, error_message: hostile }] },
    });
    expect(injectedNodes(host)).toEqual([]);
    expect(host.textContent).toContain("</script>");
  });
});

describe("the App Cache Cleaner", () => {
  test("a cleanup asks with the plan's bytes, else the inventory's; declining sends nothing", async () => {
    const executeAppCacheCleaner = vi.fn(async () => appCacheState({ lastJob: { status: "completed", results: [] } }));
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({}, { executeAppCacheCleaner }));
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await suite.click("[data-suite-action='app-cache-run']");
    expect(confirm).toHaveBeenLastCalledWith("This app cache cleanup can remove 120 MB from stale caches. Continue?");
    expect(executeAppCacheCleaner).not.toHaveBeenCalled();
    expect(suite.state.appCacheMessage).toBe("App Cache Cleaner was cancelled before execution.");

    suite.state.appCachePlan = { summary: { estimated_reclaimable_bytes: 40 * MiB } };
    confirm.mockReturnValue(true);
    await suite.click("[data-suite-action='app-cache-run']");
    expect(confirm).toHaveBeenLastCalledWith("This app cache cleanup can remove 40 MB from stale caches. Continue?");
    expect(suite.state.appCacheMessage).toBe("App Cache Cleaner removed stale app caches on this Mac.");
    expect(suite.state.activity[0]).toMatchObject({ title: "App cache cleanup completed", tone: "success" });
  });

  test("a cleanup whose job ended failed is not reported as done; its results stay on the page", async () => {
    const failedJob = {
      status: "failed",
      results: [{ action_id: "a1", status: "failed", error_message: "Cache is locked." }],
    };
    const executeAppCacheCleaner = vi.fn(async () => appCacheState({ lastJob: failedJob }));
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({}, { executeAppCacheCleaner }));
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const logged = suite.state.activity.length;
    await suite.click("[data-suite-action='app-cache-run']");
    expect(suite.state.appCacheMessage).toBe(
      "App Cache Cleaner could not finish that run. Check your connection and try again.",
    );
    expect(suite.state.activity).toHaveLength(logged);
    expect(texts(card(suite.host, "Latest app cache execution"), ".suite-row-text p")).toEqual([
      "Failed • Cache is locked.",
    ]);
  });

  test("a simulation's plan is shown until the next refresh", async () => {
    const plan = {
      plan_id: "p",
      actions: [
        {
          id: "a1",
          app_id: "spotify",
          cache_type: "media_cache",
          decision: "delete",
          risk_level: " HIGH ",
          size_bytes: MiB,
          metadata: { path: " " },
          path_hash: "h1",
        },
      ],
      summary: { estimated_reclaimable_bytes: MiB },
    };
    const runAppCacheCleanerDryRun = vi.fn(async () => appCacheState({ plan }));
    const suite = await openDeviceCarePage(cleanupPage, deviceCareApi({}, { runAppCacheCleanerDryRun }));
    const confirm = vi.spyOn(window, "confirm");
    await suite.click("[data-suite-action='app-cache-plan']");
    expect(confirm).not.toHaveBeenCalled();
    const staged = card(suite.host, "App Cache simulation plan");
    expect(staged.querySelector(".suite-inline-head p")!.textContent).toBe("1 staged action(s)");
    expect(texts(staged, ".suite-list-row p")).toEqual(["h1 • High risk • Delete"]);
    expect(suite.state.activity[0]).toMatchObject({ title: "App cache simulation updated", tone: "info" });
    await suite.click("[data-suite-action='app-cache-refresh']");
    await vi.waitFor(() => expect(suite.state.appCacheLoading).toBe(false));
    expect(suite.state.appCachePlan).toBeNull();
    expect(card(suite.host, "Discovered app caches")).toBeDefined();
  });

  test("without inventory entries nothing runs", async () => {
    const executeAppCacheCleaner = vi.fn();
    const suite = await openDeviceCarePage(
      cleanupPage,
      deviceCareApi({ appCache: appCacheState({ inventory: { entries: [] } }) }, { executeAppCacheCleaner }),
    );
    expect(suite.state.appCacheMessage).toBe("No app cache entries currently meet the active policy thresholds.");
    const { runAppCacheCleaner } = await import("../../../ui/src/suite/device-care/app-cache");
    await runAppCacheCleaner("cleanup");
    expect(executeAppCacheCleaner).not.toHaveBeenCalled();
    expect(suite.state.appCacheMessage).toBe("No app cache candidates are available on this Mac.");
  });

  test("job results are titled by their plan action, else by their id as words", () => {
    const host = hostOf({
      appCachePlan: { actions: [{ id: "a1", app_id: "safari", cache_type: "web_cache" }] },
      appCacheLastJob: {
        status: "completed",
        freed_bytes: 3 * MiB,
        results: [
          { action_id: "a1", status: "deleted", freed_bytes: MiB },
          { action_id: "stale_action-7", status: "failed", error_message: "Locked", freed_bytes: 0 },
        ],
      },
    });
    const history = card(host, "Latest app cache execution");
    expect(texts(history, ".suite-row-text > strong")).toEqual(["Safari Web Cache", "Stale Action 7"]);
    expect(texts(history, ".suite-row-text p")).toEqual([
      "Deleted • Desktop execution result synced successfully.",
      "Failed • Locked",
    ]);
    expect(history.querySelector(".suite-inline-head strong")!.textContent).toBe("3 MB");
  });

  test("executions name their device; an empty id is this Mac", () => {
    const history = card(
      hostOf({
        appCacheExecutions: [
          { deleted_count: 3, failed_count: 1, completed_at: null, started_at: "bad", endpoint_id: "", freed_bytes: 0 },
          { deleted_count: 1, failed_count: 0, endpoint_id: "studio_mac-2", freed_bytes: MiB },
        ],
      }),
      "App cache execution history",
    );
    expect(texts(history, ".suite-row-text > strong")).toEqual(["3 deleted • 1 failed", "1 deleted • 0 failed"]);
    expect(texts(history, ".suite-row-text p")).toEqual([
      "Unavailable • device This Mac",
      "Unavailable • device Studio Mac 2",
    ]);
  });
});
