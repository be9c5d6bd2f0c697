// The Dark Web Monitoring page: counts, the exposure posture, the watch targets and the alerts.
import type { PageState } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { actionButtonHtml, escapeHtml, gotoButtonHtml, keyValueTableHtml } from "../helpers";
import { severityLabel, textOf } from "./breach";
import {
  activeTargets,
  alertsOf,
  alertStatusLabel,
  criticalAlerts,
  featuredAlert,
  openAlerts,
  resolvedAlerts,
  watchTargetKindLabel,
  watchTargetsOf,
} from "./dark-web";

function targetRowHtml(target: Json): string {
  const active = target.active === true;
  const line = `${watchTargetKindLabel(target.monitorType)} \u2022 ${textOf(target.sourceLabel) || "Desktop watch"} \u2022 ${textOf(target.updatedAt)}`;
  return `<div class="suite-list-row">
    <div><strong>${escapeHtml(target.maskedValue)}</strong><p class="suite-muted">${escapeHtml(line)}</p></div>
    <div class="suite-inline-actions">
      <span class="suite-badge${active ? " subscribed" : ""}">${active ? "ACTIVE" : "PAUSED"}</span>
      ${actionButtonHtml("dark-web-toggle-target", active ? "Pause" : "Resume", "suite-mini-btn", { id: textOf(target.id) })}
    </div>
  </div>`;
}

function alertRowHtml(alert: Json, targets: readonly Json[]): string {
  const target = targets.find((candidate) => candidate.id === alert.watchTargetId);
  const calm = alert.status === "resolved" || (alert.severity !== "critical" && alert.severity !== "high");
  const status = alertStatusLabel(alert.status);
  const data = (next: string) => ({ id: textOf(alert.id), status: next });
  const statusButton = (next: string, label: string) =>
    actionButtonHtml("dark-web-set-alert-status", label, "suite-mini-btn", data(next), alert.status === next);
  return `<div class="suite-list-row">
    <div>
      <strong>${escapeHtml(alert.summary)}</strong>
      <p class="suite-muted">${escapeHtml(`${severityLabel(alert.severity)} \u2022 ${status} \u2022 risk ${String(alert.riskScore ?? "")}`)}</p>
      <p class="suite-muted">${escapeHtml(
        `${textOf(target?.maskedValue) || "Hidden target"} \u2022 ${textOf(alert.source)} \u2022 ${textOf(alert.occurredAt)}`,
      )}</p>
    </div>
    <div class="suite-inline-actions">
      <span class="suite-badge${calm ? " subscribed" : ""}">${escapeHtml(status.toUpperCase())}</span>
      ${statusButton("acknowledged", "Acknowledge")}
      ${statusButton("resolved", "Resolve")}
      ${statusButton("open", "Reopen")}
    </div>
  </div>`;
}

export function darkWebMonitoringPageHtml(state: PageState): string {
  const featured = featuredAlert(state);
  const targets = watchTargetsOf(state);
  const alerts = alertsOf(state).slice(0, 8);
  return `<section class="suite-page-block">
    <div class="suite-page-head inline">
      <div>
        <h2>Dark Web Monitoring</h2>
        <p>Monitor exposed identities, run scans, and triage findings directly from this Mac.</p>
      </div>
      <div class="suite-inline-actions">
        ${actionButtonHtml("dark-web-run-scan", "Run exposure scan", "suite-cta")}
        ${actionButtonHtml("dark-web-add-target", "Add watch target")}
        ${gotoButtonHtml("identity", "Back to identity")}
      </div>
    </div>
    <div class="suite-two-col">
      <article class="suite-card">
        ${keyValueTableHtml([
          ["Open alerts", String(openAlerts(state).length)],
          ["Critical alerts", String(criticalAlerts(state).length)],
          ["Active targets", String(activeTargets(state).length)],
          ["Resolved alerts", String(resolvedAlerts(state).length)],
        ])}
      </article>
      <article class="suite-card">
        <h3>Exposure posture</h3>
        <p>${escapeHtml(state.darkWebMessage)}</p>
        ${
          featured
            ? keyValueTableHtml([
                ["Latest alert", severityLabel(featured.severity)],
                ["Status", alertStatusLabel(featured.status)],
                ["Source", textOf(featured.source)],
                ["Occurred", textOf(featured.occurredAt)],
              ])
            : `<div class="suite-muted-row ok">No alerts are currently queued for this Mac.</div>`
        }
      </article>
    </div>
    <div class="suite-two-col">
      <article class="suite-card suite-card-list">
        <h3>Watch targets</h3>
        ${targets.length ? targets.map(targetRowHtml).join("") : `<p class="suite-muted">No watch targets have been configured yet.</p>`}
      </article>
      <article class="suite-card suite-card-list">
        <h3>Alerts</h3>
        ${
          alerts.length
            ? alerts.map((alert) => alertRowHtml(alert, targets)).join("")
            : `<p class="suite-muted">No dark web alerts have been detected yet.</p>`
        }
      </article>
    </div>
  </section>`;
}
