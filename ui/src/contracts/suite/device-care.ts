// Device care: storage and junk cleanup, the app cache cleaner, the memory cleaner, the battery
// optimizer and the Performance hub with the Startup Manager.
import type { ActivityOutcome, Json, RefreshOperation } from "./shared";

/** The agent's memory cleaner state reply. */
export type MemoryCleanerSnapshot = Json;
/** A memory cleaner job reply (the start reply, a job reply or a snapshot's active job). */
export type MemoryCleanerJob = Json;

export type MemoryCleanerMode = "dry_run" | "execute";

export interface BatterySnapshot {
  /** The telemetry reply's `device_id`, `platform` and `collected_at`, as sent. */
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

/** The storage cleanup policy as the page reads it; null without a `policy` in the reply. */
export type CleanupPolicy = {
  enabled: boolean;
  /** The reply's version as text. */
  version: string;
  maxCandidates: number;
  minActionableBytes: number;
  staleThresholdDays: { temp: number; log: number; cache: number; junk: number };
  safeguards: {
    protectedPathPrefixes: string[];
    highRiskPathFragments: string[];
    maxDeleteBytesPerRun: number;
    /** Null: no cleanup asks before it runs. */
    approvalThresholdBytes: number | null;
  };
};

/** One file the agent offers to remove, with the labels the page derives in its metadata. */
export type CleanupRecommendation = {
  itemId: string;
  path: string;
  category: string;
  sizeBytes: number;
  lastAccessedAt: string | null;
  sourceApp: string | null;
  /**
   * The agent's metadata with `source`, `reason`, `age_days` (null for an unreadable time),
   * `duplicate_group`, `in_use`, `pinned`, `source_app` and `display_name` written over it.
   */
  metadata: Json;
};

export type CleanupRunSummary = {
  totalCandidates: number;
  actionableItems: number;
  reviewItems: number;
  skippedItems: number;
  projectedReclaimedBytes: number;
  reclaimedBytes: number;
  failedItems: number;
};

export type CleanupRun = {
  id: string;
  deviceId: string;
  triggerSource: string;
  dryRun: boolean;
  status: string;
  requiresApproval: boolean;
  summary: CleanupRunSummary;
  startedAt: string | null;
  completedAt: string | null;
  createdAt: string | null;
  updatedAt: string | null;
};

export type CleanupRunItem = {
  id: string;
  path: string;
  category: string;
  decision: string;
  reason: string;
  projectedReclaimedBytes: number;
  executionStatus: string;
  reclaimedBytes: number;
  errorMessage: string;
  lastAccessedAt: string | null;
  sourceApp: string | null;
};

export type CleanupRunDetail = { run: CleanupRun; items: CleanupRunItem[] };

export type CleanupCategoryBucket = { category: string; count: number; bytes: number };

export interface CleanupSummary {
  totalCandidates: number;
  projectedReclaimedBytes: number;
  /** Largest first. */
  categories: CleanupCategoryBucket[];
  bytesIdentified: number;
}

export interface CleanupSnapshot {
  deviceId: string;
  policy: CleanupPolicy | null;
  recommendations: CleanupRecommendation[];
  summary: CleanupSummary;
  /** Newest first. */
  runs: CleanupRun[];
  latestRun: CleanupRunDetail | null;
}

export interface StorageCleanupOutcome extends ActivityOutcome {
  snapshot: CleanupSnapshot;
}

/** The agent's replies held whole: policy, inventory and plan replies, executions, finished job. */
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
