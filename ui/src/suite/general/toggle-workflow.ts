// Single-toggle workflow pages and the local workflow flags they flip.
import type { PageState, SuitePage } from "../../contracts/suite";
import type { FrameAction } from "../../contracts/suite/frame";
import { logActivity, renderSuite } from "../frame";
import { actionButtonHtml, escapeHtml, gotoButtonHtml } from "../helpers";
import { suiteState, type SuiteState } from "../state";

export function toggleWorkflowPageHtml(
  title: string,
  description: string,
  enabled: boolean,
  action: string,
  buttonLabel: string,
  note: string,
): string {
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>${escapeHtml(title)}</h2>
      <p>${escapeHtml(description)}</p>
    </div>
    <div class="suite-two-col">
      <article class="suite-card">
        <h3>${enabled ? "Protection enabled" : "Protection not enabled"}</h3>
        <p>${escapeHtml(note)}</p>
        <div class="suite-illustration">${enabled ? "LIVE" : "SET"}</div>
      </article>
      <article class="suite-card suite-card-list">
        <div class="suite-list-row">
          <div><h4>Status</h4><p class="suite-muted">${
            enabled ? "Ready across your current policy set." : "Requires one-time setup and policy confirmation."
          }</p></div>
          <span class="suite-badge${enabled ? " subscribed" : ""}">${enabled ? "active" : "setup"}</span>
        </div>
        <div class="suite-list-row">
          <div><h4>Primary action</h4><p class="suite-muted">Commit the workflow and save it for future incidents.</p></div>
          ${actionButtonHtml(action, buttonLabel, "suite-cta")}
        </div>
        <div class="suite-list-row">
          <div><h4>Escalation</h4><p class="suite-muted">Need help with a live incident? Open the support workflow.</p></div>
          ${gotoButtonHtml("scam-support", "Open support")}
        </div>
      </article>
    </div>
  </section>`;
}

export type LocalWorkflowKey =
  | "safeCallEnabled"
  | "safeEmailEnabled"
  | "scamSupportEnabled"
  | "scamReimbursementEnabled"
  | "passwordVaultEnabled"
  | "antitrackEnabled";

export function toggleLocalWorkflow(key: LocalWorkflowKey, name: string, page: string): void {
  const enabled = !suiteState[key];
  (suiteState as Pick<SuiteState, LocalWorkflowKey>)[key] = enabled;
  if (enabled) {
    logActivity(
      `${name} enabled`,
      `${name} workflow is now active and available from Protection Center.`,
      "success",
      page,
    );
  } else {
    logActivity(`${name} paused`, `${name} workflow was paused and logged to security history.`, "warn", page);
  }
  renderSuite();
}

export const localWorkflows: [action: FrameAction, key: LocalWorkflowKey, name: string, page: SuitePage][] = [
  ["toggle-safe-call", "safeCallEnabled", "Safe Call", "safe-call"],
  ["toggle-safe-email", "safeEmailEnabled", "Safe Email", "safe-email"],
  ["toggle-scam-support", "scamSupportEnabled", "Scam Support", "scam-support"],
  ["toggle-scam-reimbursement", "scamReimbursementEnabled", "Scam Reimbursement", "scam-reimbursement"],
  ["toggle-password-vault", "passwordVaultEnabled", "Password Vault", "password-vault"],
  ["toggle-antitrack", "antitrackEnabled", "AntiTrack", "antitrack"],
];

export function safeCallPageHtml(state: PageState): string {
  const on = state.safeCallEnabled;
  return toggleWorkflowPageHtml(
    "Safe Call",
    "Flag suspicious callers, callback prompts, and fake support escalations before you act.",
    on,
    "toggle-safe-call",
    on ? "Pause Safe Call" : "Enable Safe Call",
    "Call screening state is tracked locally and surfaced in Scam Protection.",
  );
}

export function scamSupportPageHtml(state: PageState): string {
  const on = state.scamSupportEnabled;
  const reference = state.supportReport.reference;
  return toggleWorkflowPageHtml(
    "Scam Support",
    "Create a guided escalation workflow when you suspect fraud, spoofing, or impersonation.",
    on,
    "toggle-scam-support",
    on ? "Refresh workflow" : "Configure workflow",
    reference
      ? `Current support reference ${reference}.`
      : "When configured, the support flow stays linked to diagnostics history and live route state.",
  );
}

export function scamReimbursementPageHtml(state: PageState): string {
  const on = state.scamReimbursementEnabled;
  return toggleWorkflowPageHtml(
    "Scam Reimbursement",
    "Track reimbursement eligibility and recovery steps without leaving the desktop app.",
    on,
    "toggle-scam-reimbursement",
    on ? "Refresh coverage" : "Enable coverage",
    "Coverage routing is stored as local workflow state so the CTA is never a dead end.",
  );
}

export function antitrackPageHtml(state: PageState): string {
  const on = state.antitrackEnabled;
  return toggleWorkflowPageHtml(
    "AntiTrack",
    "Reduce browser fingerprinting and keep tracker-heavy sites from forming a stable profile on this device.",
    on,
    "toggle-antitrack",
    on ? "Pause AntiTrack" : "Install AntiTrack",
    "The store and privacy pages stay in sync so there are no dead upgrade paths.",
  );
}
