// The setup wizard's choice handed from the installer to the installed program in a file of its
// own, not through the web storage both builds share, where the installer's writes and a running
// program's undo each other. The program takes the file once: at its start, or while it runs as
// soon as it is saved, so a choice never waits to land over what the user changes after it.
import { invokeCommand, listenNativeEvent } from "./command-client";
import { requireElement } from "./elements";
import { hooks } from "./hooks";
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

/** Saves the profile members of the preferences for the installed program to take. */
export async function handOffSetupProfile(): Promise<void> {
  const profile: Record<string, unknown> = {};
  for (const key of profileMembers) profile[key] = desktopPreferences[key];
  await invokeCommand("installer_save_setup_profile", { profile });
}

/** Takes over the profile the installer left, if any, and stores it; whether there was one. */
async function adoptSetupProfile(): Promise<boolean> {
  let profile: unknown;
  try {
    profile = await invokeCommand("take_setup_profile");
  } catch {
    return false;
  }
  if (typeof profile !== "object" || profile === null || Array.isArray(profile)) return false;
  adoptStoredMembers(profile as Record<string, unknown>, profileMembers);
  savePreferences();
  return true;
}

/** The profile's members where the dashboard shows them. */
function showModuleSettings(): void {
  const prefs = desktopPreferences;
  requireElement<HTMLInputElement>("killswitch").checked = prefs.enableKillswitch;
  requireElement<HTMLInputElement>("dns").checked = prefs.enableDns;
  requireElement<HTMLInputElement>("auto-reroute").checked = prefs.autoReroute;
  hooks.setModuleSelection?.(prefs.businessModules);
  hooks.renderFeatureCard?.();
  hooks.renderRegionList?.();
  hooks.renderRoutePath?.();
  hooks.renderRouteIntel?.();
  hooks.renderExpertisePanel?.();
  hooks.renderOpsDeck?.();
}

/**
 * At the program's start, before its first render: takes the profile the installer left, and
 * from then on each one saved while the program runs, at the moment it is saved. The watch comes
 * first, so no profile saved in between waits for the next start.
 */
export async function followSetupProfile(): Promise<void> {
  await listenNativeEvent("setup-profile-saved", () => {
    void adoptSetupProfile().then((taken) => taken && showModuleSettings());
  });
  await invokeCommand("watch_setup_profile").catch(() => {});
  await adoptSetupProfile();
}
