// Data loss prevention.
import type { AgentReply, Json, RefreshOperation } from "./shared";

/** One published version of the policy; texts default to "", numbers to 0. */
export type DlpPolicyVersion = {
  version: number;
  is_current: boolean;
  mode: string;
  allowlist_count: number;
  restricted_action_count: number;
  policy_hash: string;
  updated_at: string;
};

/** A risky transfer the agent held or flagged; texts default to "". */
export type DlpIncident = {
  id: string;
  title: string;
  detail: string;
  decision: string;
  severity: string;
  /** "open", "acknowledged" or "resolved". */
  status: string;
  destination_type: string;
  destination_value: string;
  updated_at: string;
};

export interface DlpState {
  /** The policy reply (`version`, `updated_at`, `policy`), or null when the agent sent none. */
  policy: Json | null;
  /** As the agent listed them. */
  versions: DlpPolicyVersion[];
  incidents: DlpIncident[];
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
