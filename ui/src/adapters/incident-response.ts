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
import {
  numberOf,
  recordOf,
  recordOrNull,
  recordsOf,
  textOf,
  textsOf,
  trimmedOrNull,
  uniqueTrimmed,
  type Json,
} from "../frame/json-fields";
import { buildMode, desktopPreferences } from "../frame/preferences";
import { frameState, routeState } from "../frame/state";
import { newIdentifier } from "./identifiers";

/** The incident members the pages read, and nothing else the agent sent. */
export function ransomwareIncidentRecord(entry: Json): RansomwareIncident {
  return {
    id: textOf(entry.id),
    endpoint_id: textOf(entry.endpoint_id),
    status: textOf(entry.status),
    severity: textOf(entry.severity),
    risk_score: numberOf(entry.risk_score),
    title: textOf(entry.title),
    detail: textOf(entry.detail),
    recommended_actions: textsOf(entry.recommended_actions),
    restore_protection_required: entry.restore_protection_required === true,
    last_observed_at: textOf(entry.last_observed_at),
    contained_at: textOf(entry.contained_at),
    resolved_at: textOf(entry.resolved_at),
    updated_at: textOf(entry.updated_at),
  };
}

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

function threatIncidentRecord(entry: Json): ThreatIncident {
  return {
    id: textOf(entry.id),
    title: textOf(entry.title),
    detail: textOf(entry.detail),
    severity: textOf(entry.severity),
    status: textOf(entry.status),
    updated_at: textOf(entry.updated_at),
  };
}

function executionSummaryRecord(entry: Json): IncidentResponseExecutionSummary {
  return {
    id: textOf(entry.id),
    status: textOf(entry.status),
    playbook_name: textOf(entry.playbook_name),
    playbook_id: textOf(entry.playbook_id),
    priority: textOf(entry.priority),
    dry_run: entry.dry_run === true,
    trigger_ref: textOf(entry.trigger_ref),
    started_at: textOf(entry.started_at),
    updated_at: textOf(entry.updated_at),
  };
}

function actionRunRecord(entry: Json): IncidentResponseActionRun {
  return {
    id: textOf(entry.id),
    action_id: textOf(entry.action_id),
    action_type: textOf(entry.action_type),
    status: textOf(entry.status),
    detail: textOf(entry.detail),
    retry_count: numberOf(entry.retry_count),
    max_retries: numberOf(entry.max_retries),
  };
}

function eventRecord(entry: Json): IncidentResponseEvent {
  return {
    event_type: textOf(entry.event_type),
    created_at: textOf(entry.created_at),
    action_run_id: textOf(entry.action_run_id),
  };
}

export function executionDetailRecord(reply: unknown): IncidentResponseExecution {
  const detail = recordOf(reply);
  return {
    execution: executionSummaryRecord(recordOf(detail.execution)),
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
