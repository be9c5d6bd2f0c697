// The secure file eraser.
import type { ActivityOutcome, Json, RefreshOperation } from "./shared";

export interface SecureFileEraserReport {
  format: "json" | "csv";
  /** `version`, `algorithm`, `keyId`, `generatedAt`, `runId`, `itemCount`, `contentHash`, `signature`. */
  manifest: Json;
  payload: Json | null;
  csv: string | null;
  preview: string;
}

export interface SecureFileEraserSnapshot {
  policy: Json | null;
  /** Newest first. */
  runs: Json[];
  /** The newest run with its items. */
  latestRun: Json | null;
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
