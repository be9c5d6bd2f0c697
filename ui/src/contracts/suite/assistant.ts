// Device diagnostics with the support case, and the assistant lane.
import type { PageState, SuiteView } from "./pages";
import type { Json, RefreshOperation } from "./shared";

export interface AssistantSession {
  id: string;
  owner_user_id: string;
  title: string;
  surface: string;
  status: string;
  created_at: string;
  updated_at: string;
  tenant_id: string | null;
  summary: string | null;
  current_persona_id: string | null;
}

export interface AssistantApproval {
  id: string;
  session_id: string;
  run_id: string;
  task_id: string;
  domain: string;
  title: string;
  detail: string;
  requested_by: string;
  created_at: string;
  updated_at: string;
  status: "pending" | "approved" | "rejected";
  risk_class: RiskClass;
  decision_reason: string | null;
}

export interface AssistantNotification {
  id: string;
  user_id: string;
  title: string;
  body: string;
  created_at: string;
  updated_at: string;
  severity: "info" | "warn" | "critical";
  status: "unread" | "seen" | "dismissed";
  tenant_id: string | null;
  session_id: string | null;
  approval_id: string | null;
}

export interface AssistantMessage {
  id: string;
  session_id: string;
  content: string;
  created_at: string;
  role: "user" | "system" | "assistant";
  persona_id: string | null;
  actor_user_id: string | null;
}

export type RiskClass = "low" | "medium" | "high";

export interface AssistantTask {
  id: string;
  title: string;
  detail: string;
  domain: string;
  risk_class: RiskClass;
  status: string;
  action_label: string | null;
  action_target: string | null;
  metadata: Json;
}

export interface AssistantSource {
  id: string;
  label: string;
  detail: string;
  status: "ok" | "restricted" | "unavailable";
  href: string | null;
  freshness: string | null;
  metadata: Json;
}

export interface AssistantRunTrace {
  matched_signals: string[];
  follow_ups: string[];
  policy_decision: string;
  provider_fallback: string;
}

export interface AssistantRun {
  id: string;
  session_id: string;
  status: string;
  persona_id: string;
  title: string;
  reply: string;
  created_at: string;
  updated_at: string;
  summary: string | null;
  provider: string | null;
  model_version: string | null;
  /** 0..100. */
  confidence: number;
  requires_approval: boolean;
  tasks: AssistantTask[];
  sources: AssistantSource[];
  trace: AssistantRunTrace;
}

export interface CompensationPlan {
  available?: boolean;
  steps?: string[];
}

export interface AssistantReceipt {
  id: string;
  session_id: string;
  run_id: string;
  task_id: string;
  tool_name: string;
  domain: string;
  summary: string;
  created_at: string;
  updated_at: string;
  status: "queued" | "awaiting_approval" | "completed" | "failed";
  approval_state: "not_required" | "pending" | "approved" | "rejected";
  risk_class: RiskClass;
  action_label: string | null;
  action_target: string | null;
  completed_at: string | null;
  result_payload: Json;
  compensation_plan: CompensationPlan;
}

export interface AssistantSessionDetail {
  session: AssistantSession;
  messages: AssistantMessage[];
  /** The first run is the latest. */
  runs: AssistantRun[];
  approvals: AssistantApproval[];
  receipts: AssistantReceipt[];
}

export type ControlRoomTone = "ok" | "warn" | "critical";

export interface ControlRoomBand {
  label: string;
  value: string;
  detail: string;
  tone: ControlRoomTone;
}

export interface ControlRoomRecommendation {
  title: string;
  detail: string;
}

export interface ControlRoom {
  generated_at: string;
  headline: string;
  summary: string;
  tone: ControlRoomTone;
  bands: ControlRoomBand[];
  recommendations: ControlRoomRecommendation[];
}

export interface AssistantSessionRequest {
  title?: string;
  surface?: string;
  opening_message?: string;
}

export interface AssistantMessageRequest {
  content: string;
  surface?: string;
}

/** What a diagnostics run returns; a report without reference came from local state only. */
export interface DiagnosticsReport {
  summary: string;
  details: string[];
  reference?: string;
}

export interface SupportCaseRequest {
  summary: string;
  details: string[];
  page: string;
  /** The diagnostics run the case is opened for. */
  reference: string;
}

export interface SupportCaseResult {
  status: "sent";
  reference: string | undefined;
}

/** The members that read one record answer null when the agent no longer has it. */
export interface AssistantSuiteMembers {
  listAssistantSessions(limit?: number): Promise<AssistantSession[]>;
  createAssistantSession(request: AssistantSessionRequest): Promise<AssistantSessionDetail>;
  getAssistantSession(sessionId: string): Promise<AssistantSessionDetail | null>;
  sendAssistantMessage(sessionId: string, message: AssistantMessageRequest): Promise<AssistantSessionDetail | null>;
  listAssistantNotifications(limit?: number): Promise<AssistantNotification[]>;
  loadAssistantControlRoom(limit?: number): Promise<ControlRoom | null>;
  updateAssistantNotificationStatus(
    notificationId: string,
    change: { status: string },
  ): Promise<AssistantNotification | null>;
  decideAssistantApproval(
    approvalId: string,
    decision: { decision: string; reason?: string },
  ): Promise<AssistantApproval | null>;
  /** Never rejects for an agent failure. */
  onRunDiagnostics(): Promise<DiagnosticsReport>;
  /** Rejects with "Run diagnostics before opening a support case." without a reference. */
  onSendDiagnostics(request: SupportCaseRequest): Promise<SupportCaseResult>;
}

export interface AssistantOperations {
  /** The assistant lane panel of the expert Home. */
  assistantLanePanelHtml(state: PageState, view: SuiteView): string;
  /** The pending approvals of the loaded session detail. */
  pendingAssistantApprovals(state: PageState): unknown[];
  /** The diagnostics run; never rejects. */
  performDiagnostics(): Promise<unknown>;
}

export interface AssistantRefreshes {
  refreshAssistantLane: RefreshOperation;
}

export type AssistantAction =
  | "assistant-refresh"
  | "assistant-send"
  | "assistant-session"
  | "assistant-approval"
  | "assistant-notification"
  | "diagnostics-run"
  | "diagnostics-send";
