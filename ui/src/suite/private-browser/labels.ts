// The private browser's modes and settings in words, and what the pages pick out of its state.
import type { PageState } from "../../contracts/suite";
import { recordOf, recordOrNull, type Json } from "../../frame/json-fields";
import { wordLabel } from "../helpers";

const modes = ["balanced", "hardened", "lockdown"] as const;

/** The mode after `mode`; after the last one, or after anything unknown, the first. */
export function nextPrivateBrowserMode(mode: unknown): string {
  const index = modes.indexOf(mode as (typeof modes)[number]);
  return modes[(index + 1) % modes.length]!;
}

export function privateBrowserModeLabel(mode: unknown): string {
  if (mode === "balanced") return "Balanced";
  if (mode === "hardened") return "Hardened";
  if (mode === "lockdown") return "Lockdown";
  return "Unknown";
}

export function trackerBlockingLabel(value: unknown): string {
  if (value === "strict") return "Strict";
  if (value === "off") return "Off";
  return "Standard";
}

export const privateBrowserVerdictLabel = (verdict: unknown) => wordLabel(verdict);

/** The policy itself (the `policy` member of the policy reply), or null without one. */
export const privateBrowserPolicyOf = (state: PageState): Json | null =>
  recordOrNull(recordOf(state.privateBrowserPolicy).policy);

export function currentPrivateBrowserInstallation(state: PageState): Json | null {
  const installations = state.privateBrowserInstallations;
  return installations.find((entry) => entry.device_id === state.privateBrowserDeviceId) ?? installations[0] ?? null;
}

export function activePrivateBrowserSession(state: PageState): Json | null {
  const active = state.privateBrowserSessions.filter((session) => session.status === "active");
  return active.find((session) => session.device_id === state.privateBrowserDeviceId) ?? active[0] ?? null;
}

export const blockedPrivateBrowserEventCount = (state: PageState) =>
  state.privateBrowserEvents.filter((event) => event.decision === "block").length;
