// Ransomware protection and incident response.
import type { PageState, SuiteView } from "./pages";
import type { Json, RefreshOperation } from "./shared";

/** A ransomware incident with exactly the members the pages read; texts default to "". */
export interface RansomwareIncident {
  id: string;
  endpoint_id: string;
  /** "investigating", "contained", "recovering" or "resolved". */
  status: string;
  /** "critical", "high", "medium" or "low". */
  severity: string;
  risk_score: number;
  title: string;
  detail: string;
  recommended_actions: string[];
  restore_protection_required: boolean;
  last_observed_at: string;
  contained_at: string;
  resolved_at: string;
  updated_at: string;
}

export interface RansomwareState {
  /** The policy reply as the agent sent it, or null when there is none. */
  policy: Json | null;
  incidents: RansomwareIncident[];
}

/** An open threat incident of the automation queue. */
export interface ThreatIncident {
  id: string;
  title: string;
  detail: string;
  severity: string;
  status: string;
  updated_at: string;
}

export interface IncidentResponseExecutionSummary {
  id: string;
  /** "awaiting_manual", "running", "pending", "failed", "completed" or "cancelled". */
  status: string;
  playbook_name: string;
  playbook_id: string;
  priority: string;
  dry_run: boolean;
  trigger_ref: string;
  started_at: string;
  updated_at: string;
}

export interface IncidentResponseActionRun {
  id: string;
  action_id: string;
  action_type: string;
  status: string;
  detail: string;
  retry_count: number;
  max_retries: number;
}

export interface IncidentResponseEvent {
  event_type: string;
  created_at: string;
  /** "" for an event of the execution itself. */
  action_run_id: string;
}

/** An execution detail: the execution, its action runs and its events. */
export interface IncidentResponseExecution {
  execution: IncidentResponseExecutionSummary;
  actions: IncidentResponseActionRun[];
  events: IncidentResponseEvent[];
  /** Only an execute reply says so: the agent answered with an execution it already had. */
  idempotent_replay: boolean;
}

export interface IncidentResponseState {
  incidents: ThreatIncident[];
  executions: IncidentResponseExecutionSummary[];
  /** The detail of the first execution awaiting a manual step, else of the first one. */
  selectedExecution: IncidentResponseExecution | null;
}

export interface RansomwareContainment {
  reason?: string | null;
  actions: string[];
}

export interface RansomwareRecovery {
  restorePlanId?: string | null;
  snapshotId?: string | null;
  approvedBy: string[];
}

export interface RansomwareResolution {
  resolutionNote?: string | null;
  restoreValidated: boolean;
}

export interface IncidentResponseRun {
  priority?: string | null;
  /** False when not given. */
  dryRun?: boolean;
  triggerRef?: string | null;
}

export interface IncidentResponseDecision {
  decision: "approve" | "skip" | "fail";
  note?: string | null;
}

export interface IncidentResponseSuiteMembers {
  loadRansomwareState(): Promise<RansomwareState>;
  containRansomwareIncident(incidentId: string, containment: RansomwareContainment): Promise<RansomwareState>;
  recoverRansomwareIncident(incidentId: string, recovery: RansomwareRecovery): Promise<RansomwareState>;
  resolveRansomwareIncident(incidentId: string, resolution: RansomwareResolution): Promise<RansomwareState>;
  loadIncidentResponseState(): Promise<IncidentResponseState>;
  loadIncidentResponseExecution(executionId: string): Promise<IncidentResponseExecution>;
  executeIncidentResponse(incidentId: string, run: IncidentResponseRun): Promise<IncidentResponseExecution>;
  resolveIncidentResponseAction(
    executionId: string,
    actionRunId: string,
    decision: IncidentResponseDecision,
  ): Promise<IncidentResponseExecution>;
}

export interface IncidentResponseOperations {
  /** The incident response panel of the Security hub. */
  incidentResponsePanelHtml(state: PageState, view: SuiteView): string;
}

export interface IncidentResponseRefreshes {
  refreshRansomware: RefreshOperation;
  refreshIncidentResponse: RefreshOperation;
}

export type IncidentResponseAction =
  | "ransomware-refresh"
  | "ransomware-select-incident"
  | "ransomware-contain"
  | "ransomware-recover"
  | "ransomware-resolve"
  | "incident-response-refresh"
  | "incident-response-run"
  | "incident-response-select"
  | "incident-response-resolve";
