// The native setup status and bootstrap behind the wizard, and its entry from the installer
// screens.
import type { InstallerBootstrapResponse, InstallerNativeSetupStatusResponse } from "../contracts/installer";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { showToast } from "../frame/notice";
import { frameState } from "../frame/state";
import { errorText } from "../frame/text";
import { authErrorVersion, setAuthError, setAuthGateVisible, setAuthStage, setAuthStatus } from "../frame/views";
import { applyStatusToTasks, renderSetupWizard } from "./setup-render";
import { installerSession, wizardState } from "./state";

function renderWhenShown(): void {
  if (frameState.authStage === "installer") renderSetupWizard();
}

/**
 * Clears the error line unless something wrote to it after `since`: a reply clears the stale
 * error of an earlier step, never one the user was shown while it was on its way (Next's check).
 * Returns what a later reply of the same request compares with.
 */
function clearAuthErrorWrittenBefore(since: number): number {
  if (authErrorVersion() !== since) return Number.NaN;
  setAuthError(null);
  return authErrorVersion();
}

/**
 * Never rejects; replies are not serialised, so the last to arrive defines the status.
 * `errorLineSince`: the error line's version when the request that led here was made.
 */
export async function refreshNativeSetupStatus(errorLineSince = authErrorVersion()): Promise<void> {
  try {
    const status = await invokeCommand<InstallerNativeSetupStatusResponse>("installer_query_native_setup_status");
    installerSession.nativeSetupStatus = status;
    installerSession.nativeSetupError = null;
    clearAuthErrorWrittenBefore(errorLineSince);
    applyStatusToTasks();
  } catch (error) {
    installerSession.nativeSetupStatus = null;
    installerSession.nativeSetupError = errorText(error, "Unable to query native setup status.");
  }
  renderWhenShown();
}

/** Never rejects. */
export async function bootstrapNativeComponents(): Promise<void> {
  let errorLineSince = authErrorVersion();
  try {
    const reply = await invokeCommand<InstallerBootstrapResponse>("installer_bootstrap_native_components");
    errorLineSince = clearAuthErrorWrittenBefore(errorLineSince);
    setAuthStatus(String(reply?.detail ?? ""));
  } catch (error) {
    setAuthError(errorText(error, "Unable to bootstrap native macOS components."));
    setAuthStatus("Native setup bootstrap failed.");
    return;
  }
  await refreshNativeSetupStatus(errorLineSince);
}

export async function enterSetupWizard(): Promise<void> {
  try {
    await invokeCommand("installer_enter_setup_window");
  } catch (error) {
    showToast(errorText(error, "Unable to lock the setup window."), "error");
  }
  requireElement("installer-app-shell").hidden = true;
  setAuthGateVisible(true);
  setAuthStage("installer");
  wizardState.initialized = false;
  wizardState.finishing = false;
  installerSession.nativeSetupError = null;
  renderSetupWizard();
  setAuthError(null);
  setAuthStatus(
    "The installer auto-configures what it can and only sends you to macOS for approvals that still require manual review.",
  );
  await refreshNativeSetupStatus();
  if (!installerSession.nativeBootstrapStarted) {
    installerSession.nativeBootstrapStarted = true;
    void bootstrapNativeComponents();
  }
}
