// Device-care records and a stand-in suite API whose loads all answer, for the page tests.
import { vi } from "vitest";
import type {
  AppCacheState,
  BatterySnapshot,
  CleanupPolicy,
  CleanupRecommendation,
  CleanupRun,
  CleanupSnapshot,
  StorageCleanupOutcome,
} from "../../../../ui/src/contracts/suite/device-care";
import { startSuite } from "../suite-harness";

type Json = Record<string, unknown>;

export const MiB = 1024 * 1024;
export const GiB = 1024 * MiB;

export function cleanupPolicy(approvalThresholdBytes: number | null = GiB): CleanupPolicy {
  return {
    enabled: true,
    version: "3",
    maxCandidates: 200,
    minActionableBytes: 64 * 1024,
    staleThresholdDays: { temp: 3, log: 14, cache: 30, junk: 30 },
    safeguards: {
      protectedPathPrefixes: ["/System", "/Library/Keychains"],
      highRiskPathFragments: [],
      maxDeleteBytesPerRun: 2 * GiB,
      approvalThresholdBytes,
    },
  };
}

export function recommendation(id: string, overrides: Partial<CleanupRecommendation> = {}): CleanupRecommendation {
  return {
    itemId: id,
    path: `/Users/ada/Library/Caches/${id}`,
    category: "cache",
    sizeBytes: MiB,
    lastAccessedAt: "2026-01-01T00:00:00Z",
    sourceApp: null,
    metadata: {
      source: "app_cache",
      reason: "Ready to delete under the current storage cleanup policy.",
      age_days: 59,
    },
    ...overrides,
  };
}

export function cleanupRun(id: string, overrides: Partial<CleanupRun> = {}): CleanupRun {
  return {
    id,
    deviceId: "mac-1",
    triggerSource: "manual",
    dryRun: false,
    status: "completed",
    requiresApproval: false,
    summary: {
      totalCandidates: 3,
      actionableItems: 3,
      reviewItems: 0,
      skippedItems: 0,
      projectedReclaimedBytes: 3 * MiB,
      reclaimedBytes: 0,
      failedItems: 0,
    },
    startedAt: "2026-03-01T10:00:00Z",
    completedAt: "2026-03-01T10:05:00Z",
    createdAt: "2026-03-01T10:00:00Z",
    updatedAt: "2026-03-01T10:05:00Z",
    ...overrides,
  };
}

export function cleanupSnapshot(overrides: Partial<CleanupSnapshot> = {}): CleanupSnapshot {
  const recommendations = overrides.recommendations ?? [recommendation("xcode")];
  return {
    deviceId: "mac-1",
    policy: cleanupPolicy(),
    recommendations,
    summary: {
      totalCandidates: recommendations.length,
      projectedReclaimedBytes: recommendations.length * MiB,
      categories: [{ category: "cache", count: recommendations.length, bytes: recommendations.length * MiB }],
      bytesIdentified: recommendations.length * MiB,
    },
    runs: [],
    latestRun: null,
    ...overrides,
  };
}

export const cleanupOutcome = (snapshot: CleanupSnapshot, overrides: Partial<StorageCleanupOutcome> = {}) => ({
  snapshot,
  activityTitle: "Cleanup completed",
  activityDetail: "File Cleanup reclaimed 1.5 MB on this Mac.",
  tone: "success" as const,
  ...overrides,
});

export function appCacheState(overrides: Partial<AppCacheState> = {}): AppCacheState {
  return {
    policy: { policy: { min_stale_age_hours: 72, min_size_bytes: MiB, max_delete_bytes_per_run: GiB } },
    inventory: {
      endpoint_id: "desktop-primary",
      entries: [{ app_id: "spotify", cache_type: "media_cache", size_bytes: 120 * MiB, metadata: { path: "~/a" } }],
      summary: { total_entries: 1, total_bytes: 120 * MiB },
    },
    plan: null,
    executions: [],
    lastJob: null,
    ...overrides,
  };
}

export function batterySnapshot(overrides: Partial<BatterySnapshot> = {}): BatterySnapshot {
  return {
    deviceId: "mac-1",
    platform: "macos",
    collectedAt: "2026-03-01T10:00:00Z",
    policy: { version: 5, policy: { enabled: true, mode: "balanced" } },
    telemetry: { battery_percent: 64 },
    executions: [],
    latestJob: null,
    ...overrides,
  };
}

/** A stand-in API whose four device-care loads answer with the given states. */
export function deviceCareApi(
  loaded: { cleanup?: CleanupSnapshot; appCache?: AppCacheState; memory?: Json; battery?: BatterySnapshot } = {},
  api: Record<string, unknown> = {},
) {
  return {
    loadStorageCleanupState: vi.fn(async () => loaded.cleanup ?? cleanupSnapshot()),
    loadAppCacheCleanerState: vi.fn(async () => loaded.appCache ?? appCacheState()),
    loadMemoryCleanerState: vi.fn(async () => loaded.memory ?? { device_id: "mac-1", recent_runs: [] }),
    loadBatteryOptimizerState: vi.fn(async () => loaded.battery ?? batterySnapshot()),
    ...api,
  };
}

/** The suite opened on `page` with its loads settled. */
export async function openDeviceCarePage(page: string, api: Record<string, unknown>, stored?: unknown) {
  const suite = await startSuite({ api, stored });
  suite.controller.open(page);
  await vi.waitFor(() =>
    expectIdle(suite.state as unknown as Record<string, boolean>, [
      "cleanupLoading",
      "appCacheLoading",
      "memoryCleanerLoading",
      "batteryOptimizerLoading",
    ]),
  );
  return suite;
}

function expectIdle(state: Record<string, boolean>, keys: string[]): void {
  const busy = keys.filter((key) => state[key]);
  if (busy.length > 0) throw new Error(`still loading: ${busy.join(", ")}`);
}
