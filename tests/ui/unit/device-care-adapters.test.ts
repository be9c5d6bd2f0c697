import { afterEach, describe, expect, test, vi } from "vitest";
import { newestExecutionFirst } from "../../../ui/src/adapters/battery-optimizer";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

afterEach(() => vi.useRealTimers());

type Json = Record<string, unknown>;
type Loaded = Awaited<ReturnType<typeof loadAdapter>>;

const loadAppCache = () => import("../../../ui/src/adapters/app-cache-cleaner");
const loadMemory = () => import("../../../ui/src/adapters/memory-cleaner");
const loadBattery = () => import("../../../ui/src/adapters/battery-optimizer");

/** Loads an adapter, makes one call so the bridge module is in place, then fakes the timers. */
async function withFakeTimers(loaded: Promise<Loaded>, warmUp: (api: Loaded["api"]) => Promise<unknown>) {
  const result = await loaded;
  await warmUp(result.api);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  return result;
}

const entry = (appId: string, overrides: Json = {}): Json => ({
  app_id: appId,
  cache_type: "web_cache",
  path_hash: `hash-${appId}`,
  size_bytes: 100,
  last_accessed_at: "2026-02-01T00:00:00Z",
  criticality: "low",
  in_use: false,
  metadata: { path: `~/Library/Caches/${appId}` },
  vendor: "not sent",
  ...overrides,
});

const action = (id: string, decision: string, path: unknown = `~/Library/Caches/${id}`): Json => ({
  id,
  app_id: `app-${id}`,
  cache_type: "web_cache",
  path_hash: `hash-${id}`,
  size_bytes: 100,
  decision,
  requires_approval: false,
  risk_level: "low",
  metadata: { path },
});

function appCacheAgent(extra: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    agent_app_cache_cleaner_policy: { policy: { min_stale_age_hours: 72 } },
    agent_app_cache_cleaner_inventory: { endpoint_id: "mac-1", platform: "macos", entries: [entry("safari")] },
    agent_app_cache_cleaner_executions: { executions: [{ freed_bytes: 5 }] },
    agent_app_cache_cleaner_plan: {
      plan_id: "plan-1",
      endpoint_id: "mac-plan",
      actions: [action("a", "delete"), action("b", "review"), action("c", "delete")],
    },
    agent_app_cache_cleaner_start_job: { job_id: "job-1" },
    agent_app_cache_cleaner_job: { status: "completed", freed_bytes: 200 },
    ...extra,
  };
}

describe("App Cache Cleaner adapter", () => {
  test("a load asks for the executions of the inventory's endpoint after the inventory", async () => {
    const { api, bridge } = await loadAdapter(loadAppCache, appCacheAgent());
    const state = await api.loadAppCacheCleanerState();
    expect(bridge.names().at(-1)).toBe("agent_app_cache_cleaner_executions");
    expect(argsOf(bridge, "agent_app_cache_cleaner_inventory")).toEqual([{ limit: 120 }]);
    expect(argsOf(bridge, "agent_app_cache_cleaner_executions")).toEqual([{ endpointId: "mac-1", limit: 10 }]);
    expect(state).toMatchObject({ plan: null, lastJob: null, executions: [{ freed_bytes: 5 }] });
  });

  test("an inventory without an endpoint leaves the endpoint out", async () => {
    const { api, bridge } = await loadAdapter(
      loadAppCache,
      appCacheAgent({ agent_app_cache_cleaner_inventory: { entries: [] }, agent_app_cache_cleaner_executions: {} }),
    );
    expect((await api.loadAppCacheCleanerState()).executions).toEqual([]);
    expect(argsOf(bridge, "agent_app_cache_cleaner_executions")).toEqual([{ limit: 10 }]);
  });

  test("a simulation plans the whole inventory and executes nothing", async () => {
    const { api, bridge } = await loadAdapter(loadAppCache, appCacheAgent());
    const state = await api.runAppCacheCleanerDryRun();
    const { vendor: _dropped, ...planned } = entry("safari");
    expect(argsOf(bridge, "agent_app_cache_cleaner_plan")).toEqual([
      { request: { endpoint_id: "mac-1", platform: "macos", dry_run: true, entries: [planned] } },
    ]);
    expect(bridge.names()).not.toContain("agent_app_cache_cleaner_start_job");
    expect(argsOf(bridge, "agent_app_cache_cleaner_executions").at(-1)).toEqual({ endpointId: "mac-plan", limit: 10 });
    expect(state.plan).toMatchObject({ plan_id: "plan-1" });
  });

  test("a cleanup executes the delete actions of a fresh plan as one job", async () => {
    const { api, bridge } = await loadAdapter(loadAppCache, appCacheAgent());
    const state = await api.executeAppCacheCleaner();
    expect(argsOf(bridge, "agent_app_cache_cleaner_plan")[0]!.request).toMatchObject({ dry_run: false });
    expect(argsOf(bridge, "agent_app_cache_cleaner_start_job")).toEqual([
      {
        request: {
          plan_id: "plan-1",
          endpoint_id: "mac-plan",
          dry_run: false,
          report_results: true,
          actions: ["a", "c"].map((id) => ({
            action_id: id,
            path: `~/Library/Caches/${id}`,
            path_hash: `hash-${id}`,
            decision: "delete",
            requires_approval: false,
            metadata: { path: `~/Library/Caches/${id}` },
          })),
          metadata: { source: "desktop_suite", app_version: "0.1.0" },
        },
      },
    ]);
    expect(state.lastJob).toEqual({ status: "completed", freed_bytes: 200 });
  });

  test.each([
    ["blank", "   "],
    ["missing", null],
  ])("one delete action with a %s path fails the cleanup before any job", async (_case, path) => {
    const { api, bridge } = await loadAdapter(
      loadAppCache,
      appCacheAgent({
        agent_app_cache_cleaner_plan: { plan_id: "p", actions: [action("a", "delete"), action("b", "delete", path)] },
      }),
    );
    await expect(api.executeAppCacheCleaner()).rejects.toEqual(new Error("Cleanup path missing for app-b."));
    expect(bridge.names()).not.toContain("agent_app_cache_cleaner_start_job");
  });

  test("a fresh plan without delete actions starts no job", async () => {
    const { api, bridge } = await loadAdapter(
      loadAppCache,
      appCacheAgent({ agent_app_cache_cleaner_plan: { plan_id: "p", actions: [action("b", "review", " ")] } }),
    );
    expect((await api.executeAppCacheCleaner()).lastJob).toBeNull();
    expect(bridge.names()).not.toContain("agent_app_cache_cleaner_start_job");
  });

  test("40 replies that say running, 350 ms apart, give up", async () => {
    const { api, bridge } = await withFakeTimers(
      loadAdapter(loadAppCache, appCacheAgent({ agent_app_cache_cleaner_job: { status: "running" } })),
      (api) => api.loadAppCacheCleanerState(),
    );
    let settled = false;
    const outcome = api.executeAppCacheCleaner().catch((error: unknown) => {
      settled = true;
      return error;
    });
    await vi.advanceTimersByTimeAsync(39 * 350);
    expect(argsOf(bridge, "agent_app_cache_cleaner_job")).toEqual(Array(40).fill({ jobId: "job-1" }));
    await vi.advanceTimersByTimeAsync(349);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual(new Error("App Cache Cleaner job timed out."));
    expect(argsOf(bridge, "agent_app_cache_cleaner_job")).toHaveLength(40);
  });
});

describe("Memory Cleaner adapter", () => {
  test.each([
    ["a target", 12, 12],
    ["no target", undefined, null],
  ])("a start with %s sends the mode and the target", async (_case, target, sent) => {
    const { api, bridge } = await loadAdapter(loadMemory, { agent_start_memory_cleaner: { job_id: "m-1" } });
    expect(await api.startMemoryCleanerJob("execute", target)).toEqual({ job_id: "m-1" });
    expect(argsOf(bridge, "agent_start_memory_cleaner")).toEqual([
      { request: { mode: "execute", target_reclaim_percent: sent } },
    ]);
  });

  test("a job is read back by its id", async () => {
    const { api, bridge } = await loadAdapter(loadMemory, { agent_memory_cleaner_job: { status: "running" } });
    expect(await api.loadMemoryCleanerJob("m/1")).toEqual({ status: "running" });
    expect(argsOf(bridge, "agent_memory_cleaner_job")).toEqual([{ jobId: "m/1" }]);
  });
});

const batteryPolicy = (overrides: Json = {}): Json => ({
  enabled: true,
  mode: "balanced",
  defer_sync_on_cellular: true,
  auto_adjust_scan_interval: false,
  low_power_trigger_percent: 20,
  ...overrides,
});

function batteryAgent(extra: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    agent_battery_optimizer_policy: { version: 5, policy: batteryPolicy() },
    agent_battery_optimizer_policy_update: {},
    agent_battery_optimizer_telemetry: {
      device_id: "mac-1",
      platform: "macos",
      collected_at: "2026-03-01T10:00:00Z",
      telemetry: { battery_percent: 64 },
    },
    agent_battery_optimizer_executions: {
      executions: [
        { id: "old", device_id: "mac-1", created_at: "2026-02-01T00:00:00Z" },
        { id: "ipad", device_id: "ipad-1", created_at: "2026-03-01T00:00:00Z" },
        { id: "new", device_id: "mac-1", created_at: "2026-02-20T00:00:00Z" },
      ],
    },
    agent_battery_optimizer_start_job: { job_id: "b-1" },
    agent_battery_optimizer_job: {
      status: "completed",
      dry_run: true,
      requested_actions: 3,
      applied_count: 2,
      skipped_count: 1,
      failed_count: 0,
      evaluation: { estimated_savings_percent: 14 },
    },
    ...extra,
  };
}

describe("Battery Optimizer adapter", () => {
  test("a snapshot keeps this device's executions, newest first", async () => {
    const { api, bridge } = await loadAdapter(loadBattery, batteryAgent());
    const snapshot = await api.loadBatteryOptimizerState();
    expect(argsOf(bridge, "agent_battery_optimizer_executions")).toEqual([{ status: null, limit: 15 }]);
    expect(snapshot.executions.map((execution) => execution.id)).toEqual(["new", "old"]);
    expect(snapshot).toMatchObject({
      deviceId: "mac-1",
      platform: "macos",
      collectedAt: "2026-03-01T10:00:00Z",
      telemetry: { battery_percent: 64 },
      latestJob: null,
    });
  });

  test("executions whose times are not dates are ordered by their texts, the greater first", () => {
    const ordered = [
      { created_at: "2026-02-01T00:00:00Z" },
      { created_at: "yesterday" },
      { created_at: "2026-02-02T00:00:00Z" },
      { created_at: "b" },
    ]
      .sort(newestExecutionFirst)
      .map((execution) => execution.created_at);
    expect(ordered.indexOf("2026-02-02T00:00:00Z")).toBeLessThan(ordered.indexOf("2026-02-01T00:00:00Z"));
    expect(ordered.indexOf("yesterday")).toBeLessThan(ordered.indexOf("b"));
  });

  test.each([
    ["pausing", (api: Loaded["api"]) => api.setBatteryOptimizerEnabled(false), { enabled: false }],
    ["the mode after balanced", (api: Loaded["api"]) => api.cycleBatteryOptimizerMode(), { mode: "performance" }],
    [
      "deferred sync",
      (api: Loaded["api"]) => api.toggleBatteryOptimizerDeferredSync(),
      { defer_sync_on_cellular: false },
    ],
    [
      "adaptive scans",
      (api: Loaded["api"]) => api.toggleBatteryOptimizerAdaptiveScan(),
      { auto_adjust_scan_interval: true },
    ],
  ])("%s changes one member of the policy read just before, then reloads", async (_case, change, changed) => {
    let version = 5;
    const { api, bridge } = await loadAdapter(
      loadBattery,
      batteryAgent({ agent_battery_optimizer_policy: () => ({ version: version++, policy: batteryPolicy() }) }),
    );
    const snapshot = await change(api);
    expect(argsOf(bridge, "agent_battery_optimizer_policy_update")).toEqual([
      { request: { base_version: 5, policy: { ...batteryPolicy(), ...changed } } },
    ]);
    // The reload reads the policy as it is after the change.
    expect(snapshot.policy).toMatchObject({ version: 6 });
  });

  test.each([
    ["efficiency", "balanced"],
    ["performance", "efficiency"],
    [undefined, "efficiency"],
    ["turbo", "efficiency"],
  ])("the mode %s cycles to %s", async (mode, next) => {
    const { api, bridge } = await loadAdapter(
      loadBattery,
      batteryAgent({ agent_battery_optimizer_policy: { version: 2, policy: batteryPolicy({ mode }) } }),
    );
    await api.cycleBatteryOptimizerMode();
    expect((argsOf(bridge, "agent_battery_optimizer_policy_update")[0]!.request as Json).policy).toMatchObject({
      mode: next,
    });
  });

  test.each([
    [
      "a simulation",
      true,
      {},
      "Battery simulation completed",
      "Recommended 3 action(s) with 14% projected battery savings on this Mac.",
      "info",
    ],
    [
      "a live run",
      false,
      {},
      "Battery optimization completed",
      "Applied 2 action(s), skipped 1, failed 0, with 14% projected savings.",
      "success",
    ],
    [
      "a live run with failures",
      false,
      { failed_count: 1 },
      "Battery optimization completed",
      "Applied 2 action(s), skipped 1, failed 1, with 14% projected savings.",
      "warn",
    ],
    [
      "a live run that failed",
      false,
      { status: "failed", error: "Policy is paused." },
      "Battery optimization failed",
      "Policy is paused.",
      "warn",
    ],
    [
      "a simulation that ended otherwise, without an error",
      true,
      { status: "cancelled" },
      "Battery simulation failed",
      "Battery Optimizer did not complete successfully. Review the latest device task details.",
      "warn",
    ],
  ])("%s", async (_case, dryRun, job, title, detail, tone) => {
    const finished = { ...(batteryAgent().agent_battery_optimizer_job as Json), ...job };
    const { api, bridge } = await loadAdapter(loadBattery, batteryAgent({ agent_battery_optimizer_job: finished }));
    const outcome = await api.runBatteryOptimizer({ dryRun, allowProcessSuspension: !dryRun });
    expect(argsOf(bridge, "agent_battery_optimizer_start_job")).toEqual([
      { request: { dry_run: dryRun, allow_process_suspension: !dryRun, report_results: !dryRun } },
    ]);
    expect(argsOf(bridge, "agent_battery_optimizer_job")).toEqual([{ jobId: "b-1" }]);
    expect(outcome).toMatchObject({ activityTitle: title, activityDetail: detail, tone });
    expect(outcome.snapshot.latestJob).toEqual(finished);
  });

  test("120 replies that say running, a second apart, fail the run without a reload", async () => {
    const { api, bridge } = await withFakeTimers(
      loadAdapter(loadBattery, batteryAgent({ agent_battery_optimizer_job: { status: "running" } })),
      (api) => api.loadBatteryOptimizerState(),
    );
    let settled = false;
    const outcome = api.runBatteryOptimizer({ dryRun: false, allowProcessSuspension: true }).catch((error) => {
      settled = true;
      return error;
    });
    await vi.advanceTimersByTimeAsync(119 * 1000);
    expect(argsOf(bridge, "agent_battery_optimizer_job")).toHaveLength(120);
    await vi.advanceTimersByTimeAsync(999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toEqual(new Error("Battery optimizer job timed out"));
    expect(argsOf(bridge, "agent_battery_optimizer_job")).toHaveLength(120);
    expect(argsOf(bridge, "agent_battery_optimizer_telemetry")).toHaveLength(1);
  });
});
