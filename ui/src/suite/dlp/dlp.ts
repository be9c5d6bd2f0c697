// Data Loss Prevention: the loaded policy, versions and incidents in the suite's keys, the status
// line, and the page's changes, each one request to the agent followed by a reload.
import type { PageState } from "../../contracts/suite";
import type { DlpPolicyVersion, DlpState } from "../../contracts/suite/dlp";
import { numberOf, recordOf, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { byTextDescending, randomId, reconnectPendingMessage, unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { dlpModeLabel, dlpStatusLabel, dlpTermLabel } from "./labels";

/** What the two prompts offer before the user types. */
export const dlpSampleDestinations = {
  allowlist: "partner-share.example.com",
  evaluation: "uploads.external-drive.example.net",
};

/** The policy itself (the `policy` member of the policy reply), or an empty object. */
export const dlpPolicyOf = (state: PageState): Json => recordOf(recordOf(state.dlpPolicy).policy);

export const dlpDestinationControls = (state: PageState): Json => recordOf(dlpPolicyOf(state).destination_controls);

const isHeld = (decision: string) => decision === "block" || decision === "quarantine";

function dlpStatusLine(state: PageState): string {
  if (!state.dlpPolicy) return reconnectPendingMessage("Data Loss Prevention");
  const active = state.dlpIncidents.filter((incident) => incident.status !== "resolved");
  const held = active.filter((incident) => isHeld(incident.decision)).length;
  if (held > 0) return `DLP is holding ${held} block or quarantine verdict(s) for review.`;
  if (active.length > 0) return `DLP has ${active.length} active incident(s) waiting for triage.`;
  return dlpPolicyOf(state).mode === "enforce"
    ? "DLP is enforcing data-transfer guardrails for this account."
    : "DLP is observing risky data-transfer paths in monitor mode.";
}

const highestVersionFirst = (versions: readonly DlpPolicyVersion[]) =>
  [...versions].sort((left, right) => right.version - left.version);

export function applyDlpState(loaded: DlpState, message?: string): void {
  suiteState.dlpPolicy = loaded.policy;
  suiteState.dlpVersions = highestVersionFirst(loaded.versions);
  suiteState.dlpIncidents = byTextDescending(loaded.incidents, (incident) => incident.updated_at);
  suiteState.dlpMessage = message || dlpStatusLine(suiteState);
}

const dlpModule: ProtectionModule<DlpState> = {
  busyKey: "dlpLoading",
  messageKey: "dlpMessage",
  page: "data-loss-prevention",
  unavailable: unavailableMessage("Data Loss Prevention"),
  couldNotSave: "Data Loss Prevention could not save that update. Check your connection and try again.",
  // A line the user has already seen explains more than a later "unavailable".
  failedLoadLine: "placeholder",
  apply: applyDlpState,
};

export const refreshDlp = (message?: string) => refreshModule(dlpModule, () => suiteMember("loadDlpState")(), message);

const runDlpUpdate = (operation: () => Promise<DlpState>, outcome: ChangeOutcome) =>
  changeModule(dlpModule, operation, outcome);

/** The newest version that is not the current one: what "Restore previous version" offers. */
export function previousDlpVersion(state: PageState): DlpPolicyVersion | null {
  return highestVersionFirst(state.dlpVersions).find((version) => !version.is_current) ?? null;
}

export function switchDlpMode() {
  const target = dlpPolicyOf(suiteState).mode === "monitor" ? "enforce" : "monitor";
  const label = dlpModeLabel(target);
  return runDlpUpdate(() => suiteMember("cycleDlpMode")(), {
    message: `DLP moved to ${label} mode.`,
    title: "DLP mode updated",
    detail: `DLP enforcement moved to ${label} mode for this account.`,
    tone: target === "enforce" ? "success" : "info",
  });
}

export function toggleDlpExternalApproval() {
  const required = dlpDestinationControls(suiteState).require_approval_for_external === true;
  return runDlpUpdate(() => suiteMember("toggleDlpRequireApprovalForExternal")(), {
    message: required ? "External approval is no longer required by DLP." : "External approval is now required by DLP.",
    title: "DLP approval control updated",
    detail: required
      ? "External destinations can proceed without approval when other DLP controls allow them."
      : "External destinations now require approval before DLP allows them.",
    tone: "info",
  });
}

/** A destination with an "@" is an e-mail address, anything else a domain. */
const destinationKind = (value: string) => (value.includes("@") ? "email" : "domain");

export function addDlpAllowlistDestination() {
  const answer = window.prompt(
    "Add a trusted DLP destination. Use a domain or email address.",
    dlpSampleDestinations.allowlist,
  );
  const value = (answer ?? "").trim();
  if (!value) return;
  return runDlpUpdate(() => suiteMember("addDlpAllowlistEntry")(value, destinationKind(value)), {
    message: `${value} was added to the DLP allowlist.`,
    title: "DLP allowlist updated",
    detail: `${value} is now approved for trusted DLP transfers.`,
  });
}

export function restoreDlpVersion(version: number) {
  return runDlpUpdate(() => suiteMember("rollbackDlpPolicy")(version), {
    message: `DLP policy restored from version ${version}.`,
    title: "DLP policy restored",
    detail: `Version ${version} was promoted into the active DLP policy history.`,
    tone: "info",
  });
}

export function setDlpIncidentStatus(id: string, status: "acknowledged" | "resolved") {
  const incident = suiteState.dlpIncidents.find((entry) => entry.id === id);
  if (!incident) return;
  const label = dlpStatusLabel(status);
  const note =
    status === "resolved" ? "Resolved from the desktop DLP workspace." : "Acknowledged from the desktop DLP workspace.";
  return runDlpUpdate(() => suiteMember("updateDlpIncidentStatus")(id, status, note), {
    message: `DLP incident moved to ${label}.`,
    title: "DLP incident updated",
    detail: `${incident.title} is now ${label.toLowerCase()}.`,
    tone: status === "resolved" ? "success" : "info",
  });
}

/** One risky upload of restricted source code with personal data to the destination. */
export function simulatedTransfer(destination: string, device: string): Json {
  return {
    id: randomId("dlp-transfer"),
    action: "upload",
    sensitivity: "restricted",
    destination: { type: destinationKind(destination), value: destination, trust: "external" },
    context: {
      managed_device: true,
      encrypted_channel: false,
      approved_destination: false,
      contains_pii: true,
      contains_credentials: false,
      contains_source_code: true,
      actor_risk: 76,
      bytes: 786432,
    },
    metadata: { source: "desktop_suite", selected_device: device },
  };
}

export async function runDlpEvaluation(): Promise<void> {
  const answer = window.prompt(
    "Enter the destination to simulate for DLP evaluation.",
    dlpSampleDestinations.evaluation,
  );
  const destination = (answer ?? "").trim();
  if (!destination) return;
  suiteState.dlpLoading = true;
  renderSuite();
  try {
    const reply = recordOf(
      await suiteMember("evaluateDlp")({
        idempotency_key: randomId("dlp-eval"),
        transfers: [simulatedTransfer(destination, suiteState.selectedScamDevice)],
      }),
    );
    suiteState.dlpLatestEvaluation = reply;
    await refreshDlp(
      reply.idempotent_replay === true
        ? "DLP replayed the stored transfer assessment."
        : "DLP transfer evaluation completed.",
    );
    const first = recordsOf(reply.results)[0] ?? null;
    const decision = first ? textOf(first.decision) : "";
    logActivity(
      "DLP evaluation completed",
      first
        ? `${dlpTermLabel(decision)} verdict at ${numberOf(first.risk_score)} risk for ${destination}.`
        : `DLP evaluated ${destination}.`,
      decision === "allow" ? "success" : "warn",
      "data-loss-prevention",
    );
  } catch {
    suiteState.dlpMessage = "Data Loss Prevention could not finish that check. Check your connection and try again.";
  }
  suiteState.dlpLoading = false;
  renderSuite();
}
