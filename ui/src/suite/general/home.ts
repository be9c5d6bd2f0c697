// Home: a calm basic form for ordinary users, and the expert workspace with summary cards, the
// assistant lane, the ML inbox and a right rail with the control panel and the inbox.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { FeedHealth } from "../../contracts/suite/threat-intel";
import { member } from "../../frame/text";
import { activeScamDefensesCount, browserExtensionsInstalledCount, currentCleanupScheduleLabel } from "../derived";
import { actionButtonHtml, escapeHtml, formatByteSize, gotoButtonHtml, refreshButtonHtml } from "../helpers";
import type { KeyOf } from "../module-update";
import { isNotCurrent, notCurrentClass, notCurrentPill } from "../page-parts";

export function isExpertHome(state: PageState): boolean {
  return state.toggles.expert_mode === true;
}

/** The modules Home loads: while any of them failed its latest load, Home confirms nothing. */
const homeModules: KeyOf<boolean>[] = [
  "assistantLoading",
  "mlInboxLoading",
  "scamProtectionLoading",
  "threatIntelLoading",
  "dlpLoading",
  "cloudBackupLoading",
  "antivirusSyncing",
  "antiMalwareLoading",
  "batteryOptimizerLoading",
  "memoryCleanerLoading",
  "cleanupLoading",
  "appCacheLoading",
];

/** What the scam defences are read from. */
const scamModules: KeyOf<boolean>[] = ["scamProtectionLoading", "safeWebLoading", "safeSmsLoading", "safeEmailLoading"];

function basicHomeHtml(state: PageState, view: SuiteView): string {
  if (isNotCurrent(state, view, ...homeModules)) {
    return `<section class="suite-home-layout suite-basic-home suite-not-current">
    <div class="suite-basic-center">
      <div class="suite-hero-icon">\u{1F6E1}\u{FE0F}</div>
      <h2>Protection cannot be confirmed</h2>
      <p>Warderlyn could not read the latest protection status on this Mac. This page updates as soon as the protection service answers again.</p>
    </div>
  </section>`;
  }
  return `<section class="suite-home-layout suite-basic-home">
    <div class="suite-basic-center">
      <div class="suite-hero-icon">\u{1F6E1}\u{FE0F}</div>
      <h2>Warderlyn Active</h2>
      <p>Warderlyn is autonomously securing your local traffic and blocking threats. No manual intervention required.</p>
    </div>
  </section>`;
}

function feedHealth(state: PageState, view: SuiteView): FeedHealth {
  return (
    view.operations.feedHealth?.(state.threatIntelFeed) ?? {
      label: "Unavailable",
      detail: "Feed telemetry has not been loaded yet.",
      tone: "muted",
    }
  );
}

function summaryCardHtml(title: string, text: string, row: string, tone: string, notCurrent: boolean): string {
  return `<article class="suite-card${notCurrentClass(notCurrent)}">
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
    ${notCurrentPill(notCurrent)}
    <div class="suite-muted-row${tone ? ` ${escapeHtml(tone)}` : ""}">${escapeHtml(row)}</div>
  </article>`;
}

function summaryCardsHtml(state: PageState, view: SuiteView): string {
  const defenses = activeScamDefensesCount(state, view.operations);
  const scam = summaryCardHtml(
    "Scam coverage",
    `${defenses} of 4 scam defenses active.`,
    `Last review: ${state.lastScamInvestigation}`,
    defenses >= 3 ? "ok" : "warn",
    isNotCurrent(state, view, ...scamModules),
  );
  const feedNotCurrent = isNotCurrent(state, view, "threatIntelLoading");
  const liveUpdate = state.threatIntelLoading
    ? summaryCardHtml(
        "LiveUpdate",
        "Syncing protection updates for this Mac.",
        "Checking desktop update readiness...",
        "",
        feedNotCurrent,
      )
    : summaryCardHtml(
        "LiveUpdate",
        state.liveUpdateMessage,
        `Checked ${state.liveUpdateLabel} \u2022 v${state.liveUpdateVersion}`,
        feedHealth(state, view).tone,
        feedNotCurrent,
      );
  const cleanupNotCurrent = isNotCurrent(state, view, "cleanupLoading");
  const reclaim = Number(member(state.cleanupRecommendationSummary, "projectedReclaimedBytes"));
  const cleanup = state.cleanupLoading
    ? summaryCardHtml(
        "Cleanup queue",
        "Syncing cleanup workspace for this Mac.",
        "Refreshing reclaim recommendations",
        "",
        cleanupNotCurrent,
      )
    : summaryCardHtml(
        "Cleanup queue",
        `${formatByteSize(reclaim)} ready to reclaim.`,
        currentCleanupScheduleLabel(state),
        "warn",
        cleanupNotCurrent,
      );
  return `<div class="suite-three-col">${scam}${liveUpdate}${cleanup}</div>`;
}

function assistantLaneHtml(state: PageState, view: SuiteView): string {
  if (view.operations.assistantLanePanelHtml) return view.operations.assistantLanePanelHtml(state, view);
  return `<article class="suite-card">
    <h3>Assistant lane</h3>
    <p class="suite-muted">${escapeHtml(state.assistantMessage)}</p>
  </article>`;
}

const mlEmpty = {
  emptyTitle: "No ML verdicts queued",
  emptyDetail: "Recent model explanations and operator-safe actions will appear here.",
};

function mlVerdictsHtml(state: PageState, view: SuiteView): string {
  const { operations } = view;
  if (operations.mlVerdictCardsHtml)
    return operations.mlVerdictCardsHtml(state, state.mlInbox, { ...mlEmpty, limit: 3 });
  return `<div class="suite-empty-state">
    <span class="suite-feature-icon">ML</span>
    <h4>${escapeHtml(mlEmpty.emptyTitle)}</h4>
    <p class="suite-muted">${escapeHtml(mlEmpty.emptyDetail)}</p>
  </div>`;
}

function mlInboxCardHtml(state: PageState, view: SuiteView): string {
  const verdicts = Array.isArray(state.mlInbox) ? state.mlInbox : [];
  const critical = verdicts.filter((verdict) => Number(member(verdict, "final_score")) >= 90).length;
  const fallback = verdicts.filter((verdict) => member(verdict, "external_model_score") == null).length;
  const loading = state.mlInboxLoading;
  const notCurrent = isNotCurrent(state, view, "mlInboxLoading");
  return `<article class="suite-card${notCurrentClass(notCurrent)}">
    <div class="suite-inline-head">
      <h3>ML Inbox</h3>${notCurrentPill(notCurrent)}
      <span class="suite-muted">${escapeHtml(loading ? "Syncing" : `${critical} critical \u2022 ${fallback} fallback`)}</span>
    </div>
    <p>${escapeHtml(state.mlInboxMessage)}</p>
    <div class="suite-inline-actions">
      ${refreshButtonHtml("ml-refresh", loading)}
      ${gotoButtonHtml("security", "Open Security")}
    </div>
    ${mlVerdictsHtml(state, view)}
  </article>`;
}

export interface ControlPanelCard {
  title: string;
  detail: string;
  page: string;
  label: string;
  tone: "alert" | "warn" | "ok" | "";
  /** Drawn from a module whose latest load failed. */
  notCurrent: boolean;
}

export function controlPanelCards(s: PageState, view: SuiteView): ControlPanelCard[] {
  const pendingApprovals = view.operations.pendingAssistantApprovals?.(s) ?? [];
  const unread = s.assistantNotifications.some((notification) => member(notification, "status") === "unread");
  const blocks = view.operations.scamBlockCount?.(s) ?? 0;
  const defenses = activeScamDefensesCount(s, view.operations);
  const dlpAlert = s.dlpIncidents.some(
    (incident) =>
      member(incident, "status") !== "resolved" && ["critical", "high"].includes(String(member(incident, "severity"))),
  );
  const dlpEnforced = member(member(s.dlpPolicy, "policy"), "mode") === "enforce";
  const extensions = browserExtensionsInstalledCount(s);
  return [
    {
      title: "Assistant lane",
      detail: s.assistantLoading ? "Syncing specialist runs" : s.assistantMessage,
      page: "home",
      label: "Review lane",
      tone: pendingApprovals.length > 0 ? "alert" : unread ? "warn" : "ok",
      notCurrent: isNotCurrent(s, view, "assistantLoading"),
    },
    {
      title: "Scans",
      detail: s.antivirusSyncing ? "Refreshing scan history" : `Last scan ${s.lastSmartScanLabel}`,
      page: "security-scans",
      label: "Run scan",
      tone: "",
      notCurrent: isNotCurrent(s, view, "antivirusSyncing"),
    },
    {
      title: "Scam Protection",
      detail: s.scamProtectionLoading ? "Refreshing scam protection state" : s.scamProtectionMessage,
      page: "scam-protection",
      label: "Review",
      tone: blocks > 0 ? "alert" : defenses >= 3 ? "ok" : "",
      notCurrent: isNotCurrent(s, view, ...scamModules),
    },
    {
      title: "Cloud Backup",
      detail: s.cloudBackupLoading
        ? "Syncing backup protection"
        : s.backupEnabled
          ? `Last recovery point ${s.backupLastRunLabel}`
          : s.cloudBackupMessage,
      page: "cloud-backup",
      label: s.backupEnabled ? "Open" : "Configure",
      tone: s.backupEnabled ? "ok" : "",
      notCurrent: isNotCurrent(s, view, "cloudBackupLoading"),
    },
    {
      title: "Data Loss Prevention",
      detail: s.dlpLoading ? "Refreshing transfer controls" : s.dlpMessage,
      page: "data-loss-prevention",
      label: "Review",
      tone: dlpAlert ? "alert" : dlpEnforced ? "ok" : "",
      notCurrent: isNotCurrent(s, view, "dlpLoading"),
    },
    {
      title: "Browser Extensions",
      detail: `${extensions} of 3 browser protections installed`,
      page: "browser-extensions",
      label: "Manage",
      tone: extensions === 3 ? "ok" : "alert",
      // Kept by this page alone.
      notCurrent: false,
    },
  ];
}

function controlPanelHtml(state: PageState, view: SuiteView): string {
  return controlPanelCards(state, view)
    .map(
      (card) => `<article class="suite-side-card${card.tone ? ` ${card.tone}` : ""}${notCurrentClass(card.notCurrent)}">
        <span class="suite-side-dot" aria-hidden="true"></span>
        <div><h4>${escapeHtml(card.title)}</h4><p class="suite-muted">${escapeHtml(card.detail)}</p>${notCurrentPill(card.notCurrent)}</div>
        ${gotoButtonHtml(card.page, card.label)}
      </article>`,
    )
    .join("");
}

export function inboxListHtml(state: PageState): string {
  if (state.inbox.length === 0) {
    return `<div class="suite-empty-state">
      <h4>All caught up</h4>
      <p class="suite-muted">Actionable alerts and workflow handoffs will appear here.</p>
    </div>`;
  }
  return state.inbox
    .map((entry) => {
      const open =
        entry.ctaLabel && entry.ctaPage
          ? gotoButtonHtml(entry.ctaPage, entry.ctaLabel)
          : `<span class="suite-muted">Logged</span>`;
      return `<article class="suite-side-card ${escapeHtml(entry.tone)}">
        <span class="suite-side-dot" aria-hidden="true"></span>
        <div><h4>${escapeHtml(entry.title)}</h4><p class="suite-muted">${escapeHtml(entry.detail)}</p></div>
        <div class="suite-inline-actions">${open}${actionButtonHtml("dismiss-inbox-item", "Dismiss", "suite-mini-btn", { id: entry.id })}</div>
      </article>`;
    })
    .join("");
}

function rightRailHtml(state: PageState, view: SuiteView): string {
  const tab = state.homePanelTab;
  const segment = (value: "control" | "inbox", label: string) =>
    actionButtonHtml("home-panel", label, tab === value ? "active" : "", { tab: value });
  return `<aside class="suite-right-rail">
    <div class="suite-segmented">${segment("control", "Control Panel")}${segment("inbox", "Inbox")}</div>
    <div class="suite-side-scroll">${tab === "inbox" ? inboxListHtml(state) : controlPanelHtml(state, view)}</div>
  </aside>`;
}

function expertHomeHtml(state: PageState, view: SuiteView): string {
  const { connected, region } = view;
  return `<section class="suite-home-layout">
    <div class="suite-main-panel">
      <div class="suite-hero-icon">${connected ? "VPN" : "CTL"}</div>
      <h2>Protection Center</h2>
      <p>Manage routing, protection modules, recovery steps, and support flows from one workspace.</p>
      <div class="suite-device-row">
        <span>${escapeHtml(view.account.seatsLabel)}</span>
        <span>Region: ${escapeHtml(region)}</span>
      </div>
      <div class="suite-pill-row">
        <span class="suite-pill ${connected ? "on" : "off"}">${connected ? "VPN route active" : "VPN route idle"}</span>
        ${gotoButtonHtml("privacy", "Open Secure VPN", "suite-text-link")}
      </div>
      ${summaryCardsHtml(state, view)}
      ${assistantLaneHtml(state, view)}
      ${mlInboxCardHtml(state, view)}
    </div>
    ${rightRailHtml(state, view)}
  </section>`;
}

export function homePageHtml(state: PageState, view: SuiteView): string {
  return isExpertHome(state) ? expertHomeHtml(state, view) : basicHomeHtml(state, view);
}
