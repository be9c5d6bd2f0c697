// The installer card: detection screens and their automatic start, preparing with its steps and
// timers, the error screen and its retry, launching and quitting, the uninstaller and the direct
// path of a page outside the installer build.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  buttonsDisabled,
  card,
  clickButton,
  detection,
  loadInstaller,
  pass,
  progress,
  steps,
  targetPath,
  withBuildMode,
} from "./installer-harness";

const build = vi.hoisted(() => ({ mode: "installer" as "installer" | "uninstaller" | "desktop" }));
vi.mock("../../../ui/src/frame/preferences", async (importOriginal) =>
  withBuildMode(await importOriginal<Record<string, unknown>>(), build),
);

beforeEach(() => {
  build.mode = "installer";
});

afterEach(() => vi.useRealTimers());

const never = () => new Promise(() => {});
const errorTone = () => document.querySelector(".installer-app-card")!.classList.contains("installer-app-card--error");

async function boot(replies: Record<string, unknown> = {}) {
  const installer = await loadInstaller(replies);
  void installer.screens.bootInstaller();
  await pass();
  return installer;
}

describe("detection", () => {
  test("checks the Mac with both buttons held, then fills the body mode's card", async () => {
    const installer = await loadInstaller({ installer_detect_status: never });
    void installer.screens.bootInstaller();
    await pass();
    expect(card()).toEqual({
      shown: true,
      kicker: "Install Warderlyn",
      title: "Checking your Mac",
      body: "Detecting installation status and package source.",
      meta: "Please wait...",
      primary: "Working...",
      secondary: "Cancel",
    });
    expect(buttonsDisabled()).toEqual([true, true]);
    expect(document.body.classList.contains("installer-body")).toBe(true);
    expect([document.getElementById("legacy-layout")!.hidden, document.getElementById("auth-gate")!.hidden]).toEqual([
      true,
      true,
    ]);
  });

  const installed = { ...detection, installed: true, installed_version: "1.0.0" };
  const remote = { ...detection, bundled_app_available: false, bundled_version: null, remote_payload_configured: true };
  const none = { ...remote, remote_payload_configured: false };

  test.each([
    [
      "an installed app",
      installed,
      {
        title: "Warderlyn is already installed",
        body: "We found an existing installation. Preparing the update package, then continuing through setup.",
        meta: "Installed 1.0.0 • Installer payload 2.0.0 • Preparing update...",
        primary: "Prepare Update",
        secondary: "Open Warderlyn",
      },
      "update",
    ],
    [
      "a local payload",
      detection,
      {
        title: "Install Warderlyn Desktop",
        body: "Preparing the local installer payload. Warderlyn will be copied into Applications after setup finishes.",
        meta: "Local payload found • Preparing setup...",
        primary: "Prepare Setup",
        secondary: null,
      },
      "install",
    ],
    [
      "only a remote payload",
      remote,
      {
        title: "Install Warderlyn Desktop",
        body: "Downloading the installer payload now. Warderlyn will be installed into Applications after setup finishes.",
        meta: "Remote payload configured • Preparing setup...",
        primary: "Prepare Setup",
        secondary: null,
      },
      "install",
    ],
    [
      "no source",
      none,
      {
        title: "Install Warderlyn Desktop",
        body: "Installer payload missing. Configure WARDERLYN_INSTALLER_PAYLOAD_URL or include Warderlyn.app beside this installer.",
        meta: "No local or remote payload source available.",
        primary: "Retry Detection",
        secondary: null,
      },
      null,
    ],
  ])("%s: its screen, and preparing starts by itself once, 260 ms later", async (_, found, shown, mode) => {
    const installer = await boot({ installer_detect_status: found, installer_prepare_payload: never });
    expect(card()).toEqual({ shown: true, kicker: "Install Warderlyn", ...shown });
    await pass(259);
    expect(card().title).toBe(shown.title);
    await pass(1);
    expect(card().kicker).toBe(
      mode === "update" ? "Prepare Warderlyn Update" : mode ? "Prepare Warderlyn" : "Install Warderlyn",
    );
    await pass(5000);
    const prepared = installer.calls("installer_prepare_payload");
    expect(prepared.map((call) => call.args)).toEqual(mode ? [{ request: { mode } }] : []);
  });

  test("the meta lines name what is found before the automatic start replaces them", async () => {
    const installer = await boot({ installer_prepare_payload: never });
    const { installerVersionSummary } = installer.screens;
    expect(installerVersionSummary({ ...detection, installed_version: null, bundled_version: null })).toBe(
      "Installed version unavailable • Installer payload unavailable",
    );
    installer.screens.renderInstallerDetection(detection);
    expect(card().meta).toBe(`Installer version 2.0.0 • Target ${targetPath}`);
  });

  test("Retry Detection detects again, and a source found then starts by itself", async () => {
    let found: unknown = { ...detection, bundled_app_available: false, remote_payload_configured: false };
    const installer = await boot({ installer_detect_status: () => found, installer_prepare_payload: never });
    found = detection;
    clickButton("#installer-app-primary-btn");
    await pass(260 + 220);
    expect(installer.calls("installer_detect_status")).toHaveLength(2);
    expect(installer.calls("installer_prepare_payload")).toHaveLength(1);
  });

  test("a failed detection shows the error screen, whose retry prepares in install mode", async () => {
    const installer = await boot({ installer_detect_status: new Error(""), installer_prepare_payload: never });
    expect(card()).toMatchObject({
      kicker: "Installer Error",
      title: "Could not complete installation",
      body: "Installer detection failed.",
      primary: "Retry Install",
      secondary: "Open Warderlyn",
    });
    expect([errorTone(), steps()]).toEqual([true, null]);
    clickButton("#installer-app-primary-btn");
    await pass(220);
    expect(installer.calls("installer_prepare_payload").map((call) => call.args)).toEqual([
      { request: { mode: "install" } },
    ]);
  });
});

describe("preparing", () => {
  test("walks the steps, stages, offers setup and hands over to the wizard 420 ms later", async () => {
    const installer = await boot({
      installer_detect_status: { ...detection, installed: true, installed_version: "1.0.0" },
    });
    await pass(260);
    expect(card()).toMatchObject({
      kicker: "Prepare Warderlyn Update",
      title: "Preparing update for setup",
      body: "Validating the local update payload and staging it for setup.",
      meta: "This can take a moment.",
      primary: "Preparing...",
      secondary: "Cancel",
    });
    expect([steps(), progress(), buttonsDisabled()]).toEqual([
      ["active:Detect existing app", "pending:Stage update payload", "pending:Open setup"],
      "12%",
      [true, true],
    ]);
    await pass(220);
    expect(card()).toMatchObject({
      kicker: "Setup Ready",
      title: "Continue setup before installation",
      body: "The Warderlyn app payload is staged. Finish the setup flow and the installer will copy it into Applications at the end.",
      meta: "Prepared installer payload from local payload.",
      primary: "Continue Setup",
      secondary: "Close Installer",
    });
    expect([steps()?.every((step) => !step.startsWith("pending")), progress(), buttonsDisabled()]).toEqual([
      true,
      "100%",
      [false, false],
    ]);
    expect(installer.calls("installer_enter_setup_window")).toHaveLength(0);
    await pass(420);
    expect(installer.calls("installer_enter_setup_window")).toHaveLength(1);
    expect(card().shown).toBe(false);
  });

  test("Continue Setup enters the wizard at once, and the timer does not enter it again", async () => {
    const installer = await boot();
    await pass(260 + 220);
    clickButton("#installer-app-primary-btn");
    await pass(2000);
    expect(installer.calls("installer_enter_setup_window")).toHaveLength(1);
    expect(installer.calls("installer_bootstrap_native_components")).toHaveLength(1);
  });

  test("Prepare Setup pressed before the automatic start replaces it", async () => {
    const installer = await boot();
    clickButton("#installer-app-primary-btn");
    await pass(2000);
    expect(installer.calls("installer_prepare_payload")).toHaveLength(1);
  });

  test("a second start while preparing runs returns at once", async () => {
    const installer = await boot({ installer_prepare_payload: never });
    await pass(260 + 220);
    await installer.screens.prepareSetupPayload("install");
    clickButton("#installer-app-primary-btn");
    await pass();
    expect(installer.calls("installer_prepare_payload")).toHaveLength(1);
  });

  test.each([
    ["update", "The staged bundle differs", "/tmp/staged/Warderlyn.app", true],
    ["update", "Nothing new was staged", targetPath, false],
    ["install", "An installation", "/tmp/staged/Warderlyn.app", false],
  ] as const)("%s mode: %s, so Finish has an update to apply: %s", async (mode, _, staged, pending) => {
    const installer = await boot({
      installer_detect_status: mode === "update" ? { ...detection, installed: true } : detection,
      installer_prepare_payload: {
        mode,
        prepared: true,
        prepared_payload_path: staged,
        target_app_path: targetPath,
        detail: "",
      },
    });
    await pass(260 + 220);
    expect(installer.state.installerSession.stagedUpdatePending).toBe(pending);
  });

  // Before the command answers nothing it does is confirmed: an installed app's detection is, the
  // download, validation or staging it does itself is not.
  test.each([
    [
      "install",
      "a local payload",
      detection,
      "disk full",
      "disk full",
      "Retry Install",
      ["failed:Validate installer payload", "pending:Stage setup payload", "pending:Open setup"],
      "12%",
    ],
    [
      "install",
      "a remote payload",
      { ...detection, bundled_app_available: false, remote_payload_configured: true },
      "",
      "Setup preparation failed.",
      "Retry Install",
      ["failed:Download installer files", "pending:Stage setup payload", "pending:Open setup"],
      "12%",
    ],
    [
      "update",
      "an installed app",
      { ...detection, installed: true },
      "",
      "Update preparation failed.",
      "Retry Update",
      ["done:Detect existing app", "failed:Stage update payload", "pending:Open setup"],
      "56%",
    ],
  ] as const)(
    "a failed %s prepare of %s marks the step it stopped at failed, in the error tone, and retries in its mode",
    async (mode, _source, detected, error, body, retry, failedSteps, percent) => {
      const installer = await boot({
        installer_detect_status: detected,
        installer_prepare_payload: new Error(error),
      });
      await pass(260 + 220);
      expect(card()).toEqual({
        shown: true,
        kicker: "Installer Error",
        title: "Could not complete installation",
        body,
        meta: "You can retry now or open the desktop app if it is already installed.",
        primary: retry,
        secondary: "Open Warderlyn",
      });
      expect([steps(), progress(), errorTone(), buttonsDisabled()]).toEqual([
        failedSteps,
        percent,
        true,
        [false, false],
      ]);
      // The retry's working screen is no error screen.
      installer.bridge.replies.installer_prepare_payload = never;
      clickButton("#installer-app-primary-btn");
      await pass(220);
      expect([card().kicker, errorTone(), steps()?.some((step) => step.startsWith("failed"))]).toEqual([
        mode === "update" ? "Prepare Warderlyn Update" : "Prepare Warderlyn",
        false,
        false,
      ]);
      expect(installer.calls("installer_detect_status")).toHaveLength(1);
      expect(installer.calls("installer_prepare_payload").map((call) => call.args)).toEqual([
        { request: { mode } },
        { request: { mode } },
      ]);
    },
  );
});

describe("launching and quitting", () => {
  test("Open Warderlyn starts the installed app and quits", async () => {
    const installer = await boot({
      installer_detect_status: { ...detection, installed: true },
      installer_prepare_payload: never,
      installer_quit_app: never,
    });
    clickButton("#installer-app-secondary-btn");
    await pass();
    expect(installer.bridge.names().slice(-2)).toEqual(["installer_launch_target_app", "installer_quit_app"]);
    expect(installer.calls("installer_launch_target_app")[0]?.args).toEqual({ checkForUpdates: false });
  });

  test("a failed launch shows the error screen; a failed quit closes the window instead", async () => {
    const installer = await boot({ installer_prepare_payload: never, installer_launch_target_app: new Error("") });
    const closeWindow = vi.spyOn(window.__WARDERLYN__!, "closeWindow");
    await installer.screens.launchInstalledAppAndQuit();
    expect(card()).toMatchObject({ title: "Could not complete installation", body: "Unable to launch Warderlyn." });
    expect(installer.calls("installer_quit_app")).toHaveLength(0);

    const { quitInstaller } = await import("../../../ui/src/installer/quit");
    await quitInstaller();
    expect(closeWindow).toHaveBeenCalledOnce();
  });
});

describe("uninstaller", () => {
  async function bootUninstaller(replies: Record<string, unknown>) {
    build.mode = "uninstaller";
    const installer = await loadInstaller({ installer_quit_app: never, ...replies });
    await installer.uninstaller.bootUninstaller();
    return installer;
  }

  test("with nothing installed only Close is offered", async () => {
    await bootUninstaller({});
    expect(card()).toEqual({
      shown: true,
      kicker: "Uninstall Warderlyn",
      title: "Warderlyn is not installed",
      body: "No Warderlyn installation was found in /Applications.",
      meta: `Target ${targetPath}`,
      primary: "Close",
      secondary: null,
    });
  });

  test("removes the installation and quits 900 ms after it is gone", async () => {
    const installer = await bootUninstaller({ installer_detect_status: { ...detection, installed: true } });
    expect(card()).toMatchObject({
      title: "Remove Warderlyn from this Mac",
      primary: "Uninstall Now",
      secondary: "Cancel",
    });
    clickButton("#installer-app-primary-btn");
    await pass();
    expect([card().primary, card().secondary, buttonsDisabled(), progress()]).toEqual([
      "Uninstalling...",
      "Please wait",
      [true, true],
      "18%",
    ]);
    await pass(220);
    expect(card()).toMatchObject({ kicker: "Removed", title: "Warderlyn uninstalled", meta: "Removed." });
    await pass(899);
    expect(installer.calls("installer_quit_app")).toHaveLength(0);
    await pass(1);
    expect(installer.calls("installer_quit_app")).toHaveLength(1);
  });

  test("a failed removal offers Retry Uninstall and Close Uninstaller", async () => {
    const installer = await bootUninstaller({
      installer_detect_status: { ...detection, installed: true },
      installer_uninstall_app: new Error("failed to remove /Applications/Warderlyn.app"),
    });
    void installer.uninstaller.runUninstall();
    await pass(220);
    expect(card()).toEqual({
      shown: true,
      kicker: "Installer Error",
      title: "Could not complete uninstall",
      body: "failed to remove /Applications/Warderlyn.app",
      meta: "You can retry now or close the uninstaller.",
      primary: "Retry Uninstall",
      secondary: "Close Uninstaller",
    });
  });
});

describe("outside the installer build", () => {
  test("the screens install directly, start the app and quit 1,200 ms later", async () => {
    build.mode = "desktop";
    const installer = await boot({
      installer_quit_app: never,
      installer_apply_and_launch: {
        mode: "install",
        action: "installed",
        installed: true,
        updated: false,
        launched: true,
        target_app_path: targetPath,
        detail: "Installed.",
      },
    });
    expect(card()).toMatchObject({
      body: "Preparing local installer payload and setting up Warderlyn.",
      meta: "Local payload found • Starting install...",
      primary: "Install Now",
    });
    await pass(260);
    expect(card()).toMatchObject({
      kicker: "Install Warderlyn",
      title: "Installing Warderlyn",
      primary: "Installing...",
    });
    expect(steps()).toEqual([
      "active:Validate installer payload",
      "pending:Install desktop app",
      "pending:Prepare setup",
    ]);
    await pass(220);
    expect(installer.calls("installer_apply_and_launch")[0]?.args).toEqual({
      request: { mode: "install", launch: true },
    });
    expect(card()).toMatchObject({
      kicker: "Complete",
      title: "Installation complete",
      body: "Opening Warderlyn desktop app.",
    });
    await pass(1200);
    expect(installer.calls("installer_quit_app")).toHaveLength(1);
    expect(installer.calls("installer_prepare_payload")).toHaveLength(0);
  });
});
