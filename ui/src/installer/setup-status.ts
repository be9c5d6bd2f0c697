// The native setup status and bootstrap behind the wizard, and its entry from the installer
// screens.
import type { InstallerBootstrapResponse, InstallerNativeSetupStatusResponse } from "../contracts/installer";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { showToast } from "../frame/notice";
import { frameState } from "../frame/state";
import { errorText } from "../frame/text";
import { setAuthError, setAuthGateVisible, setAuthStage, setAuthStatus } from "../frame/views";
import { applyStatusToTasks, renderSetupWizard } from "./setup-render";
import { installerSession, wizardState } from "./state";

function renderWhenShown(): void {
  if (frameState.authStage === "installer") renderSetupWizard();
}

/** Never rejects; replies are not serialised, so the last to arrive defines the status. */
export async function refreshNativeSetupStatus(): Promise<void> {
  try {
    const status = await invokeCommand<InstallerNativeSetupStatusResponse>("installer_query_native_setup_status");
    installerSession.nativeSetupStatus = status;
    installerSession.nativeSetupError = null;
    setAuthError(null);
    applyStatusToTasks();
  } catch (error) {
    installerSession.nativeSetupStatus = null;
    installerSession.nativeSetupError = errorText(error, "Unable to query native setup status.");
  }
  renderWhenShown();
}

/** Never rejects. */
export async function bootstrapNativeComponents(): Promise<void> {
  try {
    const reply = await invokeCommand<InstallerBootstrapResponse>("installer_bootstrap_native_components");
    setAuthError(null);
    setAuthStatus(String(reply?.detail ?? ""));
  } catch (error) {
    setAuthError(errorText(error, "Unable to bootstrap native macOS components."));
    setAuthStatus("Native setup bootstrap failed.");
    return;
  }
  await refreshNativeSetupStatus();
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
