// The wizard's module choice written into the preferences: stored by the program itself, or handed
// to it by the installer in the setup profile.
import { requireElement } from "../frame/elements";
import { hooks } from "../frame/hooks";
import { desktopPreferences as prefs, isInstallerBuild, savePreferences } from "../frame/preferences";
import { selectedModuleIds } from "./setup-view";
import { wizardState } from "./state";

export function applyModuleSelection(): void {
  const selected = selectedModuleIds(wizardState.moduleSelection);
  const has = (...ids: string[]) => ids.some((id) => selected.includes(id));
  prefs.businessModules = selected;
  prefs.enableDns = has("threat_rampart");
  requireElement<HTMLInputElement>("dns").checked = prefs.enableDns;
  prefs.netrampartMode = prefs.enableDns
    ? !prefs.netrampartMode || prefs.netrampartMode === "off"
      ? "malware"
      : prefs.netrampartMode
    : "off";
  prefs.enableKillswitch = has("vpn_core", "resilience_ai", "privacy_guard");
  requireElement<HTMLInputElement>("killswitch").checked = prefs.enableKillswitch;
  prefs.autoReroute = has("performance_optimizer", "resilience_ai");
  requireElement<HTMLInputElement>("auto-reroute").checked = prefs.autoReroute;
  if (has("privacy_guard")) prefs.secureCore = true;
  // Not by the installer into the web storage both builds share: once it has written there, the
  // running program's own writes are refused and undone while the installer runs, and its copy of
  // the other preferences is as old as its start.
  if (!isInstallerBuild) savePreferences();
  hooks.renderFeatureCard?.();
  hooks.renderRouteIntel?.();
  hooks.renderExpertisePanel?.();
  hooks.renderOpsDeck?.();
}
