// The private browser in the suite's keys: its loads, the session life cycle and the policy
// settings the modal changes, each logged once the agent accepted it.
import type { PrivateBrowserState } from "../../contracts/suite/private-browser";
import { recordOf, recordsOf, textOf } from "../../frame/json-fields";
import { renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import {
  activePrivateBrowserSession,
  currentPrivateBrowserInstallation,
  nextPrivateBrowserMode,
  privateBrowserModeLabel,
  privateBrowserPolicyOf,
} from "./labels";

const installedStatuses = new Set(["ready", "installed"]);

function privateBrowserStatusLine(): string {
  const session = activePrivateBrowserSession(suiteState);
  if (session) return `Session active in ${privateBrowserModeLabel(session.policy_mode)} mode.`;
  const installation = currentPrivateBrowserInstallation(suiteState);
  if (installation) return `Private Browser prepared for ${textOf(installation.browser_family) || "this Mac"}.`;
  return "Private Browser is available for managed risky browsing on this Mac.";
}

export function applyPrivateBrowserState(loaded: PrivateBrowserState, message?: string): void {
  suiteState.privateBrowserDeviceId = textOf(loaded.deviceId);
  suiteState.privateBrowserBrowserFamily = textOf(loaded.browserFamily);
  suiteState.privateBrowserControlPlane = loaded.controlPlane ?? null;
  suiteState.privateBrowserPolicy = loaded.policy ?? null;
  suiteState.privateBrowserInstallations = recordsOf(loaded.installations);
  suiteState.privateBrowserSessions = recordsOf(loaded.sessions);
  suiteState.privateBrowserEvents = recordsOf(loaded.events);
  suiteState.privateBrowserInstalled = suiteState.privateBrowserInstallations.some((entry) =>
    installedStatuses.has(textOf(entry.status)),
  );
  suiteState.privateBrowserMessage = message || privateBrowserStatusLine();
}

const couldNotSave = "Private Browser could not save that update. Check your connection and try again.";

const privateBrowserModule: ProtectionModule<PrivateBrowserState> = {
  busyKey: "privateBrowserInstalling",
  messageKey: "privateBrowserMessage",
  page: "privacy",
  unavailable: unavailableMessage("Private Browser"),
  // A failed load keeps the state and the line it had.
  failedLoadLine: "placeholder",
  couldNotSave,
  apply: applyPrivateBrowserState,
};

export const refreshPrivateBrowser = (message?: string) =>
  refreshModule(privateBrowserModule, () => suiteMember("loadPrivateBrowserState")(), message);

export async function openPrivateBrowserModal(): Promise<void> {
  suiteState.privateBrowserModalOpen = true;
  renderSuite();
  await refreshPrivateBrowser();
}

const runPrivateBrowserAction = (
  operation: () => Promise<PrivateBrowserState>,
  outcome: ChangeOutcome,
  failure = couldNotSave,
) => changeModule({ ...privateBrowserModule, couldNotSave: failure }, operation, outcome);

export const preparePrivateBrowser = () =>
  runPrivateBrowserAction(
    () => suiteMember("preparePrivateBrowser")(),
    {
      message: "Private Browser prepared for this Mac.",
      title: "Private Browser prepared",
      detail: "Desktop protected browsing is ready for managed sessions.",
    },
    "Private Browser could not be prepared. Check your connection and try again.",
  );

export const startPrivateBrowserSession = () =>
  runPrivateBrowserAction(
    () => suiteMember("startPrivateBrowserSession")(),
    {
      message: "Private Browser session started.",
      title: "Private Browser session started",
      detail: "Managed browsing is active on this Mac.",
    },
    "Private Browser could not start that session. Check your connection and try again.",
  );

export async function endPrivateBrowserSession(): Promise<void> {
  const session = activePrivateBrowserSession(suiteState);
  if (!session) {
    suiteState.privateBrowserMessage = "No active Private Browser session is running on this Mac.";
    renderSuite();
    return;
  }
  const id = textOf(session.id);
  await runPrivateBrowserAction(
    () => suiteMember("endPrivateBrowserSession")(id),
    {
      message: "Private Browser session ended.",
      title: "Private Browser session ended",
      detail: "Managed browsing was closed on this Mac.",
      tone: "info",
    },
    "Private Browser could not end that session. Check your connection and try again.",
  );
}

/** A setting of the shown policy's `session` record; anything but true reads as off. */
const sessionSettingOn = (member: string) => recordOf(privateBrowserPolicyOf(suiteState)?.session)[member] === true;

/**
 * Whether the shown policy has the browser enabled. A policy that does not say counts as enabled,
 * as the button reads "Pause" for it, so pressing that button pauses.
 */
export const privateBrowserEnabled = () => privateBrowserPolicyOf(suiteState)?.enabled !== false;

export function togglePrivateBrowserEnabled() {
  const on = privateBrowserEnabled();
  return runPrivateBrowserAction(
    () => suiteMember("setPrivateBrowserEnabled")(!on),
    on
      ? {
          message: "Private Browser protection paused.",
          title: "Private Browser paused",
          detail: "Managed browsing protection is paused for this Mac.",
          tone: "info",
        }
      : {
          message: "Private Browser protection enabled.",
          title: "Private Browser enabled",
          detail: "Managed browsing protection is enabled for this Mac.",
        },
  );
}

export function cyclePrivateBrowserMode() {
  const next = privateBrowserModeLabel(nextPrivateBrowserMode(privateBrowserPolicyOf(suiteState)?.mode));
  return runPrivateBrowserAction(() => suiteMember("cyclePrivateBrowserMode")(), {
    message: `Private Browser mode set to ${next}.`,
    title: "Private Browser mode updated",
    detail: `Managed browsing now defaults to ${next} mode on this Mac.`,
  });
}

export function togglePrivateBrowserPrivateMode() {
  const on = sessionSettingOn("private_mode_required");
  return runPrivateBrowserAction(() => suiteMember("togglePrivateBrowserPrivateMode")(), {
    message: on ? "Private mode requirement disabled." : "Private mode requirement enabled.",
    title: "Private Browser private mode updated",
    detail: on
      ? "Managed browsing no longer requires private windows by default."
      : "Managed browsing now requires private windows by default.",
    tone: on ? "info" : "success",
  });
}

export function togglePrivateBrowserClearOnExit() {
  const on = sessionSettingOn("clear_data_on_exit");
  return runPrivateBrowserAction(() => suiteMember("togglePrivateBrowserClearOnExit")(), {
    message: on ? "Clear-on-exit disabled." : "Clear-on-exit enabled.",
    title: "Private Browser data retention updated",
    detail: on
      ? "Private Browser no longer clears local data automatically on exit."
      : "Private Browser now clears local data automatically on exit.",
    tone: on ? "info" : "success",
  });
}
