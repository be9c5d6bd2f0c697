// The dashboard's stored choices: one JSON object under one local-storage key.
import { clampNumber } from "./text";
import { defaultModuleIds, sanitizeBusinessModules } from "./protection-modules";

export const preferencesStorageKey = "warderlyn.desktop.preferences.v2";
const currentLayoutVersion = 2;

export type AuthMethod = "credentials" | "passkey" | "social" | "session" | "locked";
export const authMethods: readonly AuthMethod[] = ["credentials", "passkey", "social", "session", "locked"];

export interface CardOffset {
  x: number;
  y: number;
}

export interface DesktopPreferences {
  email: string;
  useSession: boolean;
  region: string;
  planTier: "" | "free" | "pro" | "enterprise";
  expertiseLevel: "beginner" | "guided" | "expert";
  onboardingCompleted: boolean;
  onboardingVersion: number;
  shellLayoutVersion: number;
  enableKillswitch: boolean;
  enableDns: boolean;
  secureCore: boolean;
  netrampartMode: "off" | "malware" | "full";
  portForward: boolean;
  activeTab: "countries" | "profiles";
  activeFeature: "secure-core" | "netrampart" | "kill-switch" | "port-forward";
  featurePanelOpen: boolean;
  routeMode: "stealth" | "balanced" | "performance";
  activeProfile: "fastest" | "random";
  lastCountry: string;
  mapZoom: number;
  showSecondaryView: boolean;
  autoReroute: boolean;
  rerouteThreshold: "strict" | "normal" | "relaxed";
  mapVisible: boolean;
  mapFocus: boolean;
  rightView: "mesh" | "ops";
  authGatePassed: boolean;
  authMethod: AuthMethod;
  lastAuthAt: string | null;
  cardOffsets: Record<string, CardOffset>;
  businessModules: string[];
}

export const defaultPreferences: Readonly<DesktopPreferences> = Object.freeze({
  email: "",
  useSession: true,
  region: "eu-central",
  planTier: "",
  expertiseLevel: "guided",
  onboardingCompleted: false,
  onboardingVersion: 0,
  shellLayoutVersion: currentLayoutVersion,
  enableKillswitch: true,
  enableDns: true,
  secureCore: false,
  netrampartMode: "off",
  portForward: false,
  activeTab: "countries",
  activeFeature: "secure-core",
  featurePanelOpen: false,
  routeMode: "balanced",
  activeProfile: "fastest",
  lastCountry: "nl",
  mapZoom: 1.02,
  showSecondaryView: false,
  autoReroute: true,
  rerouteThreshold: "normal",
  mapVisible: true,
  mapFocus: false,
  rightView: "mesh",
  authGatePassed: false,
  authMethod: "locked",
  lastAuthAt: null,
  cardOffsets: Object.freeze({}) as Record<string, CardOffset>,
  businessModules: Object.freeze([...defaultModuleIds]) as unknown as string[],
});

/** A copy whose nested values are the copy's own, so in-place edits never reach the defaults. */
function freshDefaults(): DesktopPreferences {
  return { ...defaultPreferences, cardOffsets: {}, businessModules: [...defaultPreferences.businessModules] };
}

export let desktopPreferences: DesktopPreferences = freshDefaults();

const rawBuildMode = String(__BUILD_MODE__).trim().toLowerCase();
export const buildMode: string = rawBuildMode;
export const isInstallerBuild = buildMode === "installer";
export const isUninstallerBuild = buildMode === "uninstaller";

export function isProtectedAuthMethod(method: unknown): boolean {
  return method === "credentials" || method === "passkey" || method === "social" || method === "session";
}

export function isAuthGateOpen(): boolean {
  return desktopPreferences.authGatePassed && isProtectedAuthMethod(desktopPreferences.authMethod);
}

/** One of the three levels; anything else reads as guided. */
export function sanitizeExpertiseLevel(level: unknown): DesktopPreferences["expertiseLevel"] {
  return level === "beginner" || level === "guided" || level === "expert" ? level : "guided";
}

export function sanitizeCardOffsets(value: unknown): Record<string, CardOffset> {
  if (typeof value !== "object" || value === null) return {};
  const offsets: Record<string, CardOffset> = {};
  for (const [id, entry] of Object.entries(value)) {
    if (typeof entry !== "object" || entry === null) continue;
    const x = Number((entry as { x?: unknown }).x);
    const y = Number((entry as { y?: unknown }).y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    offsets[id] = { x: clampNumber(Math.round(x), -460, 460), y: clampNumber(Math.round(y), -320, 320) };
  }
  return offsets;
}

const enumerated: Partial<Record<keyof DesktopPreferences, readonly unknown[]>> = {
  planTier: ["", "free", "pro", "enterprise"],
  expertiseLevel: ["beginner", "guided", "expert"],
  netrampartMode: ["off", "malware", "full"],
  activeTab: ["countries", "profiles"],
  activeFeature: ["secure-core", "netrampart", "kill-switch", "port-forward"],
  routeMode: ["stealth", "balanced", "performance"],
  activeProfile: ["fastest", "random"],
  rerouteThreshold: ["strict", "normal", "relaxed"],
  rightView: ["mesh", "ops"],
  authMethod: authMethods,
};

/** Whether a stored value may replace the default: one of the listed values, else of the default's kind. */
function sameKind(key: keyof DesktopPreferences, value: unknown): boolean {
  const allowed = enumerated[key];
  if (allowed) return allowed.includes(value);
  if (key === "lastAuthAt") return value === null || typeof value === "string";
  const fallback = defaultPreferences[key];
  if (typeof fallback === "number") return typeof value === "number" && Number.isFinite(value);
  return typeof value === typeof fallback;
}

function wholeAtLeastZero(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? Math.max(0, Math.floor(value)) : null;
}

function adopt(stored: Record<string, unknown>): { preferences: DesktopPreferences; migrate: boolean } {
  const preferences = freshDefaults();
  for (const key of Object.keys(preferences) as (keyof DesktopPreferences)[]) {
    if (Object.prototype.hasOwnProperty.call(stored, key) && sameKind(key, stored[key])) {
      (preferences as unknown as Record<string, unknown>)[key] = stored[key];
    }
  }

  // A gate flag that is not a boolean follows the method; "locked" always closes the gate.
  if (typeof stored.authGatePassed !== "boolean") preferences.authGatePassed = true;
  if (preferences.authMethod === "locked") preferences.authGatePassed = false;
  preferences.onboardingVersion = wholeAtLeastZero(stored.onboardingVersion) ?? 0;
  const migrate = (wholeAtLeastZero(stored.shellLayoutVersion) ?? 0) < currentLayoutVersion;
  if (migrate) preferences.showSecondaryView = false;
  preferences.businessModules = sanitizeBusinessModules(stored.businessModules);
  preferences.mapZoom = clampNumber(preferences.mapZoom, 0.9, 2.2);
  preferences.cardOffsets = sanitizeCardOffsets(stored.cardOffsets);
  preferences.shellLayoutVersion = currentLayoutVersion;
  return { preferences, migrate };
}

export function loadPreferences(): void {
  let text: string | null;
  try {
    text = window.localStorage.getItem(preferencesStorageKey);
  } catch {
    desktopPreferences = freshDefaults();
    return;
  }
  if (!text) return;
  let adopted: { preferences: DesktopPreferences; migrate: boolean };
  try {
    const stored: unknown = JSON.parse(text);
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) throw new Error("not an object");
    adopted = adopt(stored as Record<string, unknown>);
  } catch {
    desktopPreferences = freshDefaults();
    return;
  }
  desktopPreferences = adopted.preferences;
  if (adopted.migrate) savePreferences();
}

/**
 * Takes over `members` of `stored`, checked as a load checks them; every other member, and one of
 * the wrong kind, stays as it is.
 */
export function adoptStoredMembers(
  stored: Record<string, unknown>,
  members: readonly (keyof DesktopPreferences)[],
): void {
  const merged: Record<string, unknown> = { ...desktopPreferences };
  for (const key of members) {
    if (Object.prototype.hasOwnProperty.call(stored, key) && sameKind(key, stored[key])) merged[key] = stored[key];
  }
  desktopPreferences = adopt(merged).preferences;
}

/** A write the storage refuses (full, or turned off) is dropped: the page goes on, and the next change writes again. */
export function savePreferences(): void {
  try {
    window.localStorage.setItem(preferencesStorageKey, JSON.stringify(desktopPreferences));
  } catch {
    // As the suite's own store does: the state stays changed in memory.
  }
}
