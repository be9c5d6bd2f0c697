// The installer build's screens: check the Mac, choose install or update, stage the payload and
// hand over to the setup wizard; the error screen with its retry; starting the installed app.
import type {
  InstallerApplyResponse,
  InstallerDetectResponse,
  InstallerMode,
  InstallerPrepareResponse,
} from "../contracts/installer";
import { invokeCommand } from "../frame/command-client";
import { hooks, provide } from "../frame/hooks";
import { isInstallerBuild, isUninstallerBuild, loadPreferences } from "../frame/preferences";
import { loadAppConfig } from "../frame/refreshes";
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
import { enterSetupWizard } from "./setup-status";
import { resetNativeSetup, installerSession } from "./state";
import { firstCommandStep, flowPercents, flowStepLabels, type StepFlow } from "./step-lists";

const screens = {
  detection: null as InstallerDetectResponse | null,
  autoStarted: false,
  autoStartTimer: null as ReturnType<typeof setTimeout> | null,
  handOverTimer: null as ReturnType<typeof setTimeout> | null,
};

function remoteOnly(): boolean {
  const detection = screens.detection;
  return Boolean(detection && !detection.bundled_app_available && detection.remote_payload_configured);
}

export function installerVersionSummary(detection: InstallerDetectResponse): string {
  const installed = detection.installed_version
    ? `Installed ${detection.installed_version}`
    : "Installed version unavailable";
  const payload = detection.bundled_version
    ? `Installer payload ${detection.bundled_version}`
    : "Installer payload unavailable";
  return `${installed} • ${payload}`;
}

export async function launchInstalledAppAndQuit(checkForUpdates = false): Promise<void> {
  try {
    await invokeCommand("installer_launch_target_app", { checkForUpdates });
  } catch (error) {
    showInstallerError(errorText(error, "Unable to launch Warderlyn."));
    return;
  }
  await quitInstaller();
}

/** Preparing in the installer build; the direct path anywhere else. */
function startFlow(mode: InstallerMode): Promise<void> {
  return isInstallerBuild ? prepareSetupPayload(mode) : runDirectInstall(mode);
}

export function showInstallerError(text: string): void {
  const retry = installerSession.mode === "update" ? "Retry Update" : "Retry Install";
  showErrorCard(
    "Could not complete installation",
    text,
    "You can retry now or open the desktop app if it is already installed.",
    { label: retry, action: () => startFlow(installerSession.mode) },
    { label: "Open Warderlyn", action: () => launchInstalledAppAndQuit(false) },
  );
}

/** The setup wizard takes over by itself shortly after staging, or at once by the button. */
function offerSetup(body: string, detail: string): void {
  setCardText({ body, meta: detail });
  setInstallerActions(
    { label: "Continue Setup", action: continueSetup },
    { label: "Close Installer", action: quitInstaller },
  );
  if (screens.handOverTimer !== null) clearTimeout(screens.handOverTimer);
  screens.handOverTimer = setTimeout(continueSetup, 420);
}

function continueSetup(): Promise<void> {
  if (screens.handOverTimer !== null) clearTimeout(screens.handOverTimer);
  screens.handOverTimer = null;
  return enterSetupWizard();
}

interface FlowTexts {
  kicker: string;
  title: string;
  body: string;
  working: string;
  fallback: string;
}

type FlowWords = Omit<FlowTexts, "body"> & { remote: string; local: string };

const flowWords: Record<StepFlow, Record<InstallerMode, FlowWords>> = {
  prepare: {
    update: {
      kicker: "Prepare Warderlyn Update",
      title: "Preparing update for setup",
      remote: "Downloading the update package and staging it for setup.",
      local: "Validating the local update payload and staging it for setup.",
      working: "Preparing...",
      fallback: "Update preparation failed.",
    },
    install: {
      kicker: "Prepare Warderlyn",
      title: "Preparing setup package",
      remote: "Downloading the installation package and staging it for setup.",
      local: "Validating the local installer payload and staging it for setup.",
      working: "Preparing...",
      fallback: "Setup preparation failed.",
    },
  },
  direct: {
    update: {
      kicker: "Update Warderlyn",
      title: "Updating Warderlyn",
      remote: "Downloading newest package and applying updates.",
      local: "Checking existing installation and applying newest package.",
      working: "Updating...",
      fallback: "Update failed.",
    },
    install: {
      kicker: "Install Warderlyn",
      title: "Installing Warderlyn",
      remote: "Downloading installation files and setting up the desktop app.",
      local: "Copying the desktop app into Applications.",
      working: "Installing...",
      fallback: "Installation failed.",
    },
  },
};

function flowTexts(flow: StepFlow, mode: InstallerMode): FlowTexts {
  const { remote, local, ...words } = flowWords[flow][mode];
  return { ...words, body: remoteOnly() ? remote : local };
}

/**
 * The working screen of a flow: step 0, a pause, step 1 while the native command runs, step 2
 * once it answered; `done` gets its reply. Returns at once while another operation runs.
 */
async function runFlow<T>(
  flow: StepFlow,
  mode: InstallerMode,
  command: () => Promise<T>,
  done: (reply: T) => void,
): Promise<void> {
  if (isInstallerBusy()) return;
  installerSession.mode = mode;
  setInstallerBusy(true);
  const texts = flowTexts(flow, mode);
  const labels = flowStepLabels(flow, mode, remoteOnly());
  try {
    setCardText({ kicker: texts.kicker, title: texts.title, body: texts.body, meta: "This can take a moment." });
    showInstallerSteps(labels, 0, flowPercents[0]);
    setInstallerActions(
      { label: texts.working, disabled: true },
      { label: "Cancel", action: quitInstaller, disabled: true },
    );
    await delay(220);
    showInstallerSteps(labels, 1, flowPercents[1]);
    const reply = await command().catch((error: unknown) => {
      // Nothing the command answers for is done: the list goes back to the first such step.
      const stopped = firstCommandStep(mode);
      showInstallerSteps(labels, stopped, flowPercents[stopped]);
      throw error;
    });
    showInstallerSteps(labels, 2, flowPercents[2]);
    done(reply);
  } catch (error) {
    showInstallerError(errorText(error, texts.fallback));
  } finally {
    setInstallerBusy(false);
  }
}

export function prepareSetupPayload(mode: InstallerMode): Promise<void> {
  return runFlow(
    "prepare",
    mode,
    async () => {
      installerSession.stagedUpdatePending = false;
      return invokeCommand<InstallerPrepareResponse>("installer_prepare_payload", { request: { mode } });
    },
    (prepared) => {
      installerSession.stagedUpdatePending =
        mode === "update" && String(prepared?.prepared_payload_path ?? "") !== String(prepared?.target_app_path ?? "");
      setCardText({ kicker: "Setup Ready", title: "Continue setup before installation" });
      offerSetup(
        "The Warderlyn app payload is staged. Finish the setup flow and the installer will copy it into Applications at the end.",
        String(prepared?.detail ?? ""),
      );
    },
  );
}

export function runDirectInstall(mode: InstallerMode): Promise<void> {
  const launch = !isInstallerBuild && !isUninstallerBuild;
  return runFlow(
    "direct",
    mode,
    () => invokeCommand<InstallerApplyResponse>("installer_apply_and_launch", { request: { mode, launch } }),
    (applied) => {
      const title = applied?.updated
        ? "Update complete"
        : applied?.installed
          ? "Installation complete"
          : "Warderlyn is ready";
      setCardText({ kicker: "Complete", title });
      const detail = String(applied?.detail ?? "");
      if (isInstallerBuild) {
        offerSetup("Installation package is ready. Continue through setup before opening Warderlyn.", detail);
        return;
      }
      setCardText({ body: "Opening Warderlyn desktop app.", meta: detail });
      setInstallerActions(
        { label: "Open Warderlyn", action: () => launchInstalledAppAndQuit(false) },
        { label: "Close Installer", action: quitInstaller },
      );
      if (applied?.launched) setTimeout(() => void quitInstaller(), 1200);
    },
  );
}

interface DetectionScreen {
  mode: InstallerMode;
  title: string;
  body: string;
  meta: string;
  /** The replacement meta line when the screen starts preparing by itself. */
  startingMeta: string | null;
}

function detectionScreen(detection: InstallerDetectResponse): DetectionScreen {
  const prepare = isInstallerBuild;
  const target = `Target ${detection.target_app_path}`;
  if (detection.installed) {
    const summary = installerVersionSummary(detection);
    return {
      mode: "update",
      title: "Warderlyn is already installed",
      body: prepare
        ? "We found an existing installation. Preparing the update package, then continuing through setup."
        : "We found an existing installation. Checking updates, then opening the desktop app.",
      meta: summary,
      startingMeta: `${summary} • ${prepare ? "Preparing update..." : "Starting update..."}`,
    };
  }
  const title = "Install Warderlyn Desktop";
  if (detection.bundled_app_available) {
    return {
      mode: "install",
      title,
      body: prepare
        ? "Preparing the local installer payload. Warderlyn will be copied into Applications after setup finishes."
        : "Preparing local installer payload and setting up Warderlyn.",
      meta: `Installer version ${detection.installer_version} • ${target}`,
      startingMeta: `Local payload found • ${prepare ? "Preparing setup..." : "Starting install..."}`,
    };
  }
  if (detection.remote_payload_configured) {
    return {
      mode: "install",
      title,
      body: prepare
        ? "Downloading the installer payload now. Warderlyn will be installed into Applications after setup finishes."
        : "Downloading required installation files, then installing and configuring Warderlyn.",
      meta: `Remote payload configured • ${target}`,
      startingMeta: `Remote payload configured • ${prepare ? "Preparing setup..." : "Download starting..."}`,
    };
  }
  return {
    mode: "install",
    title,
    body: "Installer payload missing. Configure WARDERLYN_INSTALLER_PAYLOAD_URL or include Warderlyn.app beside this installer.",
    meta: "No local or remote payload source available.",
    startingMeta: null,
  };
}

export function renderInstallerDetection(detection: InstallerDetectResponse): void {
  screens.detection = detection;
  hideInstallerSteps();
  const screen = detectionScreen(detection);
  installerSession.mode = screen.mode;
  setCardText({ kicker: "Install Warderlyn", title: screen.title, body: screen.body, meta: screen.meta });

  if (screen.startingMeta === null) {
    setInstallerActions({ label: "Retry Detection", action: detectInstallation }, { label: "", hidden: true });
    return;
  }
  const start = () => {
    // A start by the button makes the pending automatic one pointless.
    if (screens.autoStartTimer !== null) clearTimeout(screens.autoStartTimer);
    screens.autoStartTimer = null;
    return startFlow(screen.mode);
  };
  const update = screen.mode === "update";
  const label = isInstallerBuild
    ? update
      ? "Prepare Update"
      : "Prepare Setup"
    : update
      ? "Run Update"
      : "Install Now";
  setInstallerActions(
    { label, action: start },
    update ? { label: "Open Warderlyn", action: () => launchInstalledAppAndQuit(false) } : { label: "", hidden: true },
  );
  if (!screens.autoStarted) {
    screens.autoStarted = true;
    setCardText({ meta: screen.startingMeta });
    screens.autoStartTimer = setTimeout(() => void start(), 260);
  }
}

export async function detectInstallation(): Promise<void> {
  setInstallerBusy(true);
  screens.autoStarted = false;
  resetNativeSetup();
  try {
    setCardText({
      kicker: "Install Warderlyn",
      title: "Checking your Mac",
      body: "Detecting installation status and package source.",
      meta: "Please wait...",
    });
    hideInstallerSteps();
    setInstallerActions({ label: "Working...", disabled: true }, { label: "Cancel", action: quitInstaller });
    renderInstallerDetection(await invokeCommand<InstallerDetectResponse>("installer_detect_status"));
  } catch (error) {
    showInstallerError(errorText(error, "Installer detection failed."));
  } finally {
    setInstallerBusy(false);
  }
}

export async function bootInstaller(): Promise<void> {
  dropPrebootClass();
  enterInstallerBodyMode();
  loadPreferences();
  await loadAppConfig();
  hooks.wireSetupWizard?.();
  wireInstallerActions();
  await detectInstallation();
}

provide({ bootInstaller });
