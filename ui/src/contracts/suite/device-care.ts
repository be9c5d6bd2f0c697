// Device care: storage and junk cleanup, the app cache cleaner, the memory cleaner, the battery
// optimizer and the Performance hub with the Startup Manager.
import type { ActivityOutcome, Json, RefreshOperation } from "./shared";

/** The agent's memory cleaner state reply. */
export type MemoryCleanerSnapshot = Json;
/** A memory cleaner job reply (the start reply, a job reply or a snapshot's active job). */
export type MemoryCleanerJob = Json;

export type MemoryCleanerMode = "dry_run" | "execute";

export interface BatterySnapshot {
  /** The telemetry reply's `device_id`, `platform` and `collected_at`. */
  deviceId: unknown;
  platform: unknown;
  collectedAt: unknown;
  /** The whole policy reply. */
  policy: Json | null;
  telemetry: Json | null;
  /** This device's executions, newest first. */
  executions: Json[];
  /** A finished job after a run, else null. */
  latestJob: Json | null;
}

export interface BatteryRunOutcome extends ActivityOutcome {
  snapshot: BatterySnapshot;
}

export interface BatteryRunOptions {
  dryRun: boolean;
  allowProcessSuspension: boolean;
}

export interface CleanupSummary {
  totalCandidates: number;
  projectedReclaimedBytes: number;
  categories: Json[];
  bytesIdentified: number;
}

export interface CleanupSnapshot {
  deviceId: string;
  policy: Json | null;
  recommendations: Json[];
  summary: CleanupSummary;
  /** Newest first. */
  runs: Json[];
  latestRun: Json | null;
}

export interface StorageCleanupOutcome extends ActivityOutcome {
  snapshot: CleanupSnapshot;
}

export interface AppCacheState {
  policy: Json | null;
  inventory: Json | null;
  plan: Json | null;
  executions: Json[];
  lastJob: Json | null;
}

export interface FileCleanupOptions {
  skipReload?: boolean;
  skipConfirm?: boolean;
}

export interface DeviceCareSuiteMembers {
  loadMemoryCleanerState(): Promise<MemoryCleanerSnapshot>;
  startMemoryCleanerJob(mode: MemoryCleanerMode, targetReclaimPercent?: number): Promise<MemoryCleanerJob>;
  loadMemoryCleanerJob(jobId: string): Promise<MemoryCleanerJob>;
  loadBatteryOptimizerState(): Promise<BatterySnapshot>;
  /** The member takes one object and hands its two fields to the adapter in this order. */
  runBatteryOptimizer(options: BatteryRunOptions): Promise<BatteryRunOutcome>;
  setBatteryOptimizerEnabled(enabled: boolean): Promise<BatterySnapshot>;
  cycleBatteryOptimizerMode(): Promise<BatterySnapshot>;
  toggleBatteryOptimizerDeferredSync(): Promise<BatterySnapshot>;
  toggleBatteryOptimizerAdaptiveScan(): Promise<BatterySnapshot>;
  loadStorageCleanupState(): Promise<CleanupSnapshot>;
  /** "cleanup" when not given. */
  runStorageCleanup(mode?: "dry_run" | "cleanup"): Promise<StorageCleanupOutcome>;
  loadAppCacheCleanerState(): Promise<AppCacheState>;
  /** Both call one adapter, with the mode "dry_run" and "cleanup". */
  runAppCacheCleanerDryRun(): Promise<AppCacheState>;
  executeAppCacheCleaner(): Promise<AppCacheState>;
}

export interface DeviceCareOperations {
  /** One File Cleanup pass; true when a cleanup run finished. Never rejects. */
  runFileCleanup(options?: FileCleanupOptions): Promise<boolean>;
}

export interface DeviceCareRefreshes {
  refreshPerformanceModules: RefreshOperation;
}

export type DeviceCareAction =
  | "startup-analyze"
  | "battery-refresh"
  | "battery-run-dry"
  | "battery-run-live"
  | "battery-toggle-enabled"
  | "battery-cycle-mode"
  | "battery-toggle-defer-sync"
  | "battery-toggle-adaptive-scan"
  | "memory-cleaner-refresh"
  | "memory-cleaner-run"
  | "file-cleanup-refresh"
  | "file-cleanup-scan"
  | "file-cleanup-run"
  | "app-cache-refresh"
  | "app-cache-plan"
  | "app-cache-run";
