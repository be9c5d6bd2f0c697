// Ransomware protection and incident response: the agent's incidents, policy and playbook
// executions shaped into plain records, and the requests that contain, recover and resolve
// incidents and run and answer playbooks.
import type {
  IncidentResponseActionRun,
  IncidentResponseDecision,
  IncidentResponseEvent,
  IncidentResponseExecution,
  IncidentResponseExecutionSummary,
  IncidentResponseRun,
  IncidentResponseState,
  IncidentResponseSuiteMembers,
  RansomwareContainment,
  RansomwareIncident,
  RansomwareRecovery,
  RansomwareResolution,
  RansomwareState,
  ThreatIncident,
} from "../contracts/suite/incident-response";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { recordOf, recordOrNull, recordsOf, shapeRecord, trimmedOrNull, uniqueTrimmed } from "../frame/json-fields";
import { buildMode, desktopPreferences } from "../frame/preferences";
import { frameState, routeState } from "../frame/state";
import { newIdentifier } from "./identifiers";

/** The incident members the pages read, and nothing else the agent sent. */
export const ransomwareIncidentRecord = (entry: unknown): RansomwareIncident =>
  shapeRecord(entry, {
    id: "text",
    endpoint_id: "text",
    status: "text",
    severity: "text",
    risk_score: "number",
    title: "text",
    detail: "text",
    recommended_actions: "texts",
    restore_protection_required: "flag",
    last_observed_at: "text",
    contained_at: "text",
    resolved_at: "text",
    updated_at: "text",
  });

async function loadRansomwareState(): Promise<RansomwareState> {
  const [policy, incidents] = await Promise.all([
    invokeCommand("agent_ransomware_policy"),
    invokeCommand("agent_ransomware_incidents"),
  ]);
  return {
    policy: recordOrNull(policy),
    incidents: recordsOf(recordOf(incidents).incidents).map(ransomwareIncidentRecord),
  };
}

async function ransomwareRequest(
  command: string,
  incidentId: string,
  request: Record<string, unknown>,
): Promise<RansomwareState> {
  await invokeCommand(command, { incidentId, request });
  return loadRansomwareState();
}

const containRansomwareIncident = (incidentId: string, { reason, actions }: RansomwareContainment) =>
  ransomwareRequest("agent_ransomware_contain", incidentId, {
    reason: trimmedOrNull(reason),
    actions: uniqueTrimmed(actions),
  });

const recoverRansomwareIncident = (incidentId: string, { restorePlanId, snapshotId, approvedBy }: RansomwareRecovery) =>
  ransomwareRequest("agent_ransomware_recover", incidentId, {
    restore_plan_id: trimmedOrNull(restorePlanId),
    snapshot_id: trimmedOrNull(snapshotId),
    approved_by: uniqueTrimmed(approvedBy),
  });

const resolveRansomwareIncident = (incidentId: string, { resolutionNote, restoreValidated }: RansomwareResolution) =>
  ransomwareRequest("agent_ransomware_resolve", incidentId, {
    resolution_note: trimmedOrNull(resolutionNote),
    restore_validated: restoreValidated === true,
  });

const threatIncidentRecord = (entry: unknown): ThreatIncident =>
  shapeRecord(entry, {
    id: "text",
    title: "text",
    detail: "text",
    severity: "text",
    status: "text",
    updated_at: "text",
  });

const executionSummaryRecord = (entry: unknown): IncidentResponseExecutionSummary =>
  shapeRecord(entry, {
    id: "text",
    status: "text",
    playbook_name: "text",
    playbook_id: "text",
    priority: "text",
    dry_run: "flag",
    trigger_ref: "text",
    started_at: "text",
    updated_at: "text",
  });

const actionRunRecord = (entry: unknown): IncidentResponseActionRun =>
  shapeRecord(entry, {
    id: "text",
    action_id: "text",
    action_type: "text",
    status: "text",
    detail: "text",
    retry_count: "number",
    max_retries: "number",
  });

const eventRecord = (entry: unknown): IncidentResponseEvent =>
  shapeRecord(entry, { event_type: "text", created_at: "text", action_run_id: "text" });

export function executionDetailRecord(reply: unknown): IncidentResponseExecution {
  const detail = recordOf(reply);
  return {
    execution: executionSummaryRecord(detail.execution),
    actions: recordsOf(detail.actions).map(actionRunRecord),
    events: recordsOf(detail.events).map(eventRecord),
    idempotent_replay: detail.idempotent_replay === true,
  };
}

async function loadIncidentResponseExecution(executionId: string): Promise<IncidentResponseExecution> {
  return executionDetailRecord(await invokeCommand("agent_incident_response_execution", { executionId }));
}

async function loadIncidentResponseState(): Promise<IncidentResponseState> {
  const [incidents, executions] = await Promise.all([
    invokeCommand("agent_threat_incidents", { query: { status: "open", limit: 12 } }),
    invokeCommand("agent_incident_response_executions", { query: { limit: 12 } }),
  ]);
  const executionList = recordsOf(recordOf(executions).executions).map(executionSummaryRecord);
  const chosen = executionList.find((execution) => execution.status === "awaiting_manual") ?? executionList[0];
  return {
    incidents: recordsOf(recordOf(incidents).incidents).map(threatIncidentRecord),
    executions: executionList,
    selectedExecution: chosen ? await loadIncidentResponseExecution(chosen.id) : null,
  };
}

/** What the agent records about where a request came from. */
function sourceMetadata() {
  return { source_surface: "desktop_suite", app_variant: buildMode, app_version: frameState.currentAppVersion };
}

async function executeIncidentResponse(
  incidentId: string,
  { priority, dryRun, triggerRef }: IncidentResponseRun,
): Promise<IncidentResponseExecution> {
  const reply = await invokeCommand("agent_incident_response_execute", {
    request: {
      incident_id: String(incidentId ?? "").trim(),
      priority: priority ?? null,
      dry_run: dryRun === true,
      // A new key for every click, so only the agent's own retry of one launch replays it.
      idempotency_key: `desktop:incident-response:${newIdentifier()}`,
      trigger_source: "threat_incident",
      trigger_ref: trimmedOrNull(triggerRef),
      context: {
        ...sourceMetadata(),
        region: routeState.selectedRegion.name,
        account_email: desktopPreferences.email || null,
      },
    },
  });
  return executionDetailRecord(reply);
}

async function resolveIncidentResponseAction(
  executionId: string,
  actionRunId: string,
  { decision, note }: IncidentResponseDecision,
): Promise<IncidentResponseExecution> {
  const reply = await invokeCommand("agent_incident_response_resolve_action", {
    executionId,
    actionRunId,
    request: { decision, note: trimmedOrNull(note), metadata: sourceMetadata() },
  });
  return executionDetailRecord(reply);
}

provideSuiteApi({
  loadRansomwareState,
  containRansomwareIncident,
  recoverRansomwareIncident,
  resolveRansomwareIncident,
  loadIncidentResponseState,
  loadIncidentResponseExecution,
  executeIncidentResponse,
  resolveIncidentResponseAction,
} satisfies IncidentResponseSuiteMembers);
