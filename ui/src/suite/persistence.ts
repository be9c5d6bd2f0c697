// Reading, checking and writing the stored subset of the suite state. Only the stored keys are
// taken back, each only with the type it is written with; a wrong value falls back to its initial
// value, so an outside edit or an older release can never break a page or leave a module busy.
import {
  cleanupScheduleLabels,
  legacyDiagnosticsDetails,
  legacyDiagnosticsSummary,
  suiteStateStorageKey,
} from "./constants";
import { randomId } from "./helpers";
import { isSuitePage } from "./routes";
import {
  emptyDarkWebWatchlist,
  initialSuiteState,
  suiteChoices,
  suiteState,
  type ActivityEntry,
  type ActivityTone,
  type BrowserExtensionFlags,
  type Json,
  type SuiteChoiceKey,
  type SuiteState,
  type SuiteStateKey,
  type SuiteStateSource,
  type SupportReport,
} from "./state";

const isObject = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string" && value !== "";
const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

const activityTones: readonly ActivityTone[] = ["info", "success", "warn"];

/** An entry as it can be shown: texts are texts, the tone is known and a button has a real page. */
function restoredEntry(value: unknown): ActivityEntry | null {
  if (!isObject(value)) return null;
  const asText = (field: unknown) => (typeof field === "string" ? field : "");
  const entry: ActivityEntry = {
    id: asText(value.id) || randomId("activity"),
    title: asText(value.title),
    detail: asText(value.detail),
    tone: activityTones.includes(value.tone as ActivityTone) ? (value.tone as ActivityTone) : "info",
    timestamp: asText(value.timestamp),
  };
  if (isSuitePage(value.ctaPage)) {
    entry.ctaPage = value.ctaPage;
    entry.ctaLabel = isText(value.ctaLabel) ? value.ctaLabel : "Open";
  }
  return entry;
}

/** Takes back one stored value, or keeps the initial one. */
type Rule<K extends SuiteStateKey> = (value: unknown, initial: SuiteState[K], key: K) => SuiteState[K];

// The rules are generic so that the table below only type-checks with a rule that fits its key.
const page = <T>(value: unknown, initial: T): string | T => (isSuitePage(value) ? value : initial);
const choice = <K extends SuiteChoiceKey>(value: unknown, initial: SuiteState[K], key: K): SuiteState[K] =>
  (suiteChoices[key] as readonly unknown[]).includes(value) ? (value as SuiteState[K]) : initial;
const text = <T>(value: unknown, initial: T): string | T => (isText(value) ? value : initial);
const message = (value: unknown, initial: string): string => (typeof value === "string" ? value : initial);
const number = (value: unknown, initial: number): number => (isFiniteNumber(value) ? value : initial);
const flag = (value: unknown, initial: boolean): boolean => (typeof value === "boolean" ? value : initial);
const list = <T extends readonly unknown[]>(value: unknown, initial: T): T =>
  Array.isArray(value) ? (value as unknown as T) : initial;
// An emptied list comes back with its initial entries.
const filledList = <T extends readonly unknown[]>(value: unknown, initial: T): T =>
  Array.isArray(value) && value.length > 0 ? (value as unknown as T) : initial;
const snapshot = <T extends Json | null>(value: unknown, initial: T): T =>
  value === null || isObject(value) ? (value as T) : initial;
// Stored with the rest, yet a restart never starts busy.
const initialValue = <T>(_value: unknown, initial: T): T => initial;
const lines = (value: unknown, initial: string[]): string[] =>
  Array.isArray(value) ? value.filter((line): line is string => isText(line)) : initial;

function entries(value: unknown, initial: ActivityEntry[]): ActivityEntry[] {
  const restored = Array.isArray(value)
    ? value.map(restoredEntry).filter((entry): entry is ActivityEntry => entry !== null)
    : [];
  return restored.length > 0 ? restored : initial;
}

const storeSlide = (value: unknown, initial: number): number => (isFiniteNumber(value) ? Math.max(0, value) : initial);
const scheduleIndex = (value: unknown, initial: number): number =>
  isFiniteNumber(value) ? Math.min(cleanupScheduleLabels.length - 1, Math.max(0, value)) : initial;

function toggles(value: unknown, initial: Record<string, boolean>): Record<string, boolean> {
  if (!isObject(value)) return initial;
  const restored = { ...initial };
  for (const [key, on] of Object.entries(value)) {
    const known = key === "expert_mode" || Object.hasOwn(initial, key);
    if (known && typeof on === "boolean") restored[key] = on;
  }
  return restored;
}

function browserExtensions(value: unknown, initial: BrowserExtensionFlags): BrowserExtensionFlags {
  if (!isObject(value)) return initial;
  const installed = (name: keyof BrowserExtensionFlags) => flag(value[name], initial[name]);
  return { safari: installed("safari"), chrome: installed("chrome"), firefox: installed("firefox") };
}

function supportReport(value: unknown, initial: SupportReport): SupportReport {
  if (!isObject(value)) return initial;
  const { status, reference } = value;
  return {
    status: status === "sent" || status === "draft" ? status : "idle",
    reference: isText(reference) ? reference : null,
  };
}

/** The stored subset in the order it is written, each key with the rule that takes it back. */
const storedSuiteRules = {
  page,
  homePanelTab: choice,
  scansTab: choice,
  fileCleanupTab: choice,
  scamDeviceTab: choice,
  settingsTab: choice,
  antivirusTab: choice,
  selectedScamDevice: text,
  storeSlide,
  activeScanPreset: choice,
  smartScanPhase: choice,
  smartScanProgress: number,
  smartScanStep3Progress: number,
  lastSmartScanLabel: text,
  startupReady: flag,
  privateBrowserInstalled: flag,
  darkWebMessage: text,
  darkWebWatchTargets: filledList,
  darkWebAlerts: list,
  toggles,
  browserExtensions,
  safeCallEnabled: flag,
  safeEmailEnabled: flag,
  safeEmailPolicy: snapshot,
  safeEmailAssessments: list,
  safeEmailLatestAnalysis: snapshot,
  safeEmailMessage: message,
  safeEmailLoading: initialValue,
  phishingProtectionPolicy: snapshot,
  phishingProtectionAssessments: list,
  phishingProtectionLatestEvaluation: snapshot,
  phishingProtectionMessage: message,
  phishingProtectionLoading: initialValue,
  scamSupportEnabled: flag,
  scamReimbursementEnabled: flag,
  backupEnabled: flag,
  backupFiles: filledList,
  backupLastRunLabel: text,
  antivirusExclusions: list,
  quarantineItems: list,
  liveUpdateLabel: text,
  liveUpdateVersion: text,
  liveUpdateMessage: text,
  cleanupScheduleIndex: scheduleIndex,
  antitrackEnabled: flag,
  passwordVaultEnabled: flag,
  smartFirewallEnabled: flag,
  smartFirewallMode: choice,
  smartFirewallAutoBlockUnknownApps: flag,
  smartFirewallNotifyOnNewApp: flag,
  smartFirewallRules: filledList,
  smartFirewallEvents: filledList,
  smartFirewallBlockedCount: number,
  smartFirewallEventCount: number,
  smartFirewallPolicyVersions: filledList,
  smartFirewallCurrentVersion: number,
  smartFirewallLastSyncLabel: text,
  idsIpsEnabled: flag,
  idsIpsMode: choice,
  idsIpsCreateIncidents: flag,
  idsIpsThreshold: number,
  idsIpsBlockSeverities: filledList,
  idsIpsAlerts: filledList,
  idsIpsRecentEvents: filledList,
  idsIpsBlockedCount: number,
  idsIpsOpenAlertCount: number,
  idsIpsPolicyVersions: filledList,
  idsIpsCurrentVersion: number,
  idsIpsLastSyncLabel: text,
  lastScamInvestigation: text,
  supportReport,
  diagnosticsReference: text,
  diagnosticsLabel: text,
  diagnosticsSummary: text,
  diagnosticsDetails: lines,
  inbox: entries,
  activity: entries,
} satisfies { [K in SuiteStateKey]?: Rule<K> };

type StoredSuiteKey = keyof typeof storedSuiteRules;
const persistedSuiteKeys = Object.keys(storedSuiteRules) as StoredSuiteKey[];

export function readStoredSuiteState(): Json {
  try {
    const raw = window.localStorage.getItem(suiteStateStorageKey);
    if (raw === null) return {};
    const parsed: unknown = JSON.parse(raw);
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

export function persistSuiteState(): void {
  const stored: Json = {};
  for (const key of persistedSuiteKeys) stored[key] = suiteState[key];
  try {
    window.localStorage.setItem(suiteStateStorageKey, JSON.stringify(stored));
  } catch {
    // Storage full or unavailable: the next render tries again.
  }
}

/** The suite state from what was stored over a fresh initial state. */
export function restoredSuiteState(stored: Json, source: SuiteStateSource = {}): SuiteState {
  const initial = initialSuiteState(source);
  const state: SuiteState = { ...initial };
  const target = state as unknown as Json;
  for (const key of persistedSuiteKeys) {
    const rule = storedSuiteRules[key] as unknown as (value: unknown, initial: unknown, key: string) => unknown;
    target[key] = rule(stored[key], initial[key], key);
  }

  // An earlier release stored placeholder diagnostics before any run; they give way to today's.
  const legacy =
    state.diagnosticsReference === null &&
    state.diagnosticsSummary === legacyDiagnosticsSummary &&
    state.diagnosticsDetails.length === legacyDiagnosticsDetails.length &&
    state.diagnosticsDetails.every((line, index) => line === legacyDiagnosticsDetails[index]);
  if (legacy) {
    state.diagnosticsSummary = initial.diagnosticsSummary;
    state.diagnosticsDetails = initial.diagnosticsDetails;
  }

  // An empty watch list never keeps alerts or a message from an earlier list.
  if (state.darkWebWatchTargets.length === 0) {
    const seed = emptyDarkWebWatchlist();
    state.darkWebWatchTargets = seed.watchTargets;
    state.darkWebAlerts = seed.alerts;
    state.darkWebMessage = seed.message;
  }
  return state;
}

/** Builds the one suite state object from storage; called once by the entry. */
export function restoreSuiteState(source: SuiteStateSource = {}): SuiteState {
  for (const key of Object.keys(suiteState)) delete (suiteState as unknown as Json)[key];
  return Object.assign(suiteState, restoredSuiteState(readStoredSuiteState(), source));
}
