// Data loss prevention.
import type { AgentReply, Json, RefreshOperation } from "./shared";

export interface DlpState {
  policy: Json | null;
  versions: Json[];
  incidents: Json[];
}

/** Only these keys are sent. */
export interface DlpEvaluationRequest {
  idempotency_key: string | null;
  /** Each with `id`, `action`, `sensitivity`, `destination`, `context` and `metadata`. */
  transfers: Json[];
}

export interface DlpSuiteMembers {
  loadDlpState(): Promise<DlpState>;
  cycleDlpMode(): Promise<DlpState>;
  toggleDlpRequireApprovalForExternal(): Promise<DlpState>;
  /** The kind is "domain" when not given; an empty value only reloads. */
  addDlpAllowlistEntry(value: string, kind?: string): Promise<DlpState>;
  rollbackDlpPolicy(version: number): Promise<DlpState>;
  updateDlpIncidentStatus(incidentId: string, status: string, note?: string | null): Promise<DlpState>;
  evaluateDlp(request: DlpEvaluationRequest): Promise<AgentReply>;
}

export interface DlpRefreshes {
  refreshDlp: RefreshOperation;
}

export type DlpAction =
  | "dlp-refresh"
  | "dlp-run-evaluation"
  | "dlp-cycle-mode"
  | "dlp-toggle-approval"
  | "dlp-add-allowlist"
  | "dlp-rollback"
  | "dlp-incident-status";
