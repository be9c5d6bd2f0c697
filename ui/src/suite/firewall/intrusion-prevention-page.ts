// The Intrusion Prevention page. Its lists come back from storage after a restart, so every row is
// read member by member.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordsOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, escapeHtml } from "../helpers";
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
} from "../page-parts";
import { idsIpsModeLabel } from "./modes";

function idsIpsModeDescription(mode: unknown): string {
  return mode === "detect"
    ? "Observe risky flows, score behavior, and create alerts without inline blocking."
    : "Score risky flows inline and block high-confidence events before they complete.";
}

const severityBadge = (severity: string) => badge(severity, severity !== "critical" && severity !== "high");

function severitiesText(state: PageState, none: string): string {
  return textsOf(state.idsIpsBlockSeverities).join(", ") || none;
}

function policyControls(state: PageState, synced: boolean): string {
  const next = idsIpsModeLabel(state.idsIpsMode === "prevent" ? "detect" : "prevent");
  return listCard(
    "Policy controls",
    "Current protection policy",
    listRow(
      "Mode",
      [idsIpsModeDescription(state.idsIpsMode)],
      actionButtonHtml("idsips-cycle-mode", `Switch to ${next}`, "suite-mini-btn", {}, state.idsIpsSyncing),
    ) +
      listRow(
        "Incident creation",
        [
          state.idsIpsCreateIncidents
            ? "High-confidence detections can open incidents."
            : "Alerts stay queue-only until incident creation is re-enabled.",
        ],
        state.idsIpsCreateIncidents ? badge("enabled", true) : badge("disabled"),
      ) +
      listRow(
        "Blocking severities",
        [synced ? severitiesText(state, "No severities selected") : "Sync to load blocking thresholds."],
        synced ? badge(`${state.idsIpsThreshold} ports`) : `<span class="suite-muted">Pending</span>`,
      ),
  );
}

function alertRow(alert: Json, syncing: boolean): string {
  const id = textOf(alert.id);
  const status = textOf(alert.status);
  const buttons =
    (status === "open"
      ? actionButtonHtml(
          "idsips-alert-status",
          "Acknowledge",
          "suite-mini-btn",
          { id, status: "acknowledged" },
          syncing,
        )
      : "") +
    (status !== "resolved"
      ? actionButtonHtml("idsips-alert-status", "Resolve", "suite-mini-btn", { id, status: "resolved" }, syncing)
      : "");
  return listRow(
    textOf(alert.title),
    [`${textOf(alert.detail)} • ${textOf(alert.updatedAt)}`],
    severityBadge(textOf(alert.severity)) + badge(status, status === "resolved") + buttons,
  );
}

function alertQueue(state: PageState): string {
  const alerts = recordsOf(state.idsIpsAlerts).slice(0, 4);
  const body =
    alerts.length === 0
      ? emptyCard("IDS", "No IDS/IPS alerts right now", "New intrusion alerts will appear here for triage and closure.")
      : alerts.map((alert) => alertRow(alert, state.idsIpsSyncing)).join("");
  return listCard("Alert queue", "Operator actions", body);
}

function decisionBadge(action: string): string {
  if (action === "block") return badge(action);
  if (action === "alert") return badge(action, false, "warn");
  return badge(action, true);
}

function recentDecisions(state: PageState): string {
  const decisions = recordsOf(state.idsIpsRecentEvents);
  const body =
    decisions.length === 0
      ? mutedRow("No IDS/IPS decisions have been recorded yet.")
      : decisions
          .map((decision) =>
            listRow(
              textOf(decision.destination),
              [`${textOf(decision.protocol).toUpperCase()} • ${textOf(decision.timestamp)}`],
              decisionBadge(textOf(decision.action)) + severityBadge(textOf(decision.severity)),
            ),
          )
          .join("");
  return listCard("Recent inline decisions", "Latest enforcement and alert activity", body);
}

function versionHistory(state: PageState): string {
  const versions = recordsOf(state.idsIpsPolicyVersions);
  const current = state.idsIpsCurrentVersion;
  const rows =
    versions.length === 0
      ? emptyCard(
          "LOG",
          "No policy versions synced",
          "Refresh Intrusion Prevention to capture the first policy baseline.",
        )
      : versions
          .map((row) => {
            const version = numberOf(row.version);
            const isCurrent = version === current;
            const end =
              badge(textOf(row.mode), row.enabled === true) +
              (isCurrent
                ? `<span class="suite-muted">Active</span>`
                : actionButtonHtml(
                    "idsips-rollback",
                    "Roll back",
                    "suite-mini-btn",
                    { version: String(version) },
                    state.idsIpsSyncing,
                  ));
            return listRow(
              `v${version}${isCurrent ? " (current)" : ""}`,
              [`${textOf(row.summary)} • ${textOf(row.createdAt)}`],
              end,
            );
          })
          .join("");
  const noPrior = versions.every((row) => numberOf(row.version) === current)
    ? mutedRow("No prior IDS/IPS policy snapshot is available yet.")
    : "";
  return listCard("Version history", "Policy history", rows + noPrior);
}

export function intrusionPreventionPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "idsIpsSyncing");
  const syncing = state.idsIpsSyncing;
  const enabled = state.idsIpsEnabled === true;
  const synced = state.idsIpsPolicyVersions.length > 0;
  const openAlerts = state.idsIpsOpenAlertCount;
  const firstAlert = recordsOf(state.idsIpsAlerts)[0];
  const buttons =
    actionButtonHtml(
      "toggle-intrusion-prevention",
      syncing ? "Updating..." : enabled ? "Pause protection" : "Enable protection",
      "suite-cta",
      {},
      syncing,
    ) +
    actionButtonHtml("idsips-sync-policy", syncing ? "Refreshing..." : "Refresh state", "suite-mini-btn", {}, syncing);
  const versionPill =
    synced && state.idsIpsCurrentVersion > 0
      ? `Version ${state.idsIpsCurrentVersion} synced ${state.idsIpsLastSyncLabel}`
      : "Baseline pending sync";
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Intrusion Prevention",
      "Operate inline IDS/IPS policy, block-severity posture, alert review, and rollback history from this Mac.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${enabled ? pill("IDS/IPS active", "on") : pill("IDS/IPS paused", "off")}
      ${pill(synced ? `${idsIpsModeLabel(state.idsIpsMode)} mode` : "Mode pending sync")}
      <span class="suite-search-pill">${escapeHtml(versionPill)}</span>
    </div>
    <p class="suite-muted">${escapeHtml(state.idsIpsMessage)}</p>
    <div class="suite-three-col">
      ${postureCard(
        "Inline posture",
        idsIpsModeDescription(state.idsIpsMode),
        enabled
          ? mutedRow("Intrusion prevention is enforcing the current policy.", "ok")
          : mutedRow("Flows are not being blocked until protection is re-enabled.", "warn"),
      )}
      ${postureCard(
        "Alert pressure",
        `${openAlerts} open alert(s) are waiting for review.`,
        mutedRow(
          firstAlert
            ? `${textOf(firstAlert.severity)} severity • ${textOf(firstAlert.status)}`
            : "No active IDS/IPS alerts.",
          openAlerts > 0 ? "warn" : "ok",
        ),
      )}
      ${postureCard(
        "Block posture",
        `${state.idsIpsBlockedCount} block decision(s) were recorded in the latest summary window.`,
        mutedRow(
          synced
            ? `Threshold ${state.idsIpsThreshold} • ${severitiesText(state, "none")}`
            : "Sync to load thresholds and block severities.",
        ),
      )}
    </div>
    <div class="suite-two-col">
      ${policyControls(state, synced)}
      ${alertQueue(state)}
    </div>
    ${recentDecisions(state)}
    ${versionHistory(state)}
  </section>`;
}
