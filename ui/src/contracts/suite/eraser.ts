// The secure file eraser.
import type { ActivityOutcome, Json, RefreshOperation } from "./shared";

/** The agent's erase policy; numbers default to 0, lists to []. */
export type SecureFileEraserPolicy = {
  /** "unknown" when the agent gave none. */
  version: string;
  maxTargets: number;
  maxPasses: number;
  approvalThresholdBytes: number;
  /** Stored, not shown. */
  protectedPathPrefixes: string[];
  highRiskPathFragments: string[];
};

export type SecureFileEraserRunSummary = {
  totalTargets: number;
  actionableItems: number;
  reviewItems: number;
  skippedItems: number;
  requestedBytes: number;
  projectedOverwriteBytes: number;
  erasedBytes: number;
  failureCount: number;
  safeguardsTriggered: string[];
};

export type SecureFileEraserRun = {
  id: string;
  /** This device's id when the agent gave none. */
  deviceId: string;
  triggerSource: string;
  mode: "dry_run" | "erase";
  /** "blocked", "dispatched", "failed", "completed" or another word of the agent's. */
  status: string;
  algorithm: "balanced" | "high_assurance";
  passes: number;
  requiresApproval: boolean;
  approvalContext: Json;
  dispatchTokenHash: string | null;
  summary: SecureFileEraserRunSummary;
  createdAt: string;
  updatedAt: string;
  dispatchedAt: string | null;
  completedAt: string | null;
};

/** What the agent decided and did for one target of a run. */
export type SecureFileEraserItem = {
  id: string;
  runId: string;
  pathHash: string;
  pathHint: string | null;
  sizeBytes: number;
  decision: "erase" | "review" | "skip";
  reason: string;
  executionStatus: "erased" | "skipped" | "failed" | "pending";
  erasedBytes: number;
  errorCode: string | null;
  errorMessage: string | null;
  metadata: Json;
  createdAt: string;
  updatedAt: string;
};

/** A run together with its target items (none when they could not be read). */
export type SecureFileEraserRunDetail = SecureFileEraserRun & { items: SecureFileEraserItem[] };

export type SecureFileEraserManifest = {
  version: string;
  algorithm: string;
  keyId: string;
  generatedAt: string;
  runId: string;
  itemCount: number;
  contentHash: string;
  signature: string;
};

export interface SecureFileEraserReport {
  format: "json" | "csv";
  manifest: SecureFileEraserManifest;
  payload: Json | null;
  csv: string | null;
  /** At most 6,000 characters of the report, then a note that it was cut. */
  preview: string;
}

export interface SecureFileEraserSnapshot {
  policy: SecureFileEraserPolicy | null;
  /** Newest first. */
  runs: SecureFileEraserRun[];
  /** The newest run with its items. */
  latestRun: SecureFileEraserRunDetail | null;
  /** Always null from a load. */
  latestReport: SecureFileEraserReport | null;
}

export interface SecureFileEraserRunOutcome extends ActivityOutcome {
  snapshot: SecureFileEraserSnapshot;
  report: SecureFileEraserReport | null;
}

export interface SecureFileEraserRunRequest {
  targets: string[];
  mode: "dry_run" | "erase";
  algorithm: "balanced" | "high_assurance";
  passes: number;
  approvalReason?: string | null;
  reportFormat?: "json" | "csv";
  includeMetadata: boolean;
}

export interface SecureFileEraserReportOptions {
  /** "csv"; anything else counts as "json". */
  format: string;
  includeMetadata: boolean;
}

export interface EraserSuiteMembers {
  loadSecureFileEraserState(): Promise<SecureFileEraserSnapshot>;
  runSecureFileEraser(request: SecureFileEraserRunRequest): Promise<SecureFileEraserRunOutcome>;
  buildSecureFileEraserReport(runId: string, options: SecureFileEraserReportOptions): Promise<SecureFileEraserReport>;
}

export interface EraserRefreshes {
  refreshSecureFileEraser: RefreshOperation;
}

export type EraserAction = "secure-file-eraser-refresh" | "secure-file-eraser-run" | "secure-file-eraser-report";
