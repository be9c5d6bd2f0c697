// Page memory of the installer: what the screens found and staged, and where the setup wizard
// stands. Nothing here is stored.
import type { InstallerMode, InstallerNativeSetupStatusResponse } from "../contracts/installer";

export type TaskStatus = "pending" | "done" | "skipped";

/** Shared by the installer screens and the setup wizard. */
export const installerSession = {
  mode: "install" as InstallerMode,
  nativeBootstrapStarted: false,
  nativeSetupStatus: null as InstallerNativeSetupStatusResponse | null,
  nativeSetupError: null as string | null,
  /**
   * Preparing in update mode staged a bundle other than the installed one. The status always
   * reports the installed application as the setup bundle, so without this Finish would apply
   * nothing and report an update that never happened.
   */
  stagedUpdatePending: false,
  /**
   * The module choice last handed to the program (its ids joined). A choice reaches the program
   * once: handed over again by a later Finish, it would undo what the user changed there since.
   */
  handedOffChoice: null as string | null,
};

export const wizardState = {
  stepIndex: 0,
  taskStatus: {} as Record<string, TaskStatus>,
  moduleSelection: {} as Record<string, boolean>,
  initialized: false,
  /** Finish runs: Back, Skip Step and Next stay disabled whatever renders meanwhile. */
  finishing: false,
};

/** A new detection forgets the last setup session's native answers. */
export function resetNativeSetup(): void {
  installerSession.nativeBootstrapStarted = false;
  installerSession.nativeSetupStatus = null;
  installerSession.nativeSetupError = null;
}
