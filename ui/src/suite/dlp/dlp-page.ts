// The Data Loss Prevention page.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { DlpIncident, DlpPolicyVersion } from "../../contracts/suite/dlp";
import { isRecord, listOf, numberOf, recordOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml, refreshButtonHtml } from "../helpers";
import {
  badge,
  emptyCard,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
  rowsOrEmpty,
} from "../page-parts";
import { dlpDestinationControls, dlpPolicyOf, previousDlpVersion } from "./dlp";
import { dlpDestinationTypeLabel, dlpModeLabel, dlpSeverityLabel, dlpStatusLabel, dlpTermLabel } from "./labels";

const isSevere = (incident: DlpIncident) => incident.severity === "critical" || incident.severity === "high";
const isResolved = (incident: DlpIncident) => incident.status === "resolved";
/** An incident without a status is a new one. */
const isOpen = (incident: DlpIncident) => (incident.status || "open") === "open";

const hardBlocksOf = (policy: Json) => recordOf(policy.hard_blocks);
const restrictedActions = (policy: Json) => textsOf(hardBlocksOf(policy).restricted_disallowed_actions);

function statusCards(state: PageState, policy: Json): string {
  const incidents = state.dlpIncidents;
  const active = incidents.filter((incident) => !isResolved(incident));
  const newest = incidents[0];
  const allowlist = listOf(dlpDestinationControls(state).allowlist);
  const firstEntry = recordOf(allowlist.find(isRecord));
  const restricted = restrictedActions(policy);
  const unencryptedBlocked = hardBlocksOf(policy).unencrypted_sensitive_data === true;
  return `<div class="suite-three-col">
    ${postureCard(
      "Active incidents",
      `${active.length} active · ${incidents.length - active.length} resolved`,
      mutedRow(
        newest
          ? [dlpSeverityLabel(newest.severity), dlpTermLabel(newest.decision), dateLabel(newest.updated_at)].join(" · ")
          : "No incident history has synced yet.",
        active.some(isSevere) ? "warn" : "ok",
      ),
    )}
    ${postureCard(
      "Allowlist",
      `${allowlist.length} trusted destination(s)`,
      mutedRow(
        allowlist.length > 0
          ? `${dlpDestinationTypeLabel(firstEntry.type)}: ${textOf(firstEntry.value)}`
          : "No DLP destinations are allow-listed yet.",
      ),
    )}
    ${postureCard(
      "Hard blocks",
      `${restricted.length} restricted action(s)`,
      unencryptedBlocked
        ? mutedRow("Unencrypted sensitive data is blocked.", "warn")
        : mutedRow("Unencrypted sensitive data is not blocked.", "ok"),
    )}
  </div>`;
}

function postureRows(state: PageState, policy: Json): string {
  const locked = state.dlpLoading || state.dlpPolicy === null;
  const mode = policy.mode;
  const thresholds = policy.thresholds;
  const levels = recordOf(thresholds);
  const updatedAt = textOf(recordOf(state.dlpPolicy).updated_at);
  const approval = dlpDestinationControls(state).require_approval_for_external === true;
  const restricted = restrictedActions(policy);
  const button = (action: string, label: string) => actionButtonHtml(action, label, "suite-mini-btn", {}, locked);
  return listCard(
    "Policy posture",
    "Current protection policy",
    listRow(
      "Mode",
      [state.dlpPolicy ? `Current mode is ${dlpModeLabel(mode)}.` : "Awaiting DLP policy sync."],
      button("dlp-cycle-mode", `Switch to ${mode === "monitor" ? "Enforce" : "Monitor"}`),
    ) +
      listRow(
        "Thresholds",
        [
          isRecord(thresholds)
            ? `Warn ${numberOf(levels.warn)} · block ${numberOf(levels.block)} · quarantine ${numberOf(levels.quarantine)}`
            : "Thresholds load with the active policy.",
        ],
        `<span class="suite-muted">${escapeHtml(updatedAt ? `Updated ${dateLabel(updatedAt)}` : "--")}</span>`,
      ) +
      listRow(
        "External approvals",
        [approval ? "External destinations require approval." : "External destinations can proceed without approval."],
        button("dlp-toggle-approval", approval ? "Disable" : "Enable"),
      ) +
      listRow(
        "Restricted actions",
        [
          restricted.length > 0
            ? restricted.map((action) => dlpTermLabel(action)).join(" • ")
            : "No actions are currently hard-blocked.",
        ],
        button("dlp-add-allowlist", "Add allowlist"),
      ),
  );
}

const restoreButton = (version: DlpPolicyVersion, loading: boolean) =>
  actionButtonHtml("dlp-rollback", "Restore", "suite-mini-btn", { version: version.version }, loading);

function evaluationCard(state: PageState): string {
  const evaluation = recordOf(state.dlpLatestEvaluation);
  const first = recordsOf(evaluation.results)[0];
  const body = first
    ? listRow(
        dlpTermLabel(first.decision),
        [
          `Risk ${numberOf(first.risk_score)} · ${dlpSeverityLabel(first.severity)} severity · policy v${numberOf(evaluation.policy_version)}`,
          textsOf(first.reasons).join(" • ") || "No reasons were returned.",
        ],
        badge(dlpTermLabel(first.decision), first.decision === "allow"),
      )
    : emptyCard(
        "DLP",
        "No desktop evaluation yet",
        "Run a DLP evaluation to inspect how risky external transfer paths are scored.",
      );
  const previous = previousDlpVersion(state);
  const restore = previous
    ? listRow(
        "Restore previous version",
        [`Version ${previous.version} · ${dlpModeLabel(previous.mode)} mode · ${dateLabel(previous.updated_at)}`],
        restoreButton(previous, state.dlpLoading),
      )
    : "";
  return listCard("Latest evaluation", "Desktop simulation", body + restore);
}

function versionRow(version: DlpPolicyVersion, loading: boolean): string {
  return listRow(
    `Version ${version.version}`,
    [
      `${dlpModeLabel(version.mode)} mode · ${version.allowlist_count} allowlist · ${version.restricted_action_count} restricted action(s)`,
      `Hash ${version.policy_hash.slice(0, 10)} · updated ${dateLabel(version.updated_at)}`,
    ],
    version.is_current ? badge("Current", true) : badge("History") + restoreButton(version, loading),
  );
}

function historyCard(state: PageState): string {
  const body = rowsOrEmpty(state.dlpVersions, 6, (version) => versionRow(version, state.dlpLoading), [
    "VER",
    "No DLP history yet",
    "Published DLP policy changes will appear here for rollback and review.",
  ]);
  return listCard("Policy history", "Rollback-ready versions", body);
}

function incidentRow(incident: DlpIncident, loading: boolean): string {
  const status = dlpStatusLabel(incident.status);
  const buttons =
    actionButtonHtml(
      "dlp-incident-status",
      "Acknowledge",
      "suite-mini-btn",
      { id: incident.id, status: "acknowledged" },
      loading || !isOpen(incident),
    ) +
    actionButtonHtml(
      "dlp-incident-status",
      "Resolve",
      "suite-mini-btn",
      { id: incident.id, status: "resolved" },
      loading || isResolved(incident),
    );
  return listRow(
    incident.title,
    [
      [dlpTermLabel(incident.decision), dlpSeverityLabel(incident.severity), status].join(" · "),
      `${dlpDestinationTypeLabel(incident.destination_type)} ${incident.destination_value} · ${dateLabel(incident.updated_at)}`,
      incident.detail,
    ].filter((line) => line !== ""),
    badge(status, isResolved(incident) || !isSevere(incident)) + buttons,
  );
}

function incidentsCard(state: PageState): string {
  const body = rowsOrEmpty(state.dlpIncidents, 8, (incident) => incidentRow(incident, state.dlpLoading), [
    "CLR",
    "No DLP incidents yet",
    "New risky transfers will appear here with acknowledge and resolve controls.",
  ]);
  return listCard("Incidents", "Live transfer review queue", body);
}

export function dlpPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "dlpLoading");
  const loading = state.dlpLoading;
  const policy = dlpPolicyOf(state);
  const version = recordOf(state.dlpPolicy).version;
  const buttons =
    actionButtonHtml("dlp-run-evaluation", loading ? "Running..." : "Run evaluation", "suite-cta", {}, loading) +
    refreshButtonHtml("dlp-refresh", loading);
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Data Loss Prevention",
      "Manage transfer guardrails, review live incidents, and simulate risky external exfiltration paths from this Mac.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(`${dlpModeLabel(policy.mode)} mode`, policy.mode === "monitor" ? "off" : "on")}
      ${pill(`Policy v${typeof version === "number" || typeof version === "string" ? version : "--"}`, "on")}
      <span class="suite-search-pill">${escapeHtml(state.dlpMessage)}</span>
    </div>
    ${statusCards(state, policy)}
    <div class="suite-two-col">
      ${postureRows(state, policy)}
      ${evaluationCard(state)}
    </div>
    <div class="suite-two-col">
      ${historyCard(state)}
      ${incidentsCard(state)}
    </div>
  </section>`;
}
