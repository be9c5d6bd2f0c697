// The Ransomware Protection page: policy posture, the visible incidents and the workspace of the
// selected one.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { RansomwareIncident } from "../../contracts/suite/incident-response";
import { numberOf, recordOf } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, deviceDisplayName, escapeHtml, gotoButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
  factRow,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
} from "../page-parts";
import { codeWords, ransomwareSeverityLabel, ransomwareStatusLabel } from "./labels";
import { isResolved, selectedRansomwareIncident, workspaceDefaults, workspaceFields } from "./ransomware";

function policyFlags(state: PageState) {
  const policy = recordOf(recordOf(state.ransomwarePolicy).policy);
  const thresholds = recordOf(policy.detection_thresholds);
  const containment = recordOf(policy.containment);
  const score = thresholds.critical_risk_score;
  return {
    enabled: policy.enabled === true,
    criticalScore: typeof score === "number" && Number.isFinite(score) ? String(score) : "--",
    dualApproval: recordOf(policy.restore_protection).dual_approval_required === true,
    suspension: containment.process_tree_suspension === true,
    shareWriteBlocking: containment.block_network_share_writes === true,
  };
}

function postureCards(state: PageState): string {
  const flags = policyFlags(state);
  const incidents = state.ransomwareIncidents;
  const count = (status: string) => incidents.filter((incident) => incident.status === status).length;
  const active = incidents.filter((incident) => !isResolved(incident)).length;
  return `<div class="suite-three-col">
    ${postureCard(
      "Active incidents",
      `${active} need attention.`,
      active > 0
        ? mutedRow("Contain or recover before encryption spread resumes.", "warn")
        : mutedRow("No active ransomware activity is visible right now.", "ok"),
    )}
    ${postureCard(
      "Guarded recovery",
      `${count("contained")} contained · ${count("recovering")} recovering · ${count("resolved")} resolved.`,
      `<p class="suite-muted">${
        flags.dualApproval
          ? "Dual approval is required for protected restores."
          : "Protected restores are not currently dual-approved."
      }</p>`,
    )}
    ${postureCard(
      "Containment posture",
      flags.suspension ? "Process-tree suspension is enabled." : "Process-tree suspension is disabled.",
      flags.shareWriteBlocking
        ? mutedRow("Network share write blocking is enforced.", "ok")
        : mutedRow("Network share write blocking is not enforced.", "warn"),
    )}
  </div>`;
}

function incidentRow(incident: RansomwareIncident, selected: boolean, syncing: boolean): string {
  const status = ransomwareStatusLabel(incident.status);
  const choice = selected
    ? `<span class="suite-muted">Selected</span>`
    : actionButtonHtml("ransomware-select-incident", "Review", "suite-mini-btn", { id: incident.id }, syncing);
  return listRow(
    incident.title,
    [
      `${deviceDisplayName(incident.endpoint_id)} · ${ransomwareSeverityLabel(incident.severity)} · ${status}`,
      `Risk ${numberOf(incident.risk_score)} · observed ${dateLabel(incident.last_observed_at)}`,
    ],
    badge(status, isResolved(incident)) + choice,
  );
}

function incidentListCard(state: PageState, selected: RansomwareIncident | null): string {
  const incidents = state.ransomwareIncidents;
  const body =
    incidents.length === 0
      ? emptyCard(
          "SAFE",
          "No incidents yet",
          "Refresh ransomware telemetry after the next endpoint scan or event ingest.",
        )
      : incidents.map((incident) => incidentRow(incident, incident === selected, state.ransomwareSyncing)).join("");
  return listCard("Visible incidents", "Latest 20 from rampart", body);
}

function textField(id: string, label: string, value: string): string {
  return `<label class="suite-field" for="${id}">
    <span>${escapeHtml(label)}</span>
    <input id="${id}" type="text" value="${escapeHtml(value)}" />
  </label>`;
}

function textArea(id: string, label: string, value: string): string {
  return `<label class="suite-field" for="${id}">
    <span>${escapeHtml(label)}</span>
    <textarea id="${id}" rows="3">${escapeHtml(value)}</textarea>
  </label>`;
}

function workspaceFieldsHtml(incident: RansomwareIncident): string {
  const validated = incident.restore_protection_required ? "" : " checked";
  return `<div class="suite-field-grid" data-edits="ransomware-incident:${escapeHtml(incident.id)}">
    ${textField(workspaceFields.reason, "Contain reason", workspaceDefaults.reason)}
    ${textField(workspaceFields.approvers, "Approved by", workspaceDefaults.approvers)}
    ${textField(workspaceFields.restorePlan, "Restore plan ID", workspaceDefaults.restorePlan)}
    ${textField(workspaceFields.snapshot, "Snapshot ID", workspaceDefaults.snapshot)}
    ${textArea(workspaceFields.actions, "Containment actions", workspaceDefaults.actions)}
    ${textArea(workspaceFields.resolution, "Resolution note", workspaceDefaults.resolution)}
    <label class="suite-field check" for="${workspaceFields.restoreValidated}">
      <input id="${workspaceFields.restoreValidated}" type="checkbox"${validated} />
      <span>Restore validation completed</span>
    </label>
  </div>`;
}

function recommendedActionsCard(incident: RansomwareIncident): string {
  const actions = incident.recommended_actions;
  const list =
    actions.length === 0
      ? `<p class="suite-muted">No recommended actions were returned for this incident.</p>`
      : actions.map((action) => `<div class="suite-list-row compact">${escapeHtml(codeWords(action))}</div>`).join("");
  return listCard(
    "Recommended actions",
    incident.restore_protection_required ? "Restore-protected" : "Standard recovery",
    list,
  );
}

function workspaceCard(state: PageState, incident: RansomwareIncident | null): string {
  if (!incident) {
    return listCard(
      "Incident workspace",
      "Select an incident",
      emptyCard(
        "IDLE",
        "No incident selected",
        "Select an incident to contain it, start guarded recovery, or complete resolution.",
      ),
    );
  }
  const syncing = state.ransomwareSyncing;
  const locked = syncing || isResolved(incident);
  const facts: [string, string][] = [
    ["Status", ransomwareStatusLabel(incident.status)],
    ["Severity", ransomwareSeverityLabel(incident.severity)],
    ["Risk score", String(numberOf(incident.risk_score))],
    ["Endpoint", deviceDisplayName(incident.endpoint_id)],
    ["Last observed", dateLabel(incident.last_observed_at)],
  ];
  return listCard(
    "Incident workspace",
    incident.id.slice(0, 8),
    `${facts.map(([label, value]) => factRow(label, value)).join("")}
    <p>${escapeHtml(incident.detail)}</p>
    ${workspaceFieldsHtml(incident)}
    <div class="suite-inline-actions">
      ${actionButtonHtml("ransomware-contain", syncing ? "Containing..." : "Contain incident", "suite-mini-btn", {}, locked)}
      ${actionButtonHtml("ransomware-recover", syncing ? "Starting recovery..." : "Start recovery", "suite-mini-btn", {}, locked)}
      ${actionButtonHtml("ransomware-resolve", syncing ? "Resolving..." : "Resolve incident", "suite-cta", {}, locked)}
    </div>
    ${recommendedActionsCard(incident)}`,
  );
}

export function ransomwarePageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "ransomwareSyncing");
  const flags = policyFlags(state);
  const selected = selectedRansomwareIncident(state);
  const syncing = state.ransomwareSyncing;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Ransomware Protection",
      "Review live ransomware incidents, guarded recovery requirements, and containment workflows for this account.",
      actionButtonHtml(
        "ransomware-refresh",
        syncing ? "Refreshing..." : "Refresh state",
        "suite-mini-btn",
        {},
        syncing,
      ) + gotoButtonHtml("security-scans", "Run scan", "suite-cta"),
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${flags.enabled ? pill("Protection active", "on") : pill("Protection unavailable", "off")}
      ${pill(`Critical threshold ${flags.criticalScore}`)}
      <span class="suite-search-pill">${escapeHtml(syncing ? "Syncing ransomware telemetry..." : state.ransomwareMessage)}</span>
    </div>
    ${postureCards(state)}
    <div class="suite-two-col">
      ${incidentListCard(state, selected)}
      ${workspaceCard(state, selected)}
    </div>
  </section>`;
}
