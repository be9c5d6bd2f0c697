// Reading, checking and writing the stored subset of the suite state. Only the stored keys are
// taken back, each only with the type it is written with; a wrong value falls back to its initial
// value, so an outside edit or an older release can never break a page or leave a module busy.
import { defaultAccountProfile, legacyDiagnosticsDetails, legacyDiagnosticsSummary, suiteStateStorageKey } from "./constants";
import { randomId, shortDateLabel } from "./helpers";
import { isSuitePage } from "./routes";
import {
  emptyDarkWebWatchlist,
  initialSuiteState,
  persistedSuiteState,
  suiteState,
  type ActivityEntry,
  type ActivityTone,
  type Json,
  type SuiteState,
} from "./state";

export interface RestoreSource {
  getAppVersion?: () => unknown;
  getAccountProfile?: () => unknown;
}

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string" && value !== "";
const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

export function readStoredSuiteState(): Json {
  try {
    const text = window.localStorage.getItem(suiteStateStorageKey);
    if (text === null) return {};
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

export function persistSuiteState(): void {
  try {
    window.localStorage.setItem(suiteStateStorageKey, JSON.stringify(persistedSuiteState(suiteState)));
  } catch {
    // Storage full or unavailable: the next render tries again.
  }
}

const tabValues = {
  scansTab: ["preset", "custom", "exclusions"],
  scamDeviceTab: ["overview", "settings", "exclusions"],
  settingsTab: ["features", "general", "notifications", "troubleshooting", "privacy"],
} as const;

const enumValues = {
  activeScanPreset: ["smart", "quick", "full", "targeted"],
  smartScanPhase: ["idle", "stage1", "quick-clean-offer", "quick-clean-running", "quick-clean-done", "stage3", "complete"],
  smartFirewallMode: ["lockdown", "monitor", "balanced"],
  idsIpsMode: ["detect", "prevent"],
} as const;

const textKeys = [
  "selectedScamDevice",
  "lastSmartScanLabel",
  "darkWebMessage",
  "backupLastRunLabel",
  "liveUpdateLabel",
  "liveUpdateVersion",
  "liveUpdateMessage",
  "smartFirewallLastSyncLabel",
  "idsIpsLastSyncLabel",
  "lastScamInvestigation",
  "diagnosticsReference",
  "diagnosticsLabel",
] as const;

const numberKeys = [
  "smartScanProgress",
  "smartScanStep3Progress",
  "smartFirewallBlockedCount",
  "smartFirewallEventCount",
  "smartFirewallCurrentVersion",
  "idsIpsThreshold",
  "idsIpsBlockedCount",
  "idsIpsOpenAlertCount",
  "idsIpsCurrentVersion",
] as const;

const flagKeys = [
  "privateBrowserInstalled",
  "safeCallEnabled",
  "safeEmailEnabled",
  "scamSupportEnabled",
  "scamReimbursementEnabled",
  "backupEnabled",
  "antitrackEnabled",
  "passwordVaultEnabled",
  "smartFirewallEnabled",
  "smartFirewallAutoBlockUnknownApps",
  "smartFirewallNotifyOnNewApp",
  "idsIpsEnabled",
  "idsIpsCreateIncidents",
  "startupReady",
] as const;

// Lists kept even when empty, and lists that fall back to their initial entries when empty.
const anyListKeys = ["darkWebAlerts", "antivirusExclusions", "quarantineItems", "safeEmailAssessments", "phishingProtectionAssessments"] as const;
const filledListKeys = [
  "darkWebWatchTargets",
  "backupFiles",
  "smartFirewallRules",
  "smartFirewallEvents",
  "smartFirewallPolicyVersions",
  "idsIpsBlockSeverities",
  "idsIpsAlerts",
  "idsIpsRecentEvents",
  "idsIpsPolicyVersions",
] as const;

const snapshotKeys = ["safeEmailPolicy", "safeEmailLatestAnalysis", "phishingProtectionPolicy", "phishingProtectionLatestEvaluation"] as const;
const messageKeys = ["safeEmailMessage", "phishingProtectionMessage"] as const;

const activityTones: readonly ActivityTone[] = ["info", "success", "warn"];

/** An entry as it can be shown: texts are texts, the tone is known and a button has a real page. */
function restoredEntry(value: unknown): ActivityEntry | null {
  if (!isObject(value)) return null;
  const text = (field: unknown) => (typeof field === "string" ? field : "");
  const entry: ActivityEntry = {
    id: text(value.id) || randomId("activity"),
    title: text(value.title),
    detail: text(value.detail),
    tone: activityTones.includes(value.tone as ActivityTone) ? (value.tone as ActivityTone) : "info",
    timestamp: text(value.timestamp),
  };
  if (isSuitePage(value.ctaPage)) {
    entry.ctaPage = value.ctaPage;
    entry.ctaLabel = isText(value.ctaLabel) ? value.ctaLabel : "Open";
  }
  return entry;
}

function restoredEntries(value: unknown): ActivityEntry[] {
  if (!Array.isArray(value)) return [];
  return value.map(restoredEntry).filter((entry): entry is ActivityEntry => entry !== null);
}

function accountEmail(source: RestoreSource): string {
  const profile = source.getAccountProfile?.();
  const email = isObject(profile) ? profile.email : undefined;
  return isText(email) ? email : defaultAccountProfile.email;
}

/** The suite state from what was stored over a fresh initial state. */
export function restoredSuiteState(stored: Json, source: RestoreSource = {}): SuiteState {
  const initial = initialSuiteState(source);
  const state: SuiteState = { ...initial };
  const target = state as unknown as Json;

  if (isSuitePage(stored.page)) state.page = stored.page;
  state.homePanelTab = stored.homePanelTab === "inbox" ? "inbox" : "control";
  state.fileCleanupTab = stored.fileCleanupTab === "settings" ? "settings" : "files";
  state.antivirusTab = stored.antivirusTab === "exclusions" ? "exclusions" : "realtime";
  for (const [key, values] of Object.entries(tabValues)) {
    if ((values as readonly unknown[]).includes(stored[key])) target[key] = stored[key];
  }
  for (const [key, values] of Object.entries(enumValues)) {
    if ((values as readonly unknown[]).includes(stored[key])) target[key] = stored[key];
  }
  for (const key of textKeys) if (isText(stored[key])) target[key] = stored[key];
  for (const key of numberKeys) if (isFiniteNumber(stored[key])) target[key] = stored[key];
  for (const key of flagKeys) if (typeof stored[key] === "boolean") target[key] = stored[key];
  for (const key of anyListKeys) if (Array.isArray(stored[key])) target[key] = stored[key];
  for (const key of filledListKeys) {
    const value = stored[key];
    if (Array.isArray(value) && value.length > 0) target[key] = value;
  }
  for (const key of snapshotKeys) if (stored[key] === null || isObject(stored[key])) target[key] = stored[key];
  for (const key of messageKeys) if (typeof stored[key] === "string") target[key] = stored[key];

  if (isFiniteNumber(stored.storeSlide)) state.storeSlide = Math.max(0, stored.storeSlide);
  if (isFiniteNumber(stored.cleanupScheduleIndex)) state.cleanupScheduleIndex = Math.min(2, Math.max(0, stored.cleanupScheduleIndex));

  if (isObject(stored.toggles)) {
    for (const [key, value] of Object.entries(stored.toggles)) {
      const known = key === "expert_mode" || Object.prototype.hasOwnProperty.call(initial.toggles, key);
      if (known && typeof value === "boolean") state.toggles[key] = value;
    }
  }

  if (isObject(stored.browserExtensions)) {
    const flags = stored.browserExtensions;
    const flag = (name: "safari" | "chrome" | "firefox") =>
      typeof flags[name] === "boolean" ? (flags[name] as boolean) : initial.browserExtensions[name];
    state.browserExtensions = { safari: flag("safari"), chrome: flag("chrome"), firefox: flag("firefox") };
  }

  if (isObject(stored.supportReport)) {
    const { status, reference } = stored.supportReport;
    state.supportReport = {
      status: status === "sent" || status === "draft" ? status : "idle",
      reference: isText(reference) ? reference : null,
    };
  }

  const summary = isText(stored.diagnosticsSummary) ? stored.diagnosticsSummary : initial.diagnosticsSummary;
  const details = Array.isArray(stored.diagnosticsDetails)
    ? stored.diagnosticsDetails.filter((line): line is string => isText(line))
    : initial.diagnosticsDetails;
  const legacy =
    state.diagnosticsReference === null &&
    summary === legacyDiagnosticsSummary &&
    details.length === legacyDiagnosticsDetails.length &&
    details.every((line, index) => line === legacyDiagnosticsDetails[index]);
  state.diagnosticsSummary = legacy ? initial.diagnosticsSummary : summary;
  state.diagnosticsDetails = legacy ? initial.diagnosticsDetails : details;

  const inbox = restoredEntries(stored.inbox);
  if (inbox.length > 0) state.inbox = inbox;
  const activity = restoredEntries(stored.activity);
  if (activity.length > 0) state.activity = activity;

  // An empty watch list never keeps alerts or a message from an earlier list.
  if (state.darkWebWatchTargets.length === 0) {
    const seed = emptyDarkWebWatchlist(accountEmail(source), shortDateLabel());
    state.darkWebWatchTargets = seed.watchTargets;
    state.darkWebAlerts = seed.alerts;
    state.darkWebMessage = seed.message;
  }
  return state;
}

/** Builds the one suite state object from storage; called once by the entry. */
export function restoreSuiteState(source: RestoreSource = {}): SuiteState {
  for (const key of Object.keys(suiteState)) delete (suiteState as unknown as Json)[key];
  return Object.assign(suiteState, restoredSuiteState(readStoredSuiteState(), source));
}
