// The setup wizard's choice handed from the installer to the installed program's next start. Both
// programs share one web data folder, but a program already running keeps what its storage read
// at its start and writes it back, so the choice also travels in a file of its own that the
// program takes once at its start.
import { invokeCommand } from "./command-client";
import { adoptStoredMembers, desktopPreferences, savePreferences, type DesktopPreferences } from "./preferences";

// The members the module selection sets.
const profileMembers = [
  "businessModules",
  "enableDns",
  "netrampartMode",
  "enableKillswitch",
  "autoReroute",
  "secureCore",
] as const satisfies readonly (keyof DesktopPreferences)[];

/** Saves the profile members of the preferences for the installed program's next start. */
export async function handOffSetupProfile(): Promise<void> {
  const profile: Record<string, unknown> = {};
  for (const key of profileMembers) profile[key] = desktopPreferences[key];
  await invokeCommand("installer_save_setup_profile", { profile });
}

/** At the program's start: takes over the profile the installer left, if any, and stores it. */
export async function adoptSetupProfile(): Promise<void> {
  let profile: unknown;
  try {
    profile = await invokeCommand("take_setup_profile");
  } catch {
    return;
  }
  if (typeof profile !== "object" || profile === null || Array.isArray(profile)) return;
  adoptStoredMembers(profile as Record<string, unknown>, profileMembers);
  savePreferences();
}
