// Ransomware protection and incident response.
import type { PageState } from "./pages";
import type { Json, RefreshOperation } from "./shared";

export interface RansomwareState {
  policy: Json | null;
  incidents: Json[];
}

export interface IncidentResponseState {
  incidents: Json[];
  executions: Json[];
  /** The detail of the first execution awaiting a manual step, else of the first one. */
  selectedExecution: IncidentResponseExecution | null;
}

/** An execution detail as the agent sent it. */
export type IncidentResponseExecution = Json;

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
  incidentResponsePanelHtml(state: PageState): string;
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
