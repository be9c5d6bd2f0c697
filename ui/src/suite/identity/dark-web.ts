// Dark Web Monitoring, kept entirely by the page: watch targets (only their masked form is ever
// kept) and the exposure alerts a scan raises from fixed texts. Nothing here leaves the program.
import type { Json } from "../../contracts/suite/shared";
import { currentAccountProfile, logActivity, renderSuite } from "../frame";
import { randomId, shortDateLabel } from "../helpers";
import { suiteState } from "../state";
import type { PageState } from "../../contracts/suite";
import { severityLabel, textOf } from "./breach";

export type WatchTargetKind = "email" | "domain" | "username" | "phone";
export type AlertStatus = "open" | "acknowledged" | "resolved";

const page = "dark-web-monitoring";
const hidden = "\u2022\u2022\u2022";
const phonePattern = /^\+?\d[\d()\-\s]+$/;

export function watchTargetKind(text: string): WatchTargetKind {
  const value = text.trim();
  if (value.includes("@")) return "email";
  if (phonePattern.test(value)) return "phone";
  return value.includes(".") ? "domain" : "username";
}

const firstCharacter = (text: string) => Array.from(text)[0] ?? "";

/** The only form of a watch target the page keeps or shows. */
export function maskWatchTarget(text: string): string {
  const value = text.trim();
  if (value === "") return "Hidden";
  switch (watchTargetKind(value)) {
    case "email": {
      const [local = "", domain = ""] = value.split("@");
      if (local === "" || domain === "") return `${firstCharacter(value)}${hidden}`;
      const labels = domain.split(".");
      const last = labels.length > 1 ? labels[labels.length - 1] : "com";
      return `${firstCharacter(local)}${hidden}@${firstCharacter(labels[0]!)}${hidden}.${last}`;
    }
    case "phone": {
      const digits = value.replace(/\D/g, "");
      return digits.length >= 2 ? `${hidden} \u2022\u2022 ${digits.slice(-2)}` : hidden;
    }
    case "domain": {
      const labels = value.split(".");
      return labels.length >= 2
        ? `${firstCharacter(labels[0]!)}${hidden}.${labels[labels.length - 1]}`
        : `${firstCharacter(value)}${hidden}`;
    }
    default:
      return `${Array.from(value).slice(0, 2).join("")}${hidden}`;
  }
}

const kindLabels: Record<string, string> = { email: "Email", domain: "Domain", username: "Username", phone: "Phone" };
export const watchTargetKindLabel = (kind: unknown) =>
  typeof kind === "string" && Object.hasOwn(kindLabels, kind) ? kindLabels[kind]! : "Identity";

const alertStatusLabels: Record<string, string> = { acknowledged: "Acknowledged", resolved: "Resolved", open: "Open" };
export const alertStatusLabel = (status: unknown) =>
  typeof status === "string" && Object.hasOwn(alertStatusLabels, status) ? alertStatusLabels[status]! : "Unknown";
export const isAlertStatus = (value: unknown): value is AlertStatus =>
  typeof value === "string" && Object.hasOwn(alertStatusLabels, value);

const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
/** The stored lists as records; a malformed stored entry is passed over. */
export const watchTargetsOf = (state: PageState): Json[] => state.darkWebWatchTargets.filter(isRecord);
export const alertsOf = (state: PageState): Json[] => state.darkWebAlerts.filter(isRecord);

export const openAlerts = (state: PageState) => alertsOf(state).filter((alert) => alert.status === "open");
export const criticalAlerts = (state: PageState) => openAlerts(state).filter((alert) => alert.severity === "critical");
export const resolvedAlerts = (state: PageState) => alertsOf(state).filter((alert) => alert.status === "resolved");
export const activeTargets = (state: PageState) => watchTargetsOf(state).filter((target) => target.active === true);
export const featuredAlert = (state: PageState): Json | null =>
  openAlerts(state)[0] ??
  alertsOf(state).find((alert) => alert.status === "acknowledged") ??
  alertsOf(state)[0] ??
  null;

export function refreshDarkWebMessage(): void {
  const open = openAlerts(suiteState).length;
  const active = activeTargets(suiteState).length;
  suiteState.darkWebMessage =
    open > 0
      ? `Dark Web Monitoring has ${open} open exposure alert(s) waiting for review.`
      : active > 0
        ? `Dark Web Monitoring is tracking ${active} active identity target(s).`
        : "Dark Web Monitoring is ready for the next identity watch target.";
}

export function addWatchTarget(): void {
  const email = currentAccountProfile().email;
  const answer = window.prompt(
    "Add an email, domain, username, or phone to monitor.",
    email.includes("@") ? email : "",
  );
  if (answer === null || answer.trim() === "") return;
  const kind = watchTargetKind(answer);
  const maskedValue = maskWatchTarget(answer);
  const now = shortDateLabel();
  const target = {
    id: randomId("dwt"),
    monitorType: kind,
    maskedValue,
    sourceLabel: "Desktop add",
    active: true,
    createdAt: now,
    updatedAt: now,
  };
  suiteState.darkWebWatchTargets = [target, ...suiteState.darkWebWatchTargets];
  refreshDarkWebMessage();
  logActivity(
    "Dark web target added",
    `${watchTargetKindLabel(kind)} watch target ${maskedValue} is now monitored from Protection Center.`,
    "success",
    page,
  );
  renderSuite();
}

const scanFindings: Record<"email" | "domain" | "other", Json> = {
  email: {
    severity: "critical",
    riskScore: 91,
    summary: "Fresh credential leak correlated with a monitored mailbox.",
    source: "Credential combo monitor",
    breachName: "Combo list refresh",
  },
  domain: {
    severity: "high",
    riskScore: 78,
    summary: "Domain surfaced in a broker conversation with credential references.",
    source: "Broker forum crawler",
    breachName: "Broker relay thread",
  },
  other: {
    severity: "medium",
    riskScore: 64,
    summary: "Identity handle surfaced in a reseller listing.",
    source: "Marketplace watcher",
    breachName: "Reseller alias watch",
  },
};

export function runDarkWebScan(): void {
  const active = activeTargets(suiteState);
  if (active.length === 0) {
    suiteState.darkWebMessage = "Add or reactivate a watch target before running a dark web scan.";
    renderSuite();
    return;
  }
  const open = openAlerts(suiteState);
  const target = active.find((candidate) => !open.some((alert) => alert.watchTargetId === candidate.id)) ?? active[0]!;
  const kind = target.monitorType === "email" || target.monitorType === "domain" ? target.monitorType : "other";
  const finding = scanFindings[kind];
  const now = shortDateLabel();
  const alert = {
    id: randomId("dwa"),
    watchTargetId: target.id,
    status: "open",
    ...finding,
    occurredAt: now,
    updatedAt: now,
  };
  suiteState.darkWebAlerts = [alert, ...suiteState.darkWebAlerts].slice(0, 12);
  refreshDarkWebMessage();
  logActivity(
    "Dark web scan complete",
    `${textOf(target.maskedValue)} produced a ${severityLabel(finding.severity).toLowerCase()} exposure alert in the desktop identity workspace.`,
    finding.severity === "critical" ? "warn" : "success",
    page,
  );
  renderSuite();
}

export function toggleWatchTarget(id: string): void {
  const target = watchTargetsOf(suiteState).find((candidate) => candidate.id === id);
  if (!target) return;
  const resumed = target.active !== true;
  const changed = { ...target, active: resumed, updatedAt: shortDateLabel() };
  suiteState.darkWebWatchTargets = suiteState.darkWebWatchTargets.map((candidate) =>
    candidate === target ? changed : candidate,
  );
  refreshDarkWebMessage();
  logActivity(
    resumed ? "Dark web target resumed" : "Dark web target paused",
    `${textOf(target.maskedValue)} was ${resumed ? "returned to active monitoring" : "paused"} from Protection Center.`,
    resumed ? "success" : "info",
    page,
  );
  renderSuite();
}

export function setDarkWebAlertStatus(id: string, status: AlertStatus): void {
  const alert = alertsOf(suiteState).find((candidate) => candidate.id === id);
  if (!alert || alert.status === status) return;
  const changed = { ...alert, status, updatedAt: shortDateLabel() };
  suiteState.darkWebAlerts = suiteState.darkWebAlerts.map((candidate) => (candidate === alert ? changed : candidate));
  refreshDarkWebMessage();
  const label = alertStatusLabel(status).toLowerCase();
  logActivity(
    `Dark web alert ${label}`,
    `${textOf(alert.summary)} moved to ${label} from Protection Center.`,
    status === "resolved" ? "success" : "info",
    page,
  );
  renderSuite();
}
