// The firewall's three modes and the intrusion prevention's two, in words and in their cycles.
import type { FirewallMode } from "../../contracts/suite/firewall";

export const firewallModeCycle: readonly FirewallMode[] = ["balanced", "lockdown", "monitor"];

/** The mode after `mode` in the cycle balanced, lockdown, monitor; anything else counts as balanced. */
export function nextFirewallMode(mode: unknown): FirewallMode {
  const index = firewallModeCycle.indexOf(mode as FirewallMode);
  return firewallModeCycle[(Math.max(index, 0) + 1) % firewallModeCycle.length]!;
}

export function firewallModeLabel(mode: unknown): string {
  if (mode === "lockdown") return "Lockdown";
  if (mode === "monitor") return "Monitor";
  return "Balanced";
}

export function firewallModeDescription(mode: unknown): string {
  if (mode === "lockdown") return "Block-first posture for unknown inbound and outbound traffic.";
  if (mode === "monitor") return "Observe flows and surface drift before enforcing tighter controls.";
  return "Allow trusted traffic and block suspicious or unclassified flows.";
}

export const idsIpsModeLabel = (mode: unknown) => (mode === "detect" ? "Detect" : "Prevent");
