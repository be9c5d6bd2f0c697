// Smart Firewall: the loaded state in the suite's keys, its refresh, and the page's actions.
import type { FirewallState } from "../../contracts/suite/firewall";
import { listOf, numberOf, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ProtectionModule } from "../module-update";
import { suiteChoices, suiteState } from "../state";
import { firewallModeLabel, nextFirewallMode } from "./modes";

export function applySmartFirewallState(loaded: FirewallState, message?: string): void {
  const state = suiteState;
  state.smartFirewallEnabled = loaded.enabled === true;
  state.smartFirewallMode = suiteChoices.smartFirewallMode.includes(loaded.mode) ? loaded.mode : "balanced";
  state.smartFirewallRules = listOf(loaded.rules);
  state.smartFirewallEvents = listOf(loaded.events);
  state.smartFirewallBlockedCount = Math.max(0, numberOf(loaded.blockedCount));
  state.smartFirewallEventCount = Math.max(0, numberOf(loaded.totalCount));
  state.smartFirewallPolicyVersions = listOf(loaded.policyVersions);
  state.smartFirewallCurrentVersion = Math.max(1, numberOf(loaded.currentVersion));
  if (loaded.lastSyncLabel) state.smartFirewallLastSyncLabel = loaded.lastSyncLabel;
  state.smartFirewallMessage = message || loaded.message || "Smart Firewall state refreshed.";
}

const firewallModule: ProtectionModule<FirewallState> = {
  busyKey: "smartFirewallSyncing",
  messageKey: "smartFirewallMessage",
  page: "smart-firewall",
  unavailable: unavailableMessage("Smart Firewall"),
  couldNotSave: "Smart Firewall could not save that update. Check your connection and try again.",
  apply: applySmartFirewallState,
};

export const refreshSmartFirewall = (message?: string) =>
  refreshModule(firewallModule, () => suiteMember("loadSmartFirewallState")(), message);

const enabledWord = (on: boolean) => (on ? "enabled" : "disabled");

function ruleRow(id: string | undefined): Json | undefined {
  return recordsOf(suiteState.smartFirewallRules).find((rule) => id !== undefined && rule.id === id);
}

export function toggleSmartFirewall() {
  const wasEnabled = suiteState.smartFirewallEnabled === true;
  return changeModule(
    firewallModule,
    () => suiteMember("setSmartFirewallEnabled")(!wasEnabled),
    wasEnabled
      ? {
          message: "Smart Firewall protection paused.",
          title: "Smart Firewall paused",
          detail: "Firewall protection is paused for this Mac.",
          tone: "warn",
        }
      : {
          message: "Smart Firewall protection enabled.",
          title: "Smart Firewall enabled",
          detail: "Firewall protection is active for this Mac.",
        },
  );
}

export async function syncSmartFirewallPolicy(): Promise<void> {
  if (!(await refreshSmartFirewall("Smart Firewall refreshed for this Mac."))) return;
  logActivity(
    "Smart Firewall refreshed",
    `Policy version ${suiteState.smartFirewallCurrentVersion} is now the active desktop baseline.`,
    "success",
    "smart-firewall",
  );
  renderSuite();
}

export function cycleSmartFirewallMode() {
  const next = firewallModeLabel(nextFirewallMode(suiteState.smartFirewallMode));
  return changeModule(firewallModule, () => suiteMember("cycleSmartFirewallMode")(), {
    message: `Smart Firewall moved to ${next} mode.`,
    title: "Smart Firewall mode updated",
    detail: `Firewall protection now defaults to ${next} mode on this Mac.`,
    tone: "info",
  });
}

export function toggleFirewallRule(id: string | undefined) {
  const rule = ruleRow(id);
  if (!rule) return;
  const name = textOf(rule.name);
  const wasEnabled = rule.enabled === true;
  const state = enabledWord(!wasEnabled);
  return changeModule(firewallModule, () => suiteMember("toggleSmartFirewallRule")(textOf(rule.id)), {
    message: `${wasEnabled ? "Disabled" : "Enabled"} firewall rule ${name}.`,
    title: `Firewall rule ${state}`,
    detail: `${name} was ${state} in the rampart policy.`,
    tone: wasEnabled ? "warn" : "success",
  });
}

export function flipFirewallRuleAction(id: string | undefined) {
  const rule = ruleRow(id);
  if (!rule) return;
  const name = textOf(rule.name);
  const action = rule.action === "block" ? "allow" : "block";
  return changeModule(firewallModule, () => suiteMember("flipSmartFirewallRuleAction")(textOf(rule.id)), {
    message: `${action === "block" ? "Tightened" : "Relaxed"} firewall rule ${name}.`,
    title: "Firewall rule action changed",
    detail: `${name} now defaults to ${action.toUpperCase()} for matching traffic.`,
    tone: "info",
  });
}

export function allowFirewallDestination(id: string | undefined) {
  const event = recordsOf(suiteState.smartFirewallEvents).find(
    (entry) => id !== undefined && entry.id === id && entry.decision === "block",
  );
  if (!event) return;
  const destination = textOf(event.destination);
  const port = numberOf(event.port);
  const target = port > 0 ? `${destination}:${port}` : destination;
  return changeModule(firewallModule, () => suiteMember("allowSmartFirewallDestination")(event), {
    message: `Created allow rule for ${destination}.`,
    title: "Firewall exception added",
    detail: `${textOf(event.app)} can now reach ${target} under a published allow rule.`,
  });
}

/** A version given by a button: a finite number above 0, else nothing. */
export function positiveVersion(text: string | undefined): number | null {
  const version = Number(text ?? "");
  return text !== undefined && text.trim() !== "" && Number.isFinite(version) && version > 0 ? version : null;
}

export function rollbackSmartFirewall(text: string | undefined) {
  const version = positiveVersion(text);
  if (version === null) return;
  return changeModule(firewallModule, () => suiteMember("rollbackSmartFirewallPolicy")(version), {
    message: `Restored Smart Firewall version ${version}.`,
    title: "Firewall policy rolled back",
    detail: `Restored version ${version} into a new active rampart policy snapshot.`,
    tone: "warn",
  });
}

/** Preferences of this desktop only: never sent to the agent. */
export function toggleAutoBlockUnknownApps(): void {
  const state = enabledWord(
    (suiteState.smartFirewallAutoBlockUnknownApps = !suiteState.smartFirewallAutoBlockUnknownApps),
  );
  suiteState.smartFirewallMessage = `Desktop auto-block preference ${state}. Rampart firewall policy is unchanged.`;
  logActivity(
    "Smart Firewall auto-block updated",
    `Unknown-app auto-block is now ${state} for this desktop. Shared policy was not changed.`,
    "info",
    "smart-firewall",
  );
  renderSuite();
}

export function toggleNewAppNotifications(): void {
  const state = enabledWord((suiteState.smartFirewallNotifyOnNewApp = !suiteState.smartFirewallNotifyOnNewApp));
  suiteState.smartFirewallMessage = `Desktop firewall notifications ${state}. Rampart firewall policy is unchanged.`;
  logActivity(
    "Smart Firewall notifications updated",
    `New-app firewall alerts are now ${state} for this desktop.`,
    "info",
    "smart-firewall",
  );
  renderSuite();
}
