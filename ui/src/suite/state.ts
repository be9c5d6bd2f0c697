// The suite state: one plain object that every suite page reads and writes, built once from the
// initial values merged with what the previous run stored.
import type { ScanJobSummary } from "../contracts/suite/scans";
import type {
  AssistantNotification,
  AssistantSession,
  AssistantSessionDetail,
  ControlRoom,
} from "../contracts/suite/assistant";
import { diagnosticsPlaceholderSummary, demoDeviceNames } from "./constants";
import { randomId, shortDateLabel, versionOrUnknown } from "./helpers";
import type {
  CleanupPolicy,
  CleanupRecommendation,
  CleanupRun,
  CleanupRunDetail,
} from "../contracts/suite/device-care";
import type {
  IncidentResponseExecution,
  IncidentResponseExecutionSummary,
  RansomwareIncident,
  ThreatIncident,
} from "../contracts/suite/incident-response";
import type { SecureCalendarAssessment } from "../contracts/suite/calendar";
import type { DlpIncident, DlpPolicyVersion } from "../contracts/suite/dlp";
import type {
  SecureFileEraserPolicy,
  SecureFileEraserReport,
  SecureFileEraserRun,
  SecureFileEraserRunDetail,
} from "../contracts/suite/eraser";
import type { SafeWebDecision, SafeWebRule, TrustedDestination } from "../contracts/suite/safe-web";
import type {
  RemediationQueueItem,
  VulnerabilityFinding,
  VulnerabilityHistory,
  WifiNetwork,
} from "../contracts/suite/wifi";

export type Json = Record<string, unknown>;

/** The values each tab and mode may take; any other stored or clicked value is refused. */
export const suiteChoices = {
  homePanelTab: ["control", "inbox"],
  settingsTab: ["features", "general", "notifications", "troubleshooting", "privacy"],
  scansTab: ["preset", "custom", "exclusions"],
  antivirusTab: ["realtime", "exclusions"],
  fileCleanupTab: ["files", "settings"],
  scamDeviceTab: ["overview", "settings", "exclusions"],
  activeScanPreset: ["smart", "quick", "full", "targeted"],
  smartScanPhase: [
    "idle",
    "stage1",
    "quick-clean-offer",
    "quick-clean-running",
    "quick-clean-done",
    "stage3",
    "complete",
  ],
  smartFirewallMode: ["lockdown", "monitor", "balanced"],
  idsIpsMode: ["detect", "prevent"],
} as const;

export type SuiteChoiceKey = keyof typeof suiteChoices;
type Choice<K extends SuiteChoiceKey> = (typeof suiteChoices)[K][number];

export type ActivityTone = "info" | "success" | "warn";

export interface ActivityEntry {
  id: string;
  title: string;
  detail: string;
  tone: ActivityTone;
  timestamp: string;
  ctaLabel?: string;
  ctaPage?: string;
}

export interface BackupFolder {
  id: string;
  name: string;
  status: "protected" | "queued";
}

export interface SupportReport {
  status: "idle" | "draft" | "sent";
  reference: string | null;
}

export interface BrowserExtensionFlags {
  safari: boolean;
  chrome: boolean;
  firefox: boolean;
}

export interface CleanupRecommendationSummary {
  totalCandidates: number;
  projectedReclaimedBytes: number;
  categories: Json[];
  bytesIdentified: number;
  safetyBlockCount: number;
  reasonCounts: Record<string, number>;
}

export interface DarkWebWatchlist {
  watchTargets: Json[];
  alerts: Json[];
  message: string;
}

export function emptyCleanupSummary(): CleanupRecommendationSummary {
  return {
    totalCandidates: 0,
    projectedReclaimedBytes: 0,
    categories: [],
    bytesIdentified: 0,
    safetyBlockCount: 0,
    reasonCounts: {},
  };
}

export function emptyDarkWebWatchlist(): DarkWebWatchlist {
  return { watchTargets: [], alerts: [], message: "Add a watch target to start dark web monitoring." };
}

export function initialToggles(): Record<string, boolean> {
  return {
    scam_protection_sms: false,
    antivirus_auto_protect: true,
    antivirus_pua: true,
    antivirus_tools: false,
    antivirus_external_drive: false,
    file_cleanup_auto: true,
    startup_notion: true,
    settings_menu_bar: true,
    settings_open_at_startup: false,
    settings_notifications_focus: false,
    settings_notifications_fullscreen: true,
    settings_vpn_toggle: true,
    settings_vpn_public: false,
    settings_community_watch: true,
    settings_usage_data: true,
    settings_discounts: true,
  };
}

function inboxSeed(timestamp: string): ActivityEntry[] {
  const entry = (
    title: string,
    detail: string,
    tone: ActivityTone,
    ctaLabel: string,
    ctaPage: string,
  ): ActivityEntry => ({
    id: randomId("inbox"),
    title,
    detail,
    tone,
    timestamp,
    ctaLabel,
    ctaPage,
  });
  return [
    entry(
      "Browser extension rollout incomplete",
      "Chrome protection is still pending. Finish installation to cover risky sites.",
      "warn",
      "Finish setup",
      "browser-extensions",
    ),
    entry(
      "LiveUpdate ready",
      "A definitions sync is due. Run LiveUpdate to keep protection current.",
      "info",
      "Open",
      "security-liveupdate",
    ),
    entry(
      "Cloud backup not configured",
      "Protect your Desktop and Documents before the next cleanup cycle.",
      "warn",
      "Configure",
      "cloud-backup",
    ),
  ];
}

function activitySeed(timestamp: string): ActivityEntry[] {
  return [
    {
      id: randomId("activity"),
      title: "Protection Center ready",
      detail: "Routes, scans, and support workflows are available from one workspace.",
      tone: "success",
      timestamp,
      ctaLabel: "Review security",
      ctaPage: "security",
    },
  ];
}

export interface SuiteStateSource {
  getAppVersion?: () => unknown;
}

const nothing = null as Json | null;
const noText = null as string | null;
const records = (): Json[] => [];

/** Every key of the suite state at its initial value; lists and maps are new on each call. */
export function initialSuiteState(api: SuiteStateSource = {}) {
  const seededAt = shortDateLabel();
  const watchlist = emptyDarkWebWatchlist();
  return {
    // Frame, Home, Settings (stored)
    page: "home",
    homePanelTab: "control" as Choice<"homePanelTab">,
    settingsTab: "features" as Choice<"settingsTab">,
    toggles: initialToggles(),
    cleanupScheduleIndex: 0,
    inbox: inboxSeed(seededAt),
    activity: activitySeed(seededAt),
    // Frame, Settings (not stored)
    isOpen: false,
    feedbackModalOpen: false,
    /** The modules, known by their busy flags, whose latest load failed. */
    failedLoads: [] as string[],

    // Scans, antivirus, quarantine
    scansTab: "preset" as Choice<"scansTab">,
    antivirusTab: "realtime" as Choice<"antivirusTab">,
    activeScanPreset: null as Choice<"activeScanPreset"> | null,
    smartScanPhase: "idle" as Choice<"smartScanPhase">,
    smartScanProgress: 0,
    smartScanStep3Progress: 0,
    lastSmartScanLabel: "No desktop scan recorded yet",
    antivirusExclusions: records(),
    quarantineItems: records(),
    antiMalwareLoading: false,
    antiMalwareEvaluating: false,
    antivirusSyncing: false,
    /** A scan's job is being polled; no second scan starts until it ends. */
    antivirusScanPolling: false,
    antiMalwarePolicy: nothing,
    antiMalwareLatestEvaluation: nothing,
    antivirusActiveJob: null as ScanJobSummary | null,
    antiMalwareScans: records(),
    antiMalwareMessage: "Ready to refresh malware protection activity.",
    antivirusStatusMessage: "Desktop antivirus state has not been refreshed on this Mac yet.",

    // LiveUpdate and threat intelligence
    liveUpdateLabel: "Awaiting first check",
    liveUpdateVersion: versionOrUnknown(api.getAppVersion?.()),
    liveUpdateMessage: "Refresh status to confirm protection definitions and desktop update readiness.",
    liveUpdateRunning: false,
    threatIntelLoading: false,
    threatIntelStats: nothing,
    threatIntelFeed: nothing,
    threatIntelIndicators: records(),
    threatIntelMessage: "Ready to refresh protection updates and threat signals.",

    // Ransomware and incident response
    ransomwareSyncing: false,
    incidentResponseLoading: false,
    ransomwareSelectedIncidentId: noText,
    ransomwarePolicy: nothing,
    incidentResponseBusyToken: noText,
    incidentResponseSelectedDetail: null as IncidentResponseExecution | null,
    ransomwareIncidents: [] as RansomwareIncident[],
    incidentResponseIncidents: [] as ThreatIncident[],
    incidentResponseExecutions: [] as IncidentResponseExecutionSummary[],
    ransomwareMessage: "Ready to refresh ransomware monitoring for this account.",
    incidentResponseMessage: "Ready to refresh response workflows and pending actions.",

    // Machine-learning verdicts
    mlInboxLoading: false,
    mlFeedbackBusyToken: noText,
    mlInbox: records(),
    mlInboxMessage: "Ready to refresh recent ML verdicts for this Mac.",

    // Smart firewall and intrusion prevention
    smartFirewallEnabled: false,
    smartFirewallMode: "balanced" as Choice<"smartFirewallMode">,
    smartFirewallAutoBlockUnknownApps: true,
    smartFirewallNotifyOnNewApp: true,
    smartFirewallRules: records(),
    smartFirewallEvents: records(),
    smartFirewallBlockedCount: 0,
    smartFirewallEventCount: 0,
    smartFirewallPolicyVersions: records(),
    smartFirewallCurrentVersion: 0,
    smartFirewallLastSyncLabel: "Not synced",
    smartFirewallSyncing: false,
    smartFirewallMessage: "Smart Firewall has not synced on this Mac yet.",
    idsIpsEnabled: false,
    idsIpsMode: "prevent" as Choice<"idsIpsMode">,
    idsIpsCreateIncidents: true,
    idsIpsThreshold: 16,
    idsIpsBlockSeverities: ["high", "critical"] as unknown[],
    idsIpsAlerts: records(),
    idsIpsRecentEvents: records(),
    idsIpsBlockedCount: 0,
    idsIpsOpenAlertCount: 0,
    idsIpsPolicyVersions: records(),
    idsIpsCurrentVersion: 0,
    idsIpsLastSyncLabel: "Not synced",
    idsIpsSyncing: false,
    idsIpsMessage: "Intrusion Prevention has not synced on this Mac yet.",

    // Wi-Fi security and vulnerability management
    wifiSecurityLoading: false,
    vulnerabilityLoading: false,
    vulnerabilityHistoryLoading: false,
    wifiSecurityControlPlane: nothing,
    wifiSecurityPolicy: nothing,
    wifiSecurityPosture: nothing,
    vulnerabilitySummary: nothing,
    vulnerabilitySelectedFindingId: noText,
    wifiSecurityNetworks: [] as WifiNetwork[],
    vulnerabilityFindings: [] as VulnerabilityFinding[],
    vulnerabilityQueue: [] as RemediationQueueItem[],
    /** History replies by finding id. */
    vulnerabilityHistory: {} as Record<string, VulnerabilityHistory>,
    wifiSecurityMessage: "Wi-Fi Security is available for network hardening on this Mac.",
    vulnerabilityMessage: "Vulnerability backlog has not been refreshed from Rampart yet.",

    // Store
    storeSlide: 0,

    // Web, identity and data protection (stored)
    scamDeviceTab: "overview" as Choice<"scamDeviceTab">,
    selectedScamDevice: demoDeviceNames[0] as string,
    privateBrowserInstalled: false,
    darkWebMessage: watchlist.message,
    darkWebWatchTargets: watchlist.watchTargets,
    darkWebAlerts: watchlist.alerts,
    browserExtensions: { safari: true, chrome: false, firefox: false } as BrowserExtensionFlags,
    safeCallEnabled: false,
    safeEmailEnabled: false,
    safeEmailPolicy: nothing,
    safeEmailAssessments: records(),
    safeEmailLatestAnalysis: nothing,
    safeEmailMessage: "Ready to refresh mailbox protection activity.",
    safeEmailLoading: false,
    phishingProtectionPolicy: nothing,
    phishingProtectionAssessments: records(),
    phishingProtectionLatestEvaluation: nothing,
    phishingProtectionMessage: "Ready to refresh phishing protection activity.",
    phishingProtectionLoading: false,
    scamSupportEnabled: false,
    scamReimbursementEnabled: false,
    backupEnabled: false,
    backupFiles: [] as BackupFolder[],
    backupLastRunLabel: "Not yet configured",
    antitrackEnabled: false,
    passwordVaultEnabled: false,
    lastScamInvestigation: "No image or link checks submitted yet.",

    // Web, identity and data protection (not stored)
    privateBrowserModalOpen: false,
    privateBrowserInstalling: false,
    breachLoading: false,
    passwordVaultLoading: false,
    scamProtectionLoading: false,
    scamProtectionEvaluating: false,
    cloudBackupLoading: false,
    dlpLoading: false,
    secureFileEraserLoading: false,
    secureFileEraserRunning: false,
    safeWebLoading: false,
    safeWebEvaluating: false,
    safeSmsLoading: false,
    secureCalendarLoading: false,
    secureCalendarEvaluating: false,
    privateBrowserDeviceId: "",
    privateBrowserBrowserFamily: "",
    cloudBackupDeviceId: "",
    privateBrowserControlPlane: nothing,
    privateBrowserPolicy: nothing,
    passwordVaultSelectedEntryId: noText,
    passwordVaultRevealedEntry: nothing,
    passwordVaultStepUpSession: nothing,
    passwordVaultAutofillResponse: nothing,
    passwordVaultSyncResponse: nothing,
    passwordVaultRotateResponse: nothing,
    scamProtectionPolicy: nothing,
    scamProtectionLatestEvaluation: nothing,
    cloudBackupControlPlane: nothing,
    cloudBackupPolicy: nothing,
    dlpPolicy: nothing,
    dlpLatestEvaluation: nothing,
    secureFileEraserPolicy: null as SecureFileEraserPolicy | null,
    secureFileEraserLatestRun: null as SecureFileEraserRunDetail | null,
    secureFileEraserLatestReport: null as SecureFileEraserReport | null,
    safeWebPolicy: nothing,
    safeWebLastEvaluation: nothing,
    safeSmsPolicy: nothing,
    safeSmsLastEvaluation: nothing,
    secureCalendarPolicy: nothing,
    secureCalendarLatestEvaluation: nothing,
    privateBrowserInstallations: records(),
    privateBrowserSessions: records(),
    privateBrowserEvents: records(),
    breachFindings: records(),
    breachRotationPrompts: records(),
    passwordVaultEntries: records(),
    scamProtectionAssessments: records(),
    cloudBackupSnapshots: records(),
    cloudBackupJobs: records(),
    dlpVersions: [] as DlpPolicyVersion[],
    dlpIncidents: [] as DlpIncident[],
    secureFileEraserRuns: [] as SecureFileEraserRun[],
    safeWebExclusions: [] as TrustedDestination[],
    safeWebRules: [] as SafeWebRule[],
    safeWebDecisions: [] as SafeWebDecision[],
    safeSmsEvents: records(),
    secureCalendarAssessments: [] as SecureCalendarAssessment[],
    privateBrowserMessage: "Private Browser is available for managed risky browsing on this Mac.",
    breachMessage: "Ready to refresh identity exposure findings for this account.",
    passwordVaultMessage: "Ready to refresh vault items and recent changes.",
    scamProtectionMessage: "Ready to refresh scam review activity.",
    cloudBackupMessage: "Ready to refresh backup health for this Mac.",
    dlpMessage: "Ready to refresh file protection activity.",
    secureFileEraserMessage:
      "Secure File Eraser is ready to inspect targets and dispatch protected erase workflows from this Mac.",
    safeWebMessage: "Ready to refresh web protection activity.",
    safeSmsMessage: "Ready to refresh message protection activity.",
    secureCalendarMessage: "Ready to refresh calendar protection activity.",

    // Device care and assistant (stored)
    fileCleanupTab: "files" as Choice<"fileCleanupTab">,
    startupReady: false,
    supportReport: { status: "idle", reference: null } as SupportReport,
    diagnosticsReference: noText,
    diagnosticsLabel: "Not run yet",
    diagnosticsSummary: diagnosticsPlaceholderSummary as string,
    diagnosticsDetails: [] as string[],

    // Device care and assistant (not stored)
    startupAnalyzing: false,
    batteryOptimizerLoading: false,
    batteryOptimizerRunning: false,
    assistantLoading: false,
    assistantSending: false,
    cleanupLoading: false,
    cleanupRunning: false,
    memoryCleanerLoading: false,
    appCacheLoading: false,
    appCacheRunning: false,
    diagnosticsRunning: false,
    batteryOptimizerDeviceId: "",
    cleanupDeviceId: "",
    batteryOptimizerPolicy: nothing,
    batteryOptimizerTelemetry: nothing,
    batteryOptimizerLatestJob: nothing,
    assistantDecisionBusyId: noText,
    assistantNotificationBusyId: noText,
    assistantCurrentSessionId: noText,
    assistantDetail: null as AssistantSessionDetail | null,
    assistantControlRoom: null as ControlRoom | null,
    cleanupPolicy: null as CleanupPolicy | null,
    cleanupLatestRun: null as CleanupRunDetail | null,
    memoryCleanerSnapshot: nothing,
    memoryCleanerJob: nothing,
    appCachePolicy: nothing,
    appCacheInventory: nothing,
    appCachePlan: nothing,
    appCacheLastJob: nothing,
    batteryOptimizerExecutions: records(),
    assistantSessions: [] as AssistantSession[],
    assistantNotifications: [] as AssistantNotification[],
    cleanupRecommendations: [] as CleanupRecommendation[],
    cleanupRuns: [] as CleanupRun[],
    appCacheExecutions: records(),
    cleanupPendingGb: 0,
    cleanupRecommendationSummary: emptyCleanupSummary(),
    batteryOptimizerMessage: "Battery Optimizer is ready to evaluate this Mac.",
    assistantMessage:
      "Warderlyn Assistant can brief this Mac, stage approvals, and coordinate remediation from one lane.",
    cleanupLastRunLabel: "No cleanup history yet",
    cleanupMessage: "File Cleanup has not synced from this Mac yet.",
    memoryCleanerMessage: "Memory Cleaner is waiting for device health data.",
    appCacheMessage: "App Cache Cleaner has not synced from this Mac yet.",
  };
}

export type SuiteState = ReturnType<typeof initialSuiteState>;
export type SuiteStateKey = keyof SuiteState;

/** The one state object of the suite module; filled by the entry, then only mutated. */
export const suiteState = {} as SuiteState;
