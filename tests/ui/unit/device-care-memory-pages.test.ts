import { afterEach, describe, expect, test, vi } from "vitest";
import { memoryCleanerPageHtml } from "../../../ui/src/suite/device-care/memory-cleaner-page";
import { GiB, MiB, deviceCareApi, openDeviceCarePage } from "./support/device-care";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const memoryPage = "performance-memory-cleaner";

const job = (overrides: Json = {}): Json => ({
  job_id: "job-1",
  rampart_run_id: "run-1",
  mode: "execute",
  status: "running",
  estimated_reclaim_bytes: 600 * MiB,
  actual_reclaim_bytes: null,
  actions: [{ id: "a1", type: "trim_working_set", estimated_reclaim_bytes: 600 * MiB }],
  started_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

const recentRun = (id: string, overrides: Json = {}): Json => ({
  id,
  mode: "dry_run",
  status: "simulated",
  ...overrides,
});

const snapshot = (overrides: Json = {}): Json => ({
  device_id: "mac-1",
  execution_supported: true,
  telemetry: { used_memory_bytes: 8 * GiB, total_memory_bytes: 16 * GiB, processes: [{ name: "Xcode" }] },
  hooks: { trim_working_set: true, compact_heap: false, purge_standby_cache: true },
  policy: { target_reclaim_percent: { default: 15 } },
  recent_runs: [],
  active_job: null,
  ...overrides,
});

async function memorySuite(loaded: Json, api: Record<string, unknown> = {}) {
  const suite = await openDeviceCarePage(memoryPage, deviceCareApi({ memory: loaded }, api));
  const model = await import("../../../ui/src/suite/device-care/memory-cleaner");
  return { suite, model };
}

const runButtons = (host: HTMLElement) =>
  [...host.querySelectorAll<HTMLButtonElement>("[data-suite-action='memory-cleaner-run']")].map((button) => [
    button.textContent,
    button.disabled,
  ]);

describe("Memory Cleaner jobs merged into the snapshot", () => {
  test.each([
    [
      "a job of a known run replaces it at the head",
      job({ status: "succeeded" }),
      [recentRun("run-0"), recentRun("run-1"), recentRun("run-2")],
      ["run-1", "run-0", "run-2"],
      null,
    ],
    [
      "a job without a run id is known by its job id",
      job({ rampart_run_id: null }),
      [recentRun("job-1"), recentRun("run-0")],
      ["job-1", "run-0"],
      "job-1",
    ],
    [
      "the list keeps ten runs",
      job({ rampart_run_id: "run-new", status: "blocked" }),
      Array.from({ length: 12 }, (_, index) => recentRun(`run-${index}`)),
      ["run-new", ...Array.from({ length: 9 }, (_, index) => `run-${index}`)],
      null,
    ],
  ])("%s", async (_case, merged, runs, ids, active) => {
    const { suite, model } = await memorySuite(snapshot({ recent_runs: runs }));
    model.mergeMemoryJob(merged);
    const after = suite.state.memoryCleanerSnapshot!;
    expect((after.recent_runs as Json[]).map((run) => run.id)).toEqual(ids);
    expect((after.active_job as Json | null)?.job_id ?? null).toBe(active);
    expect(after.telemetry).toEqual(snapshot().telemetry);
  });

  test("a job as a run: defaults for what it does not say", async () => {
    const { model } = await memorySuite(snapshot());
    expect(model.toMemoryRun({ job_id: "j", status: "failed", completed_at: undefined })).toEqual({
      id: "j",
      mode: undefined,
      status: "failed",
      target_reclaim_bytes: undefined,
      estimated_reclaim_bytes: undefined,
      actual_reclaim_bytes: undefined,
      pressure_band: "nominal",
      pressure_before_pct: 0,
      pressure_after_pct: null,
      blocked_reasons: [],
      action_count: 0,
      created_at: undefined,
      completed_at: null,
    });
  });

  test("without a snapshot a job changes nothing but the current job", async () => {
    const { suite, model } = await memorySuite(snapshot(), {
      loadMemoryCleanerState: async () => Promise.reject("down"),
    });
    expect(suite.state.memoryCleanerSnapshot).toBeNull();
    model.applyMemoryCleanerJob(job());
    expect(suite.state.memoryCleanerSnapshot).toBeNull();
    expect(suite.state.memoryCleanerJob).toMatchObject({ job_id: "job-1" });
  });
});

describe("Memory Cleaner status lines", () => {
  test.each([
    ["an active job", { active_job: job() }, "Memory Cleaner is reclaiming memory on mac-1."],
    [
      "a degraded control plane",
      { control_plane_error: "rampart timeout" },
      "Memory Cleaner recovered local telemetry, but Rampart history or policy is degraded.",
    ],
    [
      "a failed latest run",
      { recent_runs: [recentRun("r", { status: "failed" })] },
      "The latest Memory Cleaner run failed. Review recent actions before retrying.",
    ],
    [
      "a blocked latest run",
      { recent_runs: [recentRun("r", { status: "blocked", blocked_reasons: ["Battery below 10%."] })] },
      "Battery below 10%.",
    ],
    [
      "a blocked latest run without a reason",
      { recent_runs: [recentRun("r", { status: "blocked", blocked_reasons: [""] })] },
      "Memory Cleaner execution is blocked on this Mac.",
    ],
    [
      "a latest reclaim",
      {
        recent_runs: [
          recentRun("r", { status: "succeeded", actual_reclaim_bytes: null, estimated_reclaim_bytes: MiB }),
        ],
      },
      "Latest reclaim saved 1 MB on this Mac.",
    ],
    ["an execution hook", {}, "Memory Cleaner is ready with 1 sampled process(es)."],
    [
      "no hook",
      { execution_supported: false },
      "Memory Cleaner can analyze this Mac, but no safe execution hook is currently available.",
    ],
  ])("a snapshot with %s", async (_case, overrides, message) => {
    // An active job is followed; its first reply is held back so the snapshot's line shows.
    const { suite } = await memorySuite(snapshot(overrides), { loadMemoryCleanerJob: () => new Promise(() => {}) });
    expect(suite.state.memoryCleanerMessage).toBe(message);
  });

  test.each([
    ["running", {}, "Memory Cleaner is executing 1 action(s) on this Mac."],
    ["simulated", { status: "simulated" }, "Memory Cleaner simulated 1 action(s) and projected 600 MB reclaimed."],
    ["blocked", { status: "blocked", blocked_reasons: ["Thermal guard."] }, "Thermal guard."],
    [
      "blocked without a reason",
      { status: "blocked", blocked_reasons: [] },
      "Memory Cleaner execution was blocked by local safeguards.",
    ],
    [
      "succeeded",
      { status: "succeeded", actual_reclaim_bytes: 512 * MiB },
      "Memory Cleaner reclaimed 512 MB on this Mac.",
    ],
    [
      "succeeded without a figure",
      { status: "succeeded", actual_reclaim_bytes: 0 },
      "Memory Cleaner reclaimed 600 MB on this Mac.",
    ],
    ["failed", { status: "failed", error: "Hook crashed." }, "Hook crashed."],
    [
      "failed without an error",
      { status: "cancelled" },
      "Memory Cleaner could not finish that run. Check device access and try again.",
    ],
  ])("a %s job", async (_case, overrides, message) => {
    const { suite, model } = await memorySuite(snapshot());
    model.applyMemoryCleanerJob(job(overrides));
    expect(suite.state.memoryCleanerMessage).toBe(message);
  });

  test("a refresh without an active job drops a running current job and keeps a finished one", async () => {
    const { suite, model } = await memorySuite(snapshot());
    const finished = job({ status: "succeeded", actual_reclaim_bytes: MiB });
    suite.state.memoryCleanerJob = finished;
    await model.refreshMemoryCleaner();
    expect(suite.state.memoryCleanerJob).toBe(finished);
    expect(texts(suite.host, ".suite-card-list:last-child .suite-row-text > strong")).toEqual(["Trim Working Set"]);
    suite.state.memoryCleanerJob = job({ job_id: "other" });
    await model.refreshMemoryCleaner();
    expect(suite.state.memoryCleanerJob).toBeNull();
  });
});

describe("running the Memory Cleaner", () => {
  test("a simulation that ends at once is not polled; the reload's line replaces the dispatch line", async () => {
    const startMemoryCleanerJob = vi.fn(async () => job({ status: "simulated" }));
    const loadMemoryCleanerJob = vi.fn();
    const { suite } = await memorySuite(snapshot({ policy: {} }), { startMemoryCleanerJob, loadMemoryCleanerJob });
    expect(suite.host.textContent).toContain("12%");
    await suite.click("[data-suite-action='memory-cleaner-run'][data-mode='dry_run']");
    await vi.waitFor(() => expect(suite.state.memoryCleanerLoading).toBe(false));
    expect(startMemoryCleanerJob).toHaveBeenCalledWith("dry_run", 12);
    expect(loadMemoryCleanerJob).not.toHaveBeenCalled();
    expect(suite.state.memoryCleanerMessage).toBe("Memory Cleaner is ready with 1 sampled process(es).");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Memory Cleaner simulated",
      detail: "Simulation projected 600 MB reclaimed across 1 action(s).",
      tone: "success",
    });
  });

  test.each([
    ["blocked", "warn"],
    ["failed", "warn"],
    ["succeeded", "success"],
  ])("an execution that comes back %s logs tone %s", async (status, tone) => {
    const { suite } = await memorySuite(snapshot(), { startMemoryCleanerJob: async () => job({ status }) });
    await suite.click("[data-suite-action='memory-cleaner-run'][data-mode='execute']");
    await vi.waitFor(() => expect(suite.state.memoryCleanerLoading).toBe(false));
    expect(suite.state.activity[0]).toMatchObject({
      title: "Memory Cleaner started",
      detail: "Execution queued 1 action(s) for local reclaim on this Mac.",
      tone,
    });
  });

  test("a failed start says so and keeps the snapshot", async () => {
    const { suite } = await memorySuite(snapshot(), { startMemoryCleanerJob: async () => Promise.reject("down") });
    const before = suite.state.memoryCleanerSnapshot;
    await suite.click("[data-suite-action='memory-cleaner-run'][data-mode='execute']");
    expect(suite.state.memoryCleanerMessage).toBe(
      "Memory Cleaner could not finish that request. Check device access and try again.",
    );
    expect(suite.state.memoryCleanerSnapshot).toBe(before);
  });
});

describe("following a running Memory Cleaner job", () => {
  async function runningJob(replies: (poll: number) => Json | Promise<Json>) {
    let polls = 0;
    const loadMemoryCleanerJob = vi.fn(async () => replies(++polls));
    const loaded = await memorySuite(snapshot(), { startMemoryCleanerJob: async () => job(), loadMemoryCleanerJob });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const run = loaded.suite.registry.actionHandlers["memory-cleaner-run"]!({ mode: "execute" }, document.body);
    return { ...loaded, run, loadMemoryCleanerJob, polls: () => polls };
  }

  test("120 replies that say running, a second apart, then the still-running line; the buttons stay locked", async () => {
    const { suite, run, polls } = await runningJob(() => job());
    await run;
    expect(suite.state.activity[0]).toMatchObject({ title: "Memory Cleaner started" });
    expect(runButtons(suite.host)).toEqual([
      ["Simulate", true],
      ["Running...", true],
    ]);
    await vi.advanceTimersByTimeAsync(119 * 1000);
    expect(polls()).toBe(120);
    expect(suite.state.memoryCleanerMessage).toBe("Memory Cleaner is executing 1 action(s) on this Mac.");
    await vi.advanceTimersByTimeAsync(1000);
    expect(suite.state.memoryCleanerMessage).toBe(
      "Memory Cleaner is still running. Refresh this page to recover the latest status.",
    );
    await vi.advanceTimersByTimeAsync(10_000);
    expect(polls()).toBe(120);
    expect(runButtons(suite.host)).toEqual([
      ["Simulate", true],
      ["Running...", true],
    ]);
    // Clicking does nothing while the job runs.
    await suite.registry.actionHandlers["memory-cleaner-run"]!({ mode: "dry_run" }, document.body);
    expect(polls()).toBe(120);
  });

  test("each reply is shown as it arrives; the end reloads the snapshot", async () => {
    const done = job({ status: "succeeded", actual_reclaim_bytes: 540 * MiB, report_sync_status: "synced" });
    const { suite, run, polls } = await runningJob((poll) => (poll < 3 ? job() : done));
    const api = suite.state;
    await run;
    await vi.advanceTimersByTimeAsync(2000);
    expect(polls()).toBe(3);
    // The reload's snapshot has no active job; the finished job stays selected.
    expect(api.memoryCleanerJob).toEqual(done);
    expect(api.memoryCleanerMessage).toBe("Memory Cleaner is ready with 1 sampled process(es).");
    expect(suite.host.textContent).toContain("Synced");
    await vi.advanceTimersByTimeAsync(5000);
    expect(polls()).toBe(3);
  });

  test("a failing poll stops following the job", async () => {
    const { suite, run, polls } = await runningJob((poll) => (poll === 2 ? Promise.reject("down") : job()));
    await run;
    await vi.advanceTimersByTimeAsync(1000);
    expect(suite.state.memoryCleanerMessage).toBe("Memory Cleaner job status could not be refreshed for this Mac.");
    await vi.advanceTimersByTimeAsync(5000);
    expect(polls()).toBe(2);
  });

  test("a refresh that finds the job active follows it once, and reloads nothing at its end", async () => {
    let polls = 0;
    const loadMemoryCleanerJob = vi.fn(async () => (++polls < 3 ? job() : job({ status: "succeeded" })));
    const loadMemoryCleanerState = vi.fn(async () => snapshot());
    const { suite, model } = await memorySuite(snapshot(), { loadMemoryCleanerJob, loadMemoryCleanerState });
    loadMemoryCleanerState.mockImplementation(async () => snapshot({ active_job: job() }));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const loads = loadMemoryCleanerState.mock.calls.length;
    await model.refreshMemoryCleaner();
    await model.refreshMemoryCleaner();
    await model.refreshMemoryCleaner();
    await vi.advanceTimersByTimeAsync(5000);
    expect(polls).toBe(3);
    expect(loadMemoryCleanerState).toHaveBeenCalledTimes(loads + 3);
    expect(suite.state.memoryCleanerJob).toMatchObject({ status: "succeeded" });
    expect(suite.state.memoryCleanerMessage).toBe("Memory Cleaner reclaimed 600 MB on this Mac.");
  });
});

describe("the Memory Cleaner page", () => {
  test.each([
    ["no total", { used_memory_bytes: 5, total_memory_bytes: 0 }, "0%"],
    ["more used than there is", { used_memory_bytes: 20 * GiB, total_memory_bytes: 16 * GiB }, "100%"],
    ["61.6% used", { used_memory_bytes: 616, total_memory_bytes: 1000 }, "62%"],
  ])("pressure with %s", (_case, telemetry, shown) => {
    const host = renderPage(memoryCleanerPageHtml, pageState({ memoryCleanerSnapshot: snapshot({ telemetry }) }));
    expect(host.querySelector(".suite-list-row.compact strong")!.textContent).toBe(shown);
  });

  test("the current job's view after it ran is what the page samples; actions show their results", () => {
    const host = renderPage(
      memoryCleanerPageHtml,
      pageState({
        memoryCleanerSnapshot: snapshot(),
        memoryCleanerJob: job({
          status: "succeeded",
          telemetry: { used_memory_bytes: 12 * GiB, total_memory_bytes: 16 * GiB },
          after_telemetry: {
            used_memory_bytes: 10 * GiB,
            total_memory_bytes: 16 * GiB,
            processes: [
              { name: "WindowServer", kind: "system", idle_seconds: 0, is_critical: true, rss_bytes: MiB },
              { name: "node", idle_seconds: 90, is_signed: false, rss_bytes: 2 * MiB },
            ],
          },
          hooks: { trim_working_set: true },
          actions: [
            { id: "a1", type: "trim_working_set", process: { name: "node", rss_bytes: 2 * MiB, idle_seconds: 90 } },
            { id: "a2", type: null, rationale: "Standby pages are cold.", estimated_reclaim_bytes: 3 * MiB },
          ],
          action_results: [{ action_id: "a1", status: "applied", reclaimed_bytes: MiB }],
        }),
      }),
    );
    expect(texts(host, ".suite-list-row.compact strong")).toEqual(["63%", "1/3", "15%", "Succeeded"]);
    const processes = [...host.querySelectorAll(".suite-card-list")][0]!;
    expect(texts(processes, ".suite-row-text p")).toEqual([
      "System • idle 0s • critical",
      "Background • idle 90s • unsigned",
    ]);
    const trace = [...host.querySelectorAll(".suite-card-list")].at(-1)!;
    expect(texts(trace, ".suite-row-text > strong")).toEqual(["Trim Working Set", "Unknown"]);
    expect(texts(trace, ".suite-row-end")).toEqual(["Applied • 1 MB", "3 MB projected"]);
    expect(texts(trace, ".suite-row-text p")).toEqual(["node • 2 MB • idle 90s", "Standby pages are cold."]);
  });

  test("before anything loaded the page waits with its empty blocks", () => {
    const host = renderPage(memoryCleanerPageHtml, pageState());
    expect(texts(host, ".suite-list-row.compact strong")).toEqual(["0%", "0/3", "12%", "No run selected"]);
    expect(texts(host, ".suite-empty-card h3")).toEqual([
      "No process samples",
      "No recent runs",
      "No local job selected",
    ]);
    expect(host.textContent).toContain("Telemetry is not available yet.");
    expect(host.textContent).toContain("Run Memory Cleaner to populate reclaim history.");
  });

  test("agent texts stay text", () => {
    const host = renderPage(
      memoryCleanerPageHtml,
      pageState({
        memoryCleanerMessage: hostile,
        memoryCleanerSnapshot: snapshot({
          control_plane_error: hostile,
          telemetry: { total_memory_bytes: 1, processes: [{ name: hostile, kind: hostile }] },
          recent_runs: [recentRun(hostile, { status: hostile, mode: hostile })],
        }),
        memoryCleanerJob: job({
          status: hostile,
          report_sync_status: hostile,
          actions: [{ id: hostile, type: hostile, rationale: hostile }],
        }),
      }),
    );
    expect(injectedNodes(host)).toEqual([]);
    expect(host.textContent).toContain("Control-plane degradation: <img");
  });
});
