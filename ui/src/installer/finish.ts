// Finish Setup: install the staged bundle, bootstrap, start the installed app, verify, and either
// send the user back to what is still open or apply the module choice, start the app and quit.
import type { InstallerApplyResponse } from "../contracts/installer";
import { invokeCommand } from "../frame/command-client";
import { showToast } from "../frame/notice";
import { handOffSetupProfile } from "../frame/setup-profile";
import { isInstallerBuild } from "../frame/preferences";
import { delay, errorText } from "../frame/text";
import { setAuthError, setAuthGateVisible, setAuthStatus } from "../frame/views";
import { applyModuleSelection } from "./module-selection";
import { launchInstalledAppAndQuit } from "./screens";
import { environmentReady, firstIncompleteSection, installStepPending, isInstalled } from "./setup-rules";
import { applyFooterButtons, renderSetupWizard, wizardPage } from "./setup-render";
import { selectedModuleIds } from "./setup-view";
import { bootstrapNativeComponents, refreshNativeSetupStatus } from "./setup-status";
import { installerSession, wizardState } from "./state";

const completeNotice = "Desktop setup complete. Finish the tailored onboarding inside the app.";

async function verifyInstallation(): Promise<void> {
  for (let round = 0; round < 4; round++) {
    await refreshNativeSetupStatus();
    const status = installerSession.nativeSetupStatus;
    if (!isInstalled(status) || environmentReady(status)) return;
    if (round < 3) await delay(700);
  }
}

async function applyAndHandOffModuleSelection(): Promise<void> {
  const choice = selectedModuleIds(wizardState.moduleSelection).join(" ");
  if (choice === installerSession.handedOffChoice) return;
  applyModuleSelection();
  try {
    await handOffSetupProfile();
    installerSession.handedOffChoice = choice;
  } catch {
    showToast("The module choice could not be saved for Warderlyn's next start.", "error");
  }
}

async function finishInstallerSetup(): Promise<void> {
  const update = installerSession.mode === "update";
  wizardState.finishing = true;
  applyFooterButtons();
  setAuthError(null);
  try {
    if (installStepPending(wizardPage())) {
      setAuthStatus(
        update ? "Applying the staged update to Applications..." : "Installing Warderlyn into Applications...",
      );
      await invokeCommand<InstallerApplyResponse>("installer_apply_and_launch", {
        request: { mode: installerSession.mode, launch: false },
      });
      installerSession.stagedUpdatePending = false;
    }
    installerSession.nativeBootstrapStarted = true;
    await bootstrapNativeComponents();

    if (isInstalled(installerSession.nativeSetupStatus) || installStepPending(wizardPage())) {
      // Handed over before the start: an app not yet running takes it as it starts, one already
      // running as soon as it is saved.
      await applyAndHandOffModuleSelection();
      try {
        await invokeCommand("installer_launch_target_app", { checkForUpdates: update });
      } catch (error) {
        showToast(
          errorText(error, "Warderlyn was installed, but the app could not be started automatically."),
          "error",
        );
      }
    }

    setAuthStatus("Verifying the installed app and remaining macOS approvals...");
    await verifyInstallation();

    const open = firstIncompleteSection(wizardPage());
    if (open >= 0) {
      wizardState.stepIndex = open;
      wizardState.finishing = false;
      renderSetupWizard();
      const next = String(installerSession.nativeSetupStatus?.next_required_action ?? "").trim();
      setAuthStatus(next || "Warderlyn is installed. Review the remaining macOS approvals, then finish setup.");
      return;
    }

    setAuthStatus("Applying desktop profile...");
    await applyAndHandOffModuleSelection();
    showToast(completeNotice, "info");
    setAuthStatus("Setup complete. Opening Warderlyn...");
    await launchInstalledAppAndQuit(update);
  } catch (error) {
    setAuthError(errorText(error, "Unable to finish setup."));
    setAuthStatus("Final installation failed.");
    wizardState.finishing = false;
    applyFooterButtons();
  }
}

export async function finishSetup(): Promise<void> {
  if (isInstallerBuild) {
    await finishInstallerSetup();
    return;
  }
  setAuthStatus("Applying setup profile...");
  applyModuleSelection();
  showToast(completeNotice, "info");
  setAuthStatus("Setup complete.");
  setAuthGateVisible(false);
  wizardState.initialized = false;
}
