// Incident response automation: the open incidents and executions in their order, the selected
// execution detail, launching playbooks and answering their manual checkpoints.
import type {
  IncidentResponseExecution,
  IncidentResponseExecutionSummary,
  IncidentResponseState,
  ThreatIncident,
} from "../../contracts/suite/incident-response";
import type { ActivityTone } from "../state";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { executionStatusRanks, newestFirst, rankOf, severityRanks, titleCaseOrUnknown } from "./labels";

export const isAwaiting = (entry: { status: string }) => entry.status === "awaiting_manual";

export function sortThreatIncidents(incidents: readonly ThreatIncident[]): ThreatIncident[] {
  return [...incidents].sort(
    (left, right) =>
      rankOf(severityRanks, left.severity) - rankOf(severityRanks, right.severity) ||
      newestFirst(left.updated_at, right.updated_at),
  );
}

export function sortExecutions(executions: readonly IncidentResponseExecutionSummary[]) {
  return [...executions].sort(
    (left, right) =>
      rankOf(executionStatusRanks, left.status) - rankOf(executionStatusRanks, right.status) ||
      newestFirst(left.updated_at, right.updated_at),
  );
}

function responseStatusLine({ incidents, executions }: IncidentResponseState): string {
  const awaiting = executions.filter(isAwaiting).length;
  if (awaiting > 0) return `Incident response is waiting on ${awaiting} manual checkpoint(s).`;
  if (executions.length > 0) return `Incident response synced with ${executions.length} execution(s).`;
  if (incidents.length > 0) return `${incidents.length} open incident(s) are ready for automation.`;
  return "Incident response automation is synced and idle.";
}

export function applyIncidentResponseState(loaded: IncidentResponseState): void {
  suiteState.incidentResponseIncidents = sortThreatIncidents(loaded.incidents);
  suiteState.incidentResponseExecutions = sortExecutions(loaded.executions);
  const current = suiteState.incidentResponseSelectedDetail;
  const stillListed = current !== null && loaded.executions.some((execution) => execution.id === current.execution.id);
  suiteState.incidentResponseSelectedDetail = loaded.selectedExecution ?? (stillListed ? current : null);
  suiteState.incidentResponseMessage = responseStatusLine(loaded);
}

/** Shows a detail and puts its execution, as it is now, into the list. */
export function selectIncidentResponseExecution(detail: IncidentResponseExecution, status?: string): void {
  suiteState.incidentResponseSelectedDetail = detail;
  const execution = detail.execution;
  if (execution.id !== "") {
    const others = suiteState.incidentResponseExecutions.filter((entry) => entry.id !== execution.id);
    suiteState.incidentResponseExecutions = sortExecutions([...others, execution]);
  }
  if (status) suiteState.incidentResponseMessage = status;
}

const responseModule: ProtectionModule<IncidentResponseState> = {
  busyKey: "incidentResponseLoading",
  messageKey: "incidentResponseMessage",
  page: "security",
  unavailable: unavailableMessage("Incident response"),
  apply: applyIncidentResponseState,
};

export const refreshIncidentResponse = () =>
  refreshModule(responseModule, () => suiteMember("loadIncidentResponseState")());

const playbookLabel = (detail: IncidentResponseExecution) =>
  detail.execution.playbook_name || detail.execution.playbook_id;

export async function inspectIncidentResponseExecution(executionId: string): Promise<void> {
  suiteState.incidentResponseLoading = true;
  renderSuite();
  try {
    const detail = await suiteMember("loadIncidentResponseExecution")(executionId);
    selectIncidentResponseExecution(detail, `Loaded ${playbookLabel(detail)} from the automation queue.`);
  } catch {
    suiteState.incidentResponseMessage = "Incident response execution detail is unavailable right now.";
  }
  suiteState.incidentResponseLoading = false;
  renderSuite();
}

/** Critical, high and medium incidents keep their severity as the priority; the rest run low. */
function priorityFor(severity: string): string {
  return severity === "critical" || severity === "high" || severity === "medium" ? severity : "low";
}

export const executeToken = (incidentId: string, dryRun: boolean) => `execute:${incidentId}:${dryRun ? "dry" : "live"}`;
export const resolveToken = (actionRunId: string) => `resolve:${actionRunId}`;

export async function runIncidentResponse(incidentId: string, dryRun: boolean): Promise<void> {
  const incident = suiteState.incidentResponseIncidents.find((entry) => entry.id === incidentId);
  if (!incident) {
    suiteState.incidentResponseMessage = "Select an incident from the current automation queue first.";
    renderSuite();
    return;
  }
  suiteState.incidentResponseBusyToken = executeToken(incidentId, dryRun);
  renderSuite();
  try {
    const detail = await suiteMember("executeIncidentResponse")(incidentId, {
      priority: priorityFor(incident.severity),
      dryRun,
      triggerRef: "desktop-suite-security",
    });
    const replay = detail.idempotent_replay;
    const status = replay
      ? "Incident response replayed the existing execution."
      : dryRun
        ? "Incident response simulation launched."
        : "Incident response playbook launched.";
    selectIncidentResponseExecution(detail, status);
    logActivity(
      dryRun ? "Incident response simulation started" : "Incident response playbook started",
      `${playbookLabel(detail)} was launched for ${incident.title}.`,
      replay ? "info" : "success",
      "security",
    );
  } catch {
    suiteState.incidentResponseMessage = "Incident response could not start. Check your connection and try again.";
  }
  suiteState.incidentResponseBusyToken = null;
  renderSuite();
}

export type CheckpointDecision = "approve" | "skip" | "fail";

const promptNotes: Record<CheckpointDecision, string> = {
  approve: "Approved from Protection Center.",
  skip: "Skipped from Protection Center.",
  fail: "Marked failed from Protection Center.",
};
const decisionTones: Record<CheckpointDecision, ActivityTone> = { approve: "success", skip: "info", fail: "warn" };

export async function resolveIncidentResponseCheckpoint(
  executionId: string,
  actionRunId: string,
  decision: CheckpointDecision,
): Promise<void> {
  const action = suiteState.incidentResponseSelectedDetail?.actions.find((entry) => entry.id === actionRunId);
  if (!action) {
    suiteState.incidentResponseMessage = "Select a queued manual action before resolving it.";
    renderSuite();
    return;
  }
  const actionLabel = titleCaseOrUnknown(action.action_id);
  const note = window.prompt(`Add a note for ${actionLabel}.`, promptNotes[decision]);
  if (note === null) return;
  suiteState.incidentResponseBusyToken = resolveToken(actionRunId);
  renderSuite();
  try {
    const trimmed = note.trim();
    const detail = await suiteMember("resolveIncidentResponseAction")(executionId, actionRunId, {
      decision,
      note: trimmed || null,
    });
    const decisionLabel = titleCaseOrUnknown(decision);
    selectIncidentResponseExecution(detail, `Incident response action ${actionLabel} marked ${decisionLabel}.`);
    logActivity(
      "Incident response action updated",
      `${actionLabel} was marked ${decisionLabel.toLowerCase()} from Protection Center.`,
      decisionTones[decision],
      "security",
    );
  } catch {
    suiteState.incidentResponseMessage =
      "Incident response could not save that update. Check your connection and try again.";
  }
  suiteState.incidentResponseBusyToken = null;
  renderSuite();
}
