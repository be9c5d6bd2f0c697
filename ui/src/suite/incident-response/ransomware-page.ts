// The Ransomware Protection page: policy posture, the visible incidents and the workspace of the
// selected one.
import type { PageState } from "../../contracts/suite";
import type { RansomwareIncident } from "../../contracts/suite/incident-response";
import { numberOf, recordOf } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, deviceDisplayName, escapeHtml, gotoButtonHtml } from "../helpers";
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

const mutedRow = (tone: "ok" | "warn", text: string) =>
  `<div class="suite-muted-row ${tone}">${escapeHtml(text)}</div>`;

function postureCards(state: PageState): string {
  const flags = policyFlags(state);
  const incidents = state.ransomwareIncidents;
  const count = (status: string) => incidents.filter((incident) => incident.status === status).length;
  const active = incidents.filter((incident) => !isResolved(incident)).length;
  return `<div class="suite-three-col">
    <article class="suite-card">
      <h3>Active incidents</h3>
      <p>${escapeHtml(`${active} need attention.`)}</p>
      ${
        active > 0
          ? mutedRow("warn", "Contain or recover before encryption spread resumes.")
          : mutedRow("ok", "No active ransomware activity is visible right now.")
      }
    </article>
    <article class="suite-card">
      <h3>Guarded recovery</h3>
      <p>${escapeHtml(`${count("contained")} contained · ${count("recovering")} recovering · ${count("resolved")} resolved.`)}</p>
      <p class="suite-muted">${
        flags.dualApproval
          ? "Dual approval is required for protected restores."
          : "Protected restores are not currently dual-approved."
      }</p>
    </article>
    <article class="suite-card">
      <h3>Containment posture</h3>
      <p>${flags.suspension ? "Process-tree suspension is enabled." : "Process-tree suspension is disabled."}</p>
      ${
        flags.shareWriteBlocking
          ? mutedRow("ok", "Network share write blocking is enforced.")
          : mutedRow("warn", "Network share write blocking is not enforced.")
      }
    </article>
  </div>`;
}

function incidentRow(incident: RansomwareIncident, selected: boolean, syncing: boolean): string {
  const status = ransomwareStatusLabel(incident.status);
  const choice = selected
    ? `<span class="suite-muted">Selected</span>`
    : actionButtonHtml("ransomware-select-incident", "Review", "suite-mini-btn", { id: incident.id }, syncing);
  return `<div class="suite-list-row">
    <div>
      <strong>${escapeHtml(incident.title)}</strong>
      <p>${escapeHtml(`${deviceDisplayName(incident.endpoint_id)} · ${ransomwareSeverityLabel(incident.severity)} · ${status}`)}</p>
      <p class="suite-muted">${escapeHtml(`Risk ${numberOf(incident.risk_score)} · observed ${dateLabel(incident.last_observed_at)}`)}</p>
    </div>
    <div class="suite-row-end">
      <span class="suite-badge${isResolved(incident) ? " subscribed" : ""}">${escapeHtml(status)}</span>
      ${choice}
    </div>
  </div>`;
}

function incidentListCard(state: PageState, selected: RansomwareIncident | null): string {
  const incidents = state.ransomwareIncidents;
  const body =
    incidents.length === 0
      ? `<article class="suite-empty-card compact">
          <div class="suite-illustration">SAFE</div>
          <h3>No incidents yet</h3>
          <p>Refresh ransomware telemetry after the next endpoint scan or event ingest.</p>
        </article>`
      : incidents.map((incident) => incidentRow(incident, incident === selected, state.ransomwareSyncing)).join("");
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>Visible incidents</h3><span class="suite-muted">Latest 20 from rampart</span></div>
    ${body}
  </article>`;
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
  return `<div class="suite-field-grid">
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
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head">
      <h3>Recommended actions</h3>
      <span class="suite-muted">${incident.restore_protection_required ? "Restore-protected" : "Standard recovery"}</span>
    </div>
    ${list}
  </article>`;
}

function workspaceCard(state: PageState, incident: RansomwareIncident | null): string {
  if (!incident) {
    return `<article class="suite-card">
      <div class="suite-inline-head"><h3>Incident workspace</h3><span class="suite-muted">Select an incident</span></div>
      <article class="suite-empty-card compact">
        <div class="suite-illustration">IDLE</div>
        <h3>No incident selected</h3>
        <p>Select an incident to contain it, start guarded recovery, or complete resolution.</p>
      </article>
    </article>`;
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
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head">
      <h3>Incident workspace</h3>
      <span class="suite-muted">${escapeHtml(incident.id.slice(0, 8))}</span>
    </div>
    ${facts
      .map(
        ([label, value]) =>
          `<div class="suite-list-row compact"><span>${label}</span><strong>${escapeHtml(value)}</strong></div>`,
      )
      .join("")}
    <p>${escapeHtml(incident.detail)}</p>
    ${workspaceFieldsHtml(incident)}
    <div class="suite-inline-actions">
      ${actionButtonHtml("ransomware-contain", syncing ? "Containing..." : "Contain incident", "suite-mini-btn", {}, locked)}
      ${actionButtonHtml("ransomware-recover", syncing ? "Starting recovery..." : "Start recovery", "suite-mini-btn", {}, locked)}
      ${actionButtonHtml("ransomware-resolve", syncing ? "Resolving..." : "Resolve incident", "suite-cta", {}, locked)}
    </div>
    ${recommendedActionsCard(incident)}
  </article>`;
}

export function ransomwarePageHtml(state: PageState): string {
  const flags = policyFlags(state);
  const selected = selectedRansomwareIncident(state);
  const syncing = state.ransomwareSyncing;
  return `<section class="suite-page-block">
    <div class="suite-page-head inline">
      <div>
        <h2>Ransomware Protection</h2>
        <p>Review live ransomware incidents, guarded recovery requirements, and containment workflows for this account.</p>
      </div>
      <div class="suite-inline-actions">
        ${actionButtonHtml("ransomware-refresh", syncing ? "Refreshing..." : "Refresh state", "suite-mini-btn", {}, syncing)}
        ${gotoButtonHtml("security-scans", "Run scan", "suite-cta")}
      </div>
    </div>
    <div class="suite-pill-row">
      <span class="suite-pill ${flags.enabled ? "on" : "off"}">${flags.enabled ? "Protection active" : "Protection unavailable"}</span>
      <span class="suite-pill">${escapeHtml(`Critical threshold ${flags.criticalScore}`)}</span>
      <span class="suite-search-pill">${escapeHtml(syncing ? "Syncing ransomware telemetry..." : state.ransomwareMessage)}</span>
    </div>
    ${postureCards(state)}
    <div class="suite-two-col">
      ${incidentListCard(state, selected)}
      ${workspaceCard(state, selected)}
    </div>
  </section>`;
}
