// The operations deck ("Diagnostics & Account"): sign-in state, account, protection runtime,
// platform health and sync counters, redrawn from the page's snapshots after every change.
import { writeLines, writeText } from "../frame/element-text";
import { requireElement } from "../frame/elements";
import { provide } from "../frame/hooks";
import { drawWhenSeen } from "../frame/page-sight";
import { desktopPreferences as prefs, isAuthGateOpen } from "../frame/preferences";
import { moduleTitles } from "../frame/protection-modules";
import { platformHealthDetail, platformHealthLabel } from "../frame/health-text";
import { fillPlatformServiceList, writeHealthLine } from "../frame/refreshes";
import { routeModeLabel } from "../frame/regions";
import { frameState, isConnected } from "../frame/state";
import { formatDateTime, member, titleCase } from "../frame/text";
import { accountPlanTier, planSummary } from "./account";
import { opsState } from "./ops-state";

const none = "--";

export function syncProviderLabel(provider: unknown): string {
  return typeof provider !== "string" || provider === "" || provider === "Warderlyn Desktop"
    ? "Desktop only"
    : provider;
}

/** The account's credit balance in dollars; a missing balance counts as 0. */
export function creditsText(summary: unknown): string {
  const cents = member(summary, "credit_balance_cents") ?? 0;
  return typeof cents === "number" && Number.isFinite(cents) ? `$${(cents / 100).toFixed(2)}` : none;
}

export function entitlementCount(summary: unknown): number {
  const entitlements = member(summary, "entitlements");
  if (Array.isArray(entitlements)) return entitlements.length;
  if (typeof entitlements === "object" && entitlements !== null) return Object.keys(entitlements).length;
  return 0;
}

/** DNS protection: the secure-DNS policy when the agent gave one, else the metrics' flag. */
export function dnsProtectionText(): string {
  const dns = opsState.secureDnsSnapshot;
  if (dns) {
    return [
      dns.policy?.enabled ? "Enabled" : "Paused",
      dns.policy?.enforcement_mode === "monitor" ? "Monitor" : "Enforce",
      `${dns.active_rule_count} rules`,
      dns.policy?.dnssec_validation ? "DNSSEC" : "No DNSSEC",
    ].join(" • ");
  }
  const metrics = opsState.metricsSnapshot;
  return metrics ? (metrics.dns_enabled ? "Enabled" : "Disabled") : none;
}

function authLocked(): boolean {
  return !prefs.authGatePassed || prefs.authMethod === "locked";
}

function lastAuthText(): string {
  if (prefs.lastAuthAt) return formatDateTime(prefs.lastAuthAt);
  return isAuthGateOpen() || isConnected() ? "just now" : none;
}

export function recommendedSetup(): string[] {
  return [
    `Guidance level: ${titleCase(prefs.expertiseLevel)}`,
    `Enabled modules: ${moduleTitles(prefs.businessModules)}`,
    `Browsing protection: ${prefs.netrampartMode === "full" ? "Ads and trackers blocked" : "Focused protection"}`,
    `Connection style: ${routeModeLabel(prefs.routeMode)}`,
    `Traffic lock: ${prefs.enableKillswitch ? "On" : "Off"}`,
    `Smart reroute: ${prefs.autoReroute ? `${titleCase(prefs.rerouteThreshold)} trigger` : "Manual only"}`,
    `Gateway health: ${frameState.gatewayHealthSnapshot?.online ? "Healthy" : "Needs attention"}`,
  ];
}

const preparationSteps = [
  "The account session is confirmed for this device.",
  "Region choices are scored by speed, load, and privacy preferences.",
  "Route protection is applied with traffic lock, DNS, and connection style rules.",
  "Live health signals refresh route recommendations and smart reroute decisions.",
  "Diagnostics stay ready for support and recovery workflows.",
];

function setText(id: string, text: string): void {
  writeText(requireElement(id), text);
}

function fillList(id: string, lines: string[]): void {
  writeLines(requireElement(id), lines);
}

export function renderOpsDeck(): void {
  drawWhenSeen(drawOpsDeck);
}

function drawOpsDeck(): void {
  setText("ops-auth-state", authLocked() ? "Locked" : "Authenticated");
  setText("ops-auth-meta", titleCase(prefs.authMethod));
  setText("ops-auth-last", lastAuthText());

  const summary = frameState.accountSummarySnapshot;
  setText("ops-account-tier", titleCase(accountPlanTier(planSummary()) || prefs.planTier || "free"));
  setText("ops-account-credits", creditsText(summary));
  setText("ops-account-entitlements", String(entitlementCount(summary)));
  // The account summary carries no breach or dark-web figures.
  setText("ops-account-breach", none);
  setText("ops-account-dark-web", none);
  setText("ops-account-provider", syncProviderLabel(member(summary, "sync_provider")));

  const metrics = opsState.metricsSnapshot;
  setText("ops-connected-state", metrics ? (metrics.connected ? "Protected" : "Idle") : none);
  setText("ops-reconnect-attempts", metrics ? String(metrics.reconnect_attempts) : none);
  setText("ops-dns-state", dnsProtectionText());
  setText("ops-killswitch-state", metrics ? (metrics.killswitch_enabled ? "Enabled" : "Disabled") : none);

  const platform = frameState.platformStatusSnapshot;
  writeHealthLine(
    requireElement("ops-platform-summary"),
    platformHealthLabel(platform),
    platformHealthDetail(platform),
  );
  fillPlatformServiceList(requireElement("ops-platform-list"), platform);

  fillList("ops-usecase-list", recommendedSetup());
  fillList(
    "ops-execution-list",
    preparationSteps.map((step, index) => `${index + 1}) ${step}`),
  );

  setText("ops-sync-last", opsState.lastBackendSyncAt ? formatDateTime(opsState.lastBackendSyncAt) : none);
  setText("ops-sync-success", String(opsState.syncSuccessCount));
  setText("ops-sync-failure", String(opsState.syncFailureCount));
  setText("ops-sync-state", opsState.backendSyncState);
  setText("ops-action-output", frameState.opsActionOutput);
}

provide({ renderOpsDeck });
