import { afterEach, describe, expect, test, vi } from "vitest";
import {
  buildCleanupResults,
  cleanupAgeDays,
  cleanupCategoryBuckets,
  cleanupDisplayName,
  normalizeCleanupResultStatus,
} from "../../../ui/src/adapters/storage-cleanup";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

afterEach(() => vi.useRealTimers());

const loadStorage = () => import("../../../ui/src/adapters/storage-cleanup");

type Json = Record<string, unknown>;

const MiB = 1024 * 1024;

const item = (id: string, overrides: Json = {}): Json => ({
  item_id: id,
  path: `/Users/ada/Library/Caches/${id}/`,
  category: "cache",
  size_bytes: MiB,
  last_accessed_at: "2026-01-01T00:00:00Z",
  source_app: "",
  metadata: { scope: "app_cache" },
  in_use: false,
  pinned: false,
  ...overrides,
});

const run = (id: string, overrides: Json = {}): Json => ({
  id,
  device_id: "mac-1",
  dry_run: false,
  status: "completed",
  summary: { total_candidates: 2, reclaimed_bytes: 0, failed_items: 0 },
  created_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

/** A storage agent with one recommendation and one earlier run; `extra` replaces any reply. */
function storageAgent(extra: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    agent_storage_cleanup_policy: { policy: { version: 3, safeguards: { approval_threshold_bytes: 1024 } } },
    agent_storage_cleanup_recommendations: {
      items: [item("xcode", { size_bytes: 1.5 * MiB })],
      summary: { total_candidates: 1, projected_reclaimed_bytes: 1.5 * MiB },
    },
    agent_storage_cleanup_runs: { runs: [run("run-old")] },
    agent_storage_cleanup_run: ({ runId }: Json = {}) => ({ run: run(String(runId)), items: [] }),
    agent_storage_cleanup_create_run: {
      run: { id: "run-new" },
      execution: { dispatch_token: "token-1", items: [{ item_id: "i-1" }, { item_id: "i-2" }] },
    },
    agent_storage_cleanup_start_job: { job_id: "job-1" },
    agent_storage_cleanup_job: {
      status: "completed",
      results: [{ item_id: "i-1", status: "deleted", reclaimed_bytes: 1.5 * MiB }],
      failures: [{ item_id: "i-2", reason: "Folder is locked." }],
    },
    agent_storage_cleanup_submit_results: {},
    ...extra,
  };
}

describe("storage cleanup snapshot", () => {
  test("three lists at once, then the newest run's detail; runs newest first by creation time", async () => {
    const { api, bridge } = await loadAdapter(
      loadStorage,
      storageAgent({
        agent_storage_cleanup_runs: {
          runs: [
            run("run-a", { created_at: "2026-02-01T00:00:00Z" }),
            run("run-c", { created_at: "2026-03-05T00:00:00Z" }),
            "not a run",
            run("run-b", { created_at: "2026-03-01T00:00:00Z" }),
          ],
        },
        agent_storage_cleanup_run: {
          run: run("run-c", { device_id: "" }),
          items: [{ id: "x", size_bytes: 40, projected_reclaimed_bytes: 0, metadata: { display_name: "Logs folder" } }],
        },
      }),
    );
    const snapshot = await api.loadStorageCleanupState();
    expect(bridge.names().slice(0, 3).sort()).toEqual([
      "agent_storage_cleanup_policy",
      "agent_storage_cleanup_recommendations",
      "agent_storage_cleanup_runs",
    ]);
    expect(argsOf(bridge, "agent_storage_cleanup_recommendations")).toEqual([{ limit: 200 }]);
    expect(argsOf(bridge, "agent_storage_cleanup_runs")).toEqual([{ status: null, limit: 12 }]);
    expect(argsOf(bridge, "agent_storage_cleanup_run")).toEqual([{ runId: "run-c" }]);
    expect(snapshot.runs.map((entry) => entry.id)).toEqual(["run-c", "run-b", "run-a"]);
    // The detail names no device, so the newest run of the list does.
    expect(snapshot.deviceId).toBe("mac-1");
    expect(snapshot.latestRun?.items[0]).toMatchObject({
      reason: "Processed by the local cleanup engine.",
      projectedReclaimedBytes: 40,
      sourceApp: "Logs folder",
    });
    expect(snapshot.policy?.safeguards.approvalThresholdBytes).toBe(1024);
    expect(snapshot.policy?.version).toBe("3");
  });

  test.each([
    ["a failing detail keeps the newest run without items", [run("run-1")], "run-1"],
    ["no runs at all give no latest run", [], null],
  ])("%s", async (_case, runs, latest) => {
    const { api } = await loadAdapter(
      loadStorage,
      storageAgent({
        agent_storage_cleanup_runs: { runs },
        agent_storage_cleanup_run: new Error("local-agent unavailable"),
      }),
    );
    const snapshot = await api.loadStorageCleanupState();
    expect(snapshot.latestRun?.run.id ?? null).toBe(latest);
    expect(snapshot.latestRun?.items ?? []).toEqual([]);
    if (latest === null) expect(snapshot.deviceId).toMatch(/^desktop-webkit-/);
  });

  test("any of the three lists failing fails the load", async () => {
    const { api } = await loadAdapter(
      loadStorage,
      storageAgent({ agent_storage_cleanup_policy: new Error("local-agent unavailable") }),
    );
    await expect(api.loadStorageCleanupState()).rejects.toBe("local-agent unavailable");
  });

  test("a recommendation carries the page's labels in its metadata, and goes back to the agent as a candidate", async () => {
    const future = new Date(Date.now() + 5 * 86_400_000).toISOString();
    const { api, bridge } = await loadAdapter(
      loadStorage,
      storageAgent({
        agent_storage_cleanup_recommendations: {
          items: [
            item("a", {
              path: " /Users/ada/Library/cache/ ",
              last_accessed_at: future,
              duplicate_group: "dup-7",
              in_use: "yes",
              metadata: { scope: 4, owner: "ada" },
            }),
          ],
          summary: { total_candidates: 1, projected_reclaimed_bytes: MiB },
        },
      }),
    );
    const [recommendation] = (await api.loadStorageCleanupState()).recommendations;
    expect(recommendation!.metadata).toEqual({
      owner: "ada",
      scope: 4,
      source: "cache",
      reason: "Ready to delete under the current storage cleanup policy.",
      age_days: 0,
      duplicate_group: "dup-7",
      in_use: false,
      pinned: false,
      source_app: "",
      display_name: "cache",
    });
    await api.runStorageCleanup("dry_run");
    const [created] = argsOf(bridge, "agent_storage_cleanup_create_run");
    expect(created).toEqual({
      request: {
        device_id: expect.stringMatching(/^desktop-webkit-/),
        dry_run: true,
        trigger_source: "manual",
        candidates: [
          {
            path: " /Users/ada/Library/cache/ ",
            category: "cache",
            size_bytes: MiB,
            last_accessed_at: future,
            duplicate_group: "dup-7",
            in_use: false,
            pinned: false,
            source_app: "",
            metadata: { ...recommendation!.metadata, source: "desktop_suite", app_version: "0.1.0" },
          },
        ],
      },
    });
  });
});

describe("cleanup helpers", () => {
  test.each([
    ["the source app", "/a/b", "  Xcode ", "Xcode"],
    ["the last folder, trailing slashes ignored", "/Users/ada/Library/cache//", "", "cache"],
    ["a file name", "/var/log/install.log", null, "install.log"],
    ["nothing for a blank path", "  /  ", " ", null],
  ])("a display name from %s", (_case, path, app, expected) => {
    expect(cleanupDisplayName(path, app)).toBe(expected);
  });

  test.each([
    ["a time in the future", "2026-03-02T00:00:00Z", 0],
    ["three and a half days ago", "2026-02-25T12:00:00Z", 3],
    ["an unreadable time", "last week", null],
    ["no time", undefined, null],
  ])("age of %s", (_case, time, days) => {
    expect(cleanupAgeDays(time, Date.parse("2026-03-01T00:00:00Z"))).toBe(days);
  });

  test.each([
    ["deleted", "deleted"],
    ["  SKIPPED ", "skipped"],
    [" Failed", "failed"],
    ["removed", "failed"],
    [undefined, "failed"],
  ])("result status %j is submitted as %s", (status, expected) => {
    expect(normalizeCleanupResultStatus(status)).toBe(expected);
  });

  test("category buckets: the reply's own summary, largest first, ties in their order", () => {
    expect(
      cleanupCategoryBuckets({
        summary: {
          categories: [
            { category: "log", count: 2, bytes: 10 },
            { category: "cache", count: 1, bytes: 50 },
            { category: "temp", count: 4, bytes: 10 },
          ],
        },
        items: [item("ignored")],
      }).map((bucket) => bucket.category),
    ).toEqual(["cache", "log", "temp"]);
  });

  test("without a summary the items are counted, a negative size adding nothing", () => {
    expect(
      cleanupCategoryBuckets({
        summary: { categories: [] },
        items: [
          item("a", { category: "log", size_bytes: 10 }),
          item("b", { category: "cache", size_bytes: 30 }),
          item("c", { category: "log", size_bytes: -5 }),
        ],
      }),
    ).toEqual([
      { category: "cache", count: 1, bytes: 30 },
      { category: "log", count: 2, bytes: 10 },
    ]);
    expect(cleanupCategoryBuckets(null)).toEqual([]);
  });

  test("one result per execution item, in order; the last report of an item counts", () => {
    const results = buildCleanupResults([{ item_id: "b" }, { item_id: "a" }, { item_id: "c" }, { item_id: "d" }], {
      status: "partially_completed",
      results: [
        { item_id: "a", status: "failed", reclaimed_bytes: 0, error_code: "busy", error_message: "Busy" },
        { item_id: "a", status: " Deleted ", reclaimed_bytes: 20, error_code: null, error_message: null },
        { item_id: "b", status: "trashed", reclaimed_bytes: 5 },
      ],
      failures: [{ item_id: "c", reason: "Folder is locked." }],
    });
    expect(results).toEqual([
      { item_id: "b", status: "failed", reclaimed_bytes: 5, error_code: null, error_message: null },
      { item_id: "a", status: "deleted", reclaimed_bytes: 20, error_code: null, error_message: null },
      {
        item_id: "c",
        status: "failed",
        reclaimed_bytes: 0,
        error_code: "local_agent_storage_cleanup_failed",
        error_message: "Folder is locked.",
      },
      {
        item_id: "d",
        status: "failed",
        reclaimed_bytes: 0,
        error_code: "local_agent_storage_cleanup_failed",
        error_message: "Storage cleanup job partially completed before a result was recorded.",
      },
    ]);
  });
});

describe("a storage cleanup pass", () => {
  test("a cleanup runs the dispatched items as one job and reports each one to the run", async () => {
    const { api, bridge } = await loadAdapter(
      loadStorage,
      storageAgent({
        agent_storage_cleanup_runs: () =>
          bridge.names().includes("agent_storage_cleanup_submit_results")
            ? {
                runs: [
                  run("run-new", {
                    created_at: "2026-03-02T00:00:00Z",
                    summary: { reclaimed_bytes: 1.5 * MiB, failed_items: 0 },
                  }),
                ],
              }
            : { runs: [] },
      }),
    );
    const outcome = await api.runStorageCleanup();
    expect(argsOf(bridge, "agent_storage_cleanup_create_run")[0]!.request).toMatchObject({ dry_run: false });
    expect(argsOf(bridge, "agent_storage_cleanup_start_job")).toEqual([
      { request: { run_id: "run-new", dry_run: false, items: [{ item_id: "i-1" }, { item_id: "i-2" }] } },
    ]);
    expect(argsOf(bridge, "agent_storage_cleanup_job")).toEqual([{ jobId: "job-1" }]);
    expect(argsOf(bridge, "agent_storage_cleanup_submit_results")).toEqual([
      {
        runId: "run-new",
        request: {
          dispatch_token: "token-1",
          completed: true,
          items: [
            { item_id: "i-1", status: "deleted", reclaimed_bytes: 1.5 * MiB, error_code: null, error_message: null },
            {
              item_id: "i-2",
              status: "failed",
              reclaimed_bytes: 0,
              error_code: "local_agent_storage_cleanup_failed",
              error_message: "Folder is locked.",
            },
          ],
        },
      },
    ]);
    // The reload reads the created run.
    expect(argsOf(bridge, "agent_storage_cleanup_run").at(-1)).toEqual({ runId: "run-new" });
    expect(outcome).toMatchObject({
      activityTitle: "Cleanup completed",
      activityDetail: "File Cleanup reclaimed 1.5 MB on this Mac.",
      tone: "success",
    });
  });

  const withRunSummary = (summary: Json) => ({
    agent_storage_cleanup_run: { run: run("run-new", { summary }), items: [] },
  });

  test.each([
    [
      "targets still failing",
      { reclaimed_bytes: 2048, failed_items: 2 },
      "Cleanup completed with issues",
      "File Cleanup reclaimed 2.0 KB and 2 target(s) still need review.",
      "warn",
    ],
    [
      "bytes reclaimed",
      { reclaimed_bytes: 20 * MiB, failed_items: 0 },
      "Cleanup completed",
      "File Cleanup reclaimed 20 MB on this Mac.",
      "success",
    ],
    [
      "nothing reclaimed",
      { reclaimed_bytes: 0 },
      "Cleanup review finished",
      "File Cleanup finished without reclaiming any additional storage.",
      "info",
    ],
  ])("a cleanup with %s", async (_case, summary, title, detail, tone) => {
    const { api } = await loadAdapter(loadStorage, storageAgent(withRunSummary(summary)));
    expect(await api.runStorageCleanup("cleanup")).toMatchObject({
      activityTitle: title,
      activityDetail: detail,
      tone,
    });
  });

  test.each([
    ["no dispatch token", { run: { id: "run-new" }, execution: { dispatch_token: "", items: [{ item_id: "i" }] } }],
    ["no execution items", { run: { id: "run-new" }, execution: { dispatch_token: "t", items: [] } }],
    ["no execution at all", { run: { id: "run-new" } }],
  ])("a run with %s starts no job and submits nothing", async (_case, created) => {
    const { api, bridge } = await loadAdapter(
      loadStorage,
      storageAgent({ agent_storage_cleanup_create_run: created, ...withRunSummary({}) }),
    );
    const outcome = await api.runStorageCleanup("cleanup");
    expect(bridge.names()).not.toContain("agent_storage_cleanup_start_job");
    expect(bridge.names()).not.toContain("agent_storage_cleanup_submit_results");
    expect(outcome.activityTitle).toBe("Cleanup review finished");
  });

  test.each([
    [
      "a scan of recommendations worth nothing",
      "dry_run",
      { items: [item("a")], summary: { total_candidates: 1, projected_reclaimed_bytes: 0 } },
      "Cleanup scan finished",
      "File Cleanup did not find anything safe to remove on this Mac.",
    ],
    [
      "a cleanup without recommendations",
      "cleanup",
      { items: [], summary: { total_candidates: 0, projected_reclaimed_bytes: MiB } },
      "Cleanup review finished",
      "File Cleanup did not find anything safe to delete on this Mac.",
    ],
  ] as const)("%s creates no run", async (_case, mode, recommendations, title, detail) => {
    const { api, bridge } = await loadAdapter(
      loadStorage,
      storageAgent({ agent_storage_cleanup_recommendations: recommendations }),
    );
    const outcome = await api.runStorageCleanup(mode);
    expect(bridge.names()).not.toContain("agent_storage_cleanup_create_run");
    expect(outcome).toMatchObject({ activityTitle: title, activityDetail: detail, tone: "info" });
  });

  test("a scan counts the targets of the reloaded recommendations and starts no job", async () => {
    const { api, bridge } = await loadAdapter(loadStorage, storageAgent());
    const outcome = await api.runStorageCleanup("dry_run");
    expect(bridge.names()).not.toContain("agent_storage_cleanup_start_job");
    expect(outcome).toMatchObject({
      activityTitle: "Cleanup scan completed",
      activityDetail: "File Cleanup found 1 safe target(s) worth 1.5 MB on this Mac.",
      tone: "success",
    });
  });
});

describe("waiting for the storage cleanup job", () => {
  async function pollingAgent(job: Reply) {
    const loaded = await loadAdapter(loadStorage, storageAgent({ agent_storage_cleanup_job: job }));
    // The bridge module loads on the first call; after that every call settles within microtasks.
    await loaded.api.loadStorageCleanupState();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    return loaded;
  }

  test("180 replies that say running, a second apart, give up; no result is submitted", async () => {
    const { api, bridge } = await pollingAgent({ status: "running" });
    let settled = false;
    const outcome = api.runStorageCleanup("cleanup").catch((error: unknown) => {
      settled = true;
      return error;
    });
    await vi.advanceTimersByTimeAsync(179 * 1000);
    expect(argsOf(bridge, "agent_storage_cleanup_job")).toHaveLength(180);
    // The last reply is followed by its pause too.
    await vi.advanceTimersByTimeAsync(999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual(new Error("Storage cleanup job timed out."));
    expect(argsOf(bridge, "agent_storage_cleanup_job")).toHaveLength(180);
    expect(bridge.names()).not.toContain("agent_storage_cleanup_submit_results");
  });

  test("the first reply that says anything else ends the wait", async () => {
    let polls = 0;
    const { api, bridge } = await pollingAgent(() => ({ status: ++polls < 4 ? "running" : "cancelled" }));
    const outcome = api.runStorageCleanup("cleanup");
    await vi.advanceTimersByTimeAsync(3000);
    await outcome;
    expect(polls).toBe(4);
    const [submitted] = argsOf(bridge, "agent_storage_cleanup_submit_results");
    expect((submitted!.request as { items: Json[] }).items[1]).toMatchObject({
      error_message: "Storage cleanup job cancelled before a result was recorded.",
    });
  });

  test("a failing query ends the wait at once", async () => {
    let polls = 0;
    const { api, bridge } = await pollingAgent(() => {
      polls += 1;
      if (polls === 2) throw new Error("local-agent unavailable");
      return { status: "running" };
    });
    const outcome = api.runStorageCleanup("cleanup").catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(1000);
    expect(await outcome).toBe("local-agent unavailable");
    await vi.advanceTimersByTimeAsync(5000);
    expect(polls).toBe(2);
    expect(bridge.names()).not.toContain("agent_storage_cleanup_submit_results");
  });
});
