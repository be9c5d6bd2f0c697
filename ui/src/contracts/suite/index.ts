// The suite's contract with the main page and between its families, composed from one file per
// family. A family declares in its own file the suite API members its adapters answer, the
// helpers it offers other pages, its refreshes of the loader table and its action names; this
// file only joins them, so a name that no family declares does not compile anywhere.
import type { AccountAction, AccountOperations, AccountSuiteMembers } from "./account";
import type { AssistantAction, AssistantOperations, AssistantRefreshes, AssistantSuiteMembers } from "./assistant";
import type { BackupAction, BackupRefreshes, BackupSuiteMembers } from "./backup";
import type { CalendarAction, CalendarRefreshes, CalendarSuiteMembers } from "./calendar";
import type {
  DeviceCareAction,
  DeviceCareOperations,
  DeviceCareRefreshes,
  DeviceCareSuiteMembers,
} from "./device-care";
import type { DlpAction, DlpRefreshes, DlpSuiteMembers } from "./dlp";
import type { EraserAction, EraserRefreshes, EraserSuiteMembers } from "./eraser";
import type { FirewallAction, FirewallRefreshes, FirewallSuiteMembers } from "./firewall";
import type { FrameAction, FrameOperations, FrameSuiteMembers } from "./frame";
import type { IdentityAction, IdentityRefreshes, IdentitySuiteMembers } from "./identity";
import type {
  IncidentResponseAction,
  IncidentResponseOperations,
  IncidentResponseRefreshes,
  IncidentResponseSuiteMembers,
} from "./incident-response";
import type {
  MlVerdictsAction,
  MlVerdictsOperations,
  MlVerdictsRefreshes,
  MlVerdictsSuiteMembers,
} from "./ml-verdicts";
import type {
  PrivateBrowserAction,
  PrivateBrowserOperations,
  PrivateBrowserRefreshes,
  PrivateBrowserSuiteMembers,
} from "./private-browser";
import type { SafeWebAction, SafeWebRefreshes, SafeWebSuiteMembers } from "./safe-web";
import type { ScamAction, ScamOperations, ScamRefreshes, ScamSuiteMembers } from "./scam";
import type { ScansAction, ScansRefreshes, ScansSuiteMembers } from "./scans";
import type {
  ThreatIntelAction,
  ThreatIntelOperations,
  ThreatIntelRefreshes,
  ThreatIntelSuiteMembers,
} from "./threat-intel";
import type { VaultAction, VaultRefreshes, VaultSuiteMembers } from "./vault";
import type { WifiAction, WifiRefreshes, WifiSuiteMembers } from "./wifi";

export type { ActionHandler, RefreshOperation } from "./shared";
export type { PageRenderer, PageState, SuitePage, SuiteView } from "./pages";

/**
 * The object the main page hands to the suite. The main page builds it from what the feature
 * modules provided, so at run time any member may be missing: the suite reads it as
 * `Partial<SuiteApi>` and checks each member before calling it.
 */
export interface SuiteApi
  extends
    FrameSuiteMembers,
    AccountSuiteMembers,
    ScansSuiteMembers,
    ThreatIntelSuiteMembers,
    IncidentResponseSuiteMembers,
    MlVerdictsSuiteMembers,
    FirewallSuiteMembers,
    WifiSuiteMembers,
    IdentitySuiteMembers,
    VaultSuiteMembers,
    BackupSuiteMembers,
    PrivateBrowserSuiteMembers,
    ScamSuiteMembers,
    SafeWebSuiteMembers,
    CalendarSuiteMembers,
    DlpSuiteMembers,
    EraserSuiteMembers,
    DeviceCareSuiteMembers,
    AssistantSuiteMembers {}

export type SuiteApiMemberName = keyof SuiteApi;

/** Helpers that one family owns and other pages call. */
export interface SuiteOperations
  extends
    FrameOperations,
    AccountOperations,
    ThreatIntelOperations,
    IncidentResponseOperations,
    MlVerdictsOperations,
    PrivateBrowserOperations,
    ScamOperations,
    DeviceCareOperations,
    AssistantOperations {}

/** The refreshes the loader table starts by page. */
export interface SuiteRefreshes
  extends
    ScansRefreshes,
    ThreatIntelRefreshes,
    IncidentResponseRefreshes,
    MlVerdictsRefreshes,
    FirewallRefreshes,
    WifiRefreshes,
    IdentityRefreshes,
    VaultRefreshes,
    BackupRefreshes,
    PrivateBrowserRefreshes,
    ScamRefreshes,
    SafeWebRefreshes,
    CalendarRefreshes,
    DlpRefreshes,
    EraserRefreshes,
    DeviceCareRefreshes,
    AssistantRefreshes {}

export type RefreshName = keyof SuiteRefreshes;

/** Every `data-suite-action` value a suite page may emit. */
export type SuiteAction =
  | FrameAction
  | AccountAction
  | ScansAction
  | ThreatIntelAction
  | IncidentResponseAction
  | MlVerdictsAction
  | FirewallAction
  | WifiAction
  | IdentityAction
  | VaultAction
  | BackupAction
  | PrivateBrowserAction
  | ScamAction
  | SafeWebAction
  | CalendarAction
  | DlpAction
  | EraserAction
  | DeviceCareAction
  | AssistantAction;
