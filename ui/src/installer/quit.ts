// Ending the installer: the native quit ends the process and never answers; only when it fails
// is the window closed instead, and a failure of that is ignored too.
import { closeAppWindow, invokeCommand } from "../frame/command-client";

export async function quitInstaller(): Promise<void> {
  try {
    await invokeCommand("installer_quit_app");
  } catch {
    await closeAppWindow().catch(() => {});
  }
}
