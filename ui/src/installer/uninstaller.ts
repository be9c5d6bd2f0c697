// The uninstaller screens on the same card: find the installation, remove it, close.
import type { InstallerDetectResponse, InstallerUninstallResponse } from "../contracts/installer";
import { invokeCommand } from "../frame/command-client";
import { provide } from "../frame/hooks";
import { delay, errorText } from "../frame/text";
import { dropPrebootClass } from "../frame/views";
import {
  enterInstallerBodyMode,
  hideInstallerSteps,
  isInstallerBusy,
  setCardText,
  setInstallerActions,
  setInstallerBusy,
  showErrorCard,
  showInstallerSteps,
  wireInstallerActions,
} from "./card";
import { quitInstaller } from "./quit";
import { uninstallLabels, uninstallPercents } from "./step-lists";

function showUninstallError(text: string): void {
  showErrorCard(
    "Could not complete uninstall",
    text,
    "You can retry now or close the uninstaller.",
    { label: "Retry Uninstall", action: runUninstall },
    { label: "Close Uninstaller", action: quitInstaller },
  );
}

export async function runUninstall(): Promise<void> {
  if (isInstallerBusy()) return;
  setInstallerBusy(true);
  try {
    setCardText({
      kicker: "Uninstall Warderlyn",
      title: "Removing Warderlyn",
      body: "Removing the application from Applications.",
      meta: "This can take a moment.",
    });
    showInstallerSteps(uninstallLabels, 0, uninstallPercents[0]);
    setInstallerActions({ label: "Uninstalling...", disabled: true }, { label: "Please wait", disabled: true });
    await delay(220);
    showInstallerSteps(uninstallLabels, 1, uninstallPercents[1]);
    const reply = await invokeCommand<InstallerUninstallResponse>("installer_uninstall_app");
    showInstallerSteps(uninstallLabels, 2, uninstallPercents[2]);
    const removed = reply?.removed === true;
    setCardText({
      kicker: removed ? "Removed" : "Nothing to remove",
      title: removed ? "Warderlyn uninstalled" : "Warderlyn is not installed",
      body: removed ? "Warderlyn was removed from this Mac." : "No installed app was found in Applications.",
      meta: String(reply?.detail ?? ""),
    });
    setInstallerActions(
      { label: "Close Uninstaller", action: quitInstaller },
      { label: "Cancel", action: quitInstaller },
    );
    if (removed) setTimeout(() => void quitInstaller(), 900);
  } catch (error) {
    showUninstallError(errorText(error, "Uninstall failed."));
  } finally {
    setInstallerBusy(false);
  }
}

export async function bootUninstaller(): Promise<void> {
  dropPrebootClass();
  enterInstallerBodyMode();
  wireInstallerActions();
  setCardText({
    kicker: "Uninstall Warderlyn",
    title: "Checking installation",
    body: "Detecting installed app path.",
    meta: "Please wait...",
  });
  hideInstallerSteps();
  setInstallerActions(
    { label: "Working...", disabled: true },
    { label: "Cancel", action: quitInstaller, disabled: true },
  );
  setInstallerBusy(true);
  try {
    const detection = await invokeCommand<InstallerDetectResponse>("installer_detect_status");
    const meta = `Target ${detection.target_app_path}`;
    if (detection.installed) {
      setCardText({
        title: "Remove Warderlyn from this Mac",
        body: "This will remove /Applications/Warderlyn.app. You may be prompted for administrator credentials.",
        meta,
      });
      setInstallerActions({ label: "Uninstall Now", action: runUninstall }, { label: "Cancel", action: quitInstaller });
    } else {
      setCardText({
        title: "Warderlyn is not installed",
        body: "No Warderlyn installation was found in /Applications.",
        meta,
      });
      setInstallerActions({ label: "Close", action: quitInstaller }, { label: "", hidden: true });
    }
    hideInstallerSteps();
  } catch (error) {
    showUninstallError(errorText(error, "Unable to initialize uninstaller."));
  } finally {
    setInstallerBusy(false);
  }
}

provide({ bootUninstaller });
