// The Private Browser modal, drawn over whatever page is open while it is shown.
import type { PageState } from "../../contracts/suite";
import { numberOf, recordOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, deviceDisplayName, escapeHtml } from "../helpers";
import { factRow } from "../page-parts";
import {
  activePrivateBrowserSession,
  blockedPrivateBrowserEventCount,
  currentPrivateBrowserInstallation,
  privateBrowserModeLabel,
  privateBrowserPolicyOf,
  privateBrowserVerdictLabel,
  trackerBlockingLabel,
} from "./labels";

const numberText = (value: unknown) => String(numberOf(value));

function summaryLines(state: PageState): string[] {
  const policy = recordOf(privateBrowserPolicyOf(state));
  const session = recordOf(policy.session);
  const mode = textOf(policy.mode) || recordOf(recordOf(state.privateBrowserControlPlane).defaults).mode;
  const browsers = textsOf(recordOf(state.privateBrowserControlPlane).supported_browser_families);
  return [
    state.privateBrowserMessage,
    `Mode ${privateBrowserModeLabel(mode)} \u2022 ${trackerBlockingLabel(recordOf(policy.privacy).tracker_blocking)} tracker blocking`,
    `Private mode ${session.private_mode_required === true ? "required" : "optional"} \u2022 clear on exit ${
      session.clear_data_on_exit === true ? "enabled" : "disabled"
    }`,
    `Supported browsers: ${browsers.length > 0 ? browsers.join(", ") : "Unavailable"}`,
  ];
}

function eventRow(event: Json): string {
  return `<div class="suite-list-row">
    <div class="suite-row-text">
      <strong>${escapeHtml(textOf(event.domain))}</strong>
      <p class="suite-muted">${escapeHtml(`${privateBrowserVerdictLabel(event.verdict)} \u2022 risk ${numberText(event.risk_score)}`)}</p>
    </div>
    <div class="suite-row-end"><strong>${escapeHtml(textOf(event.decision).toUpperCase())}</strong></div>
  </div>`;
}

function eventsCard(state: PageState): string {
  const events = state.privateBrowserEvents;
  const body =
    events.length === 0
      ? `<p class="suite-muted">No Private Browser events have been recorded for this Mac yet.</p>`
      : `<div class="suite-private-browser-events">${events.slice(0, 6).map(eventRow).join("")}</div>`;
  return `<article class="suite-card suite-card-list"><h4>Recent events</h4>${body}</article>`;
}

function actionButtons(state: PageState): string {
  const loading = state.privateBrowserInstalling;
  const installation = currentPrivateBrowserInstallation(state);
  const session = activePrivateBrowserSession(state);
  const policy = privateBrowserPolicyOf(state);
  const noPolicy = loading || policy === null;
  const setting = (member: string) => recordOf(policy?.session)[member] === true;
  const onOff = (on: boolean) => (on ? "on" : "off");
  const button = (action: string, label: string, disabled: boolean, className = "suite-mini-btn") =>
    actionButtonHtml(action, label, className, {}, disabled);
  return [
    button("private-browser-prepare", installation ? "Re-prepare" : "Prepare", loading, "suite-cta"),
    button("private-browser-start", "Start session", loading || !installation || session !== null),
    button("private-browser-end", "End session", loading || session === null),
    button("private-browser-toggle-enabled", policy?.enabled === false ? "Enable" : "Pause", noPolicy),
    button("private-browser-cycle-mode", `Mode: ${privateBrowserModeLabel(policy?.mode)}`, noPolicy),
    button("private-browser-toggle-private-mode", `Private mode: ${onOff(setting("private_mode_required"))}`, noPolicy),
    button("private-browser-toggle-clear-on-exit", `Clear on exit: ${onOff(setting("clear_data_on_exit"))}`, noPolicy),
    button("private-browser-refresh", "Refresh", loading),
    button("close-private-browser-modal", "Close", false),
  ].join("");
}

export function privateBrowserModalHtml(state: PageState): string {
  if (!state.privateBrowserModalOpen) return "";
  const loading = state.privateBrowserInstalling;
  const installation = currentPrivateBrowserInstallation(state);
  const session = activePrivateBrowserSession(state);
  const family = textOf(installation?.browser_family) || state.privateBrowserBrowserFamily || "--";
  return `<div class="suite-modal-screen">
    <div class="suite-modal-card suite-private-browser-modal" role="dialog" aria-modal="true" aria-labelledby="suite-private-browser-title">
      <h3 id="suite-private-browser-title">Private Browser</h3>
      <p class="suite-muted">${loading ? "Syncing desktop secure-browser state." : "Manage the hardened browser workflow for this Mac."}</p>
      <div class="suite-list-row compact">
        <span>${loading ? "Applying changes..." : "Desktop health connected"}</span>
        <strong>${escapeHtml(deviceDisplayName(state.privateBrowserDeviceId))}</strong>
      </div>
      <div class="suite-private-browser-grid">
        <article class="suite-card suite-card-list">
          ${factRow("Install state", textOf(installation?.status) || "Not prepared")}
          ${factRow("Session", session ? `Active (${privateBrowserModeLabel(session.policy_mode)})` : "Idle")}
          ${factRow("Browser family", family)}
          ${factRow("Blocked events", String(blockedPrivateBrowserEventCount(state)))}
          ${factRow("Privacy actions", numberText(session?.privacy_actions_applied))}
        </article>
        <article class="suite-card suite-private-browser-summary">
          <h4>Policy summary</h4>
          ${summaryLines(state)
            .map((line) => `<p class="suite-muted">${escapeHtml(line)}</p>`)
            .join("")}
        </article>
      </div>
      ${eventsCard(state)}
      <div class="suite-modal-actions">${actionButtons(state)}</div>
    </div>
  </div>`;
}
