// Ransomware Protection: the loaded incidents in their order, the selection, the status line, and
// the contain, recover and resolve actions with the checks they need before anything is sent.
import type { PageState } from "../../contracts/suite";
import type { RansomwareIncident, RansomwareState } from "../../contracts/suite/incident-response";
import { renderSuite, suiteMember } from "../frame";
import { deviceDisplayName, reconnectPendingMessage, unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { newestFirst, ransomwareSeverityLabel, ransomwareStatusRanks, rankOf, severityRanks } from "./labels";

/** The workspace fields of the page, with the values each render puts in them. */
export const workspaceFields = {
  reason: "suite-ransomware-reason",
  approvers: "suite-ransomware-approvers",
  restorePlan: "suite-ransomware-restore-plan",
  snapshot: "suite-ransomware-snapshot",
  actions: "suite-ransomware-actions",
  resolution: "suite-ransomware-resolution",
  restoreValidated: "suite-ransomware-restore-validated",
} as const;

export const workspaceDefaults = {
  reason: "Desktop containment initiated after manual review",
  approvers: "ops-primary,ops-secondary",
  restorePlan: "restore-plan-desktop-001",
  snapshot: "snapshot-desktop-001",
  actions: ["isolate_endpoint_network", "block_network_share_writes", "preserve_forensic_artifacts"].join("\n"),
  resolution: "Recovery completed and endpoint validation passed.",
};

export const isResolved = (incident: RansomwareIncident) => incident.status === "resolved";

export function sortRansomwareIncidents(incidents: readonly RansomwareIncident[]): RansomwareIncident[] {
  return [...incidents].sort(
    (left, right) =>
      rankOf(ransomwareStatusRanks, left.status) - rankOf(ransomwareStatusRanks, right.status) ||
      rankOf(severityRanks, left.severity) - rankOf(severityRanks, right.severity) ||
      newestFirst(left.updated_at, right.updated_at),
  );
}

/** The incident the workspace shows: the selected one, else the first active, else the first. */
export function selectedRansomwareIncident(state: PageState): RansomwareIncident | null {
  const incidents = state.ransomwareIncidents;
  return (
    incidents.find((incident) => incident.id === state.ransomwareSelectedIncidentId) ??
    incidents.find((incident) => !isResolved(incident)) ??
    incidents[0] ??
    null
  );
}

function ransomwareStatusLine(policy: unknown, incidents: RansomwareIncident[]): string {
  if (policy === null) return reconnectPendingMessage("Ransomware Protection");
  const active = incidents.filter((incident) => !isResolved(incident));
  const first = active[0];
  if (first) {
    return (
      `${active.length} active ransomware incident(s). Highest risk is ${ransomwareSeverityLabel(first.severity)}` +
      ` on ${deviceDisplayName(first.endpoint_id)}.`
    );
  }
  if (incidents.length > 0) return "Ransomware Protection is synced and all visible incidents are resolved.";
  return "Ransomware Protection is synced and no active incidents are visible.";
}

export function applyRansomwareState(loaded: RansomwareState, status?: string): void {
  const incidents = sortRansomwareIncidents(loaded.incidents);
  suiteState.ransomwarePolicy = loaded.policy;
  suiteState.ransomwareIncidents = incidents;
  const kept = incidents.find((incident) => incident.id === suiteState.ransomwareSelectedIncidentId);
  const next = kept ?? incidents.find((incident) => !isResolved(incident)) ?? incidents[0];
  suiteState.ransomwareSelectedIncidentId = next ? next.id : null;
  suiteState.ransomwareMessage = status || ransomwareStatusLine(loaded.policy, incidents);
}

export const ransomwareModule: ProtectionModule<RansomwareState> = {
  busyKey: "ransomwareSyncing",
  messageKey: "ransomwareMessage",
  page: "ransomware-protection",
  unavailable: unavailableMessage("Ransomware Protection"),
  couldNotSave:
    "Ransomware Protection could not finish that action. Check your connection and approvals, then try again.",
  apply: applyRansomwareState,
};

export const refreshRansomware = (status?: string) =>
  refreshModule(ransomwareModule, () => suiteMember("loadRansomwareState")(), status);

/** What a workspace field holds now: the user's text survives re-renders of the page. */
function fieldText(id: string): string {
  const field = document.getElementById(id);
  return field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement ? field.value : "";
}

function fieldChecked(id: string): boolean {
  const field = document.getElementById(id);
  return field instanceof HTMLInputElement && field.checked;
}

/** Lines split at line breaks and commas, trimmed, empty ones dropped. */
export function listedValues(text: string): string[] {
  return text
    .split(/[\n\r,]+/)
    .map((value) => value.trim())
    .filter((value) => value !== "");
}

/** The incident an action works on, or null after telling the user to pick one. */
function actionIncident(missingSelection: string): RansomwareIncident | null {
  if (suiteState.ransomwareSyncing) return null;
  const incident = selectedRansomwareIncident(suiteState);
  if (!incident) {
    suiteState.ransomwareMessage = missingSelection;
    renderSuite();
  }
  return incident;
}

function refuse(message: string): void {
  suiteState.ransomwareMessage = message;
  renderSuite();
}

const shortId = (incident: RansomwareIncident) => incident.id.slice(0, 8);

export async function containSelectedRansomwareIncident(): Promise<void> {
  const incident = actionIncident("Select a ransomware incident before running containment.");
  if (!incident) return;
  const reason = fieldText(workspaceFields.reason).trim();
  const actions = listedValues(fieldText(workspaceFields.actions));
  await changeModule(
    ransomwareModule,
    () => suiteMember("containRansomwareIncident")(incident.id, { reason: reason || null, actions }),
    {
      message: `Ransomware incident ${shortId(incident)} was contained.`,
      title: "Ransomware incident contained",
      detail: `${deviceDisplayName(incident.endpoint_id)} moved to contained status from Protection Center.`,
      tone: "warn",
    },
  );
}

export async function recoverSelectedRansomwareIncident(): Promise<void> {
  const incident = actionIncident("Select a ransomware incident before starting recovery.");
  if (!incident) return;
  const restorePlanId = fieldText(workspaceFields.restorePlan).trim();
  const snapshotId = fieldText(workspaceFields.snapshot).trim();
  const approvedBy = listedValues(fieldText(workspaceFields.approvers));
  if (incident.restore_protection_required) {
    if (!restorePlanId || !snapshotId)
      return refuse("Restore-protected incidents require both a restore plan ID and snapshot ID.");
    // Counted as typed; the request itself names each approver once.
    if (approvedBy.length < 2)
      return refuse("Restore-protected incidents require at least two approvers before recovery.");
  }
  await changeModule(
    ransomwareModule,
    () =>
      suiteMember("recoverRansomwareIncident")(incident.id, {
        restorePlanId: restorePlanId || null,
        snapshotId: snapshotId || null,
        approvedBy,
      }),
    {
      message: `Recovery started for ransomware incident ${shortId(incident)}.`,
      title: "Ransomware recovery started",
      detail: `${deviceDisplayName(incident.endpoint_id)} moved into guarded recovery from Protection Center.`,
      tone: "warn",
    },
  );
}

export async function resolveSelectedRansomwareIncident(): Promise<void> {
  const incident = actionIncident("Select a ransomware incident before resolving it.");
  if (!incident) return;
  const resolutionNote = fieldText(workspaceFields.resolution).trim();
  const restoreValidated = fieldChecked(workspaceFields.restoreValidated);
  if (incident.restore_protection_required && !restoreValidated)
    return refuse("Restore validation must be confirmed before resolving this incident.");
  await changeModule(
    ransomwareModule,
    () =>
      suiteMember("resolveRansomwareIncident")(incident.id, {
        resolutionNote: resolutionNote || null,
        restoreValidated,
      }),
    {
      message: `Ransomware incident ${shortId(incident)} was resolved.`,
      title: "Ransomware incident resolved",
      detail: `${deviceDisplayName(incident.endpoint_id)} moved to resolved status from Protection Center.`,
      tone: "success",
    },
  );
}

export function selectRansomwareIncident(id: string | undefined): void {
  if (id === undefined) return;
  suiteState.ransomwareSelectedIncidentId = id;
  renderSuite();
}
