// What the back-end sync and the expertise flows last read from the agent, and the readings of it
// that several features share. Written by the sync cycle and the expertise and onboarding flows;
// the operations deck, the settings events and the diagnostics export read it.
import { requireElement } from "../frame/elements";
import { desktopPreferences as prefs, sanitizeExpertiseLevel, savePreferences } from "../frame/preferences";
import { frameState, isConnected, routeState } from "../frame/state";
import { member, titleCase } from "../frame/text";

type Json = Record<string, unknown>;

export interface MetricsSummary {
  connected: boolean;
  killswitch_enabled: boolean;
  dns_enabled: boolean;
  reconnect_attempts: number;
}

export interface SecureDnsSummary {
  version: number;
  updated_at: string;
  policy: { enabled: boolean; enforcement_mode: string; dnssec_validation: boolean; doh_endpoints: string[] };
  active_rule_count: number;
  active_allow_rule_count: number;
  active_block_rule_count: number;
  doh_endpoint_count: number;
}

export type BackendSyncState = "idle" | "syncing" | "healthy" | "degraded";

/** The action line once a sync cycle ended degraded, in place of one that reported an earlier outcome. */
export const degradedSyncLine = "Sync state: degraded. Some agent data could not be read.";

export const opsState = {
  metricsSnapshot: null as MetricsSummary | null,
  secureDnsSnapshot: null as SecureDnsSummary | null,
  backendSyncState: "idle" as BackendSyncState,
  /** ISO time of the end of the last cycle. */
  lastBackendSyncAt: null as string | null,
  syncSuccessCount: 0,
  syncFailureCount: 0,
  /** The last health ping sent, for its one-minute de-duplication. */
  lastHealthPing: { signature: "", at: 0 },
};

/** The agent's expertise profile: replies kept as the agent sent them, read member by member. */
export const expertiseState = {
  expertiseSnapshot: null as Json | null,
  onboardingState: null as Json | null,
  profilesCatalogSnapshot: null as Json | null,
};

export function asObject(value: unknown): Json | null {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Json) : null;
}

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function networkTrustHint(): "trusted" | "untrusted" {
  return prefs.enableKillswitch && frameState.gatewayHealthSnapshot?.online === true ? "trusted" : "untrusted";
}

export function reconnectAttempts(): number {
  return opsState.metricsSnapshot?.reconnect_attempts ?? 0;
}

/** How a reply's onboarding version is taken: whole and never below 0, or the fallback. */
export function onboardingVersionOf(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.max(0, Math.trunc(value)) : fallback;
}

/**
 * Takes an expertise record's level, completion and version into the preferences (not saved). A
 * version that is not a number becomes 0 after a load or a level change and stays as it was after
 * completing onboarding.
 */
export function adoptExperience(record: unknown, keepVersion: boolean): void {
  prefs.expertiseLevel = sanitizeExpertiseLevel(member(record, "expertise_level"));
  prefs.onboardingCompleted = member(record, "onboarding_completed") === true;
  prefs.onboardingVersion = onboardingVersionOf(
    member(record, "onboarding_version"),
    keepVersion ? prefs.onboardingVersion : 0,
  );
}

/** An agent reply of the expertise record: kept as the snapshot, its profile taken in, saved. */
export function applyExpertiseReply(reply: unknown, keepVersion: boolean): void {
  expertiseState.expertiseSnapshot = asObject(reply);
  const onboarding = asObject(member(reply, "onboarding"));
  if (onboarding) expertiseState.onboardingState = onboarding;
  adoptExperience(reply, keepVersion);
  savePreferences();
}

export function starterProfileLabel(id: unknown): string {
  return typeof id === "string" && id !== "" ? titleCase(id) : "Guided baseline";
}

/** Runs a write with its button disabled; the button comes back however the write ends. */
export async function withButtonDisabled(id: string, write: () => Promise<void>): Promise<void> {
  const button = requireElement<HTMLButtonElement>(id);
  button.disabled = true;
  try {
    await write();
  } finally {
    button.disabled = false;
  }
}

export interface DiagnosticsExport {
  generatedAt: string;
  route: { country: string; mode: string; connected: boolean };
  auth: { gatePassed: boolean; method: string; lastAuthAt: string | null };
  experience: { level: string; onboardingCompleted: boolean; onboardingVersion: number; businessModules: string[] };
  backend: {
    syncState: string;
    syncLastAt: string | null;
    gatewayOnline: boolean | null;
    platformStatus: string | null;
  };
}

/** The clipboard export: route, sign-in, experience and back-end state, members in a fixed order. */
export function diagnosticsExport(now = new Date()): DiagnosticsExport {
  const gateway = frameState.gatewayHealthSnapshot;
  const platform = frameState.platformStatusSnapshot;
  return {
    generatedAt: now.toISOString(),
    route: { country: routeState.selectedRegion.name, mode: prefs.routeMode, connected: isConnected() },
    auth: { gatePassed: prefs.authGatePassed, method: prefs.authMethod, lastAuthAt: prefs.lastAuthAt },
    experience: {
      level: prefs.expertiseLevel,
      onboardingCompleted: prefs.onboardingCompleted,
      onboardingVersion: prefs.onboardingVersion,
      businessModules: [...prefs.businessModules],
    },
    backend: {
      syncState: opsState.backendSyncState,
      syncLastAt: opsState.lastBackendSyncAt,
      gatewayOnline: gateway ? gateway.online : null,
      platformStatus: platform ? platform.status : null,
    },
  };
}
