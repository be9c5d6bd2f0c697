// Helpers other pages use to word the threat-intelligence feed and its indicators.
import type { FeedHealth } from "../../contracts/suite/threat-intel";
import { member } from "../../frame/text";
import { ingestedSentence, readFeedHealth } from "./feed-health";

const indicatorTypeLabels: Record<string, string> = {
  sha256: "SHA-256",
  ip: "IP address",
  file_name: "File name",
  domain: "Domain",
  url: "URL",
};

export function indicatorTypeLabel(type: unknown): string {
  const text = typeof type === "string" ? type : "";
  if (text === "") return "Unknown type";
  return Object.hasOwn(indicatorTypeLabels, text) ? indicatorTypeLabels[text]! : text.replace(/[_-]+/g, " ");
}

/** Active and not yet expired; an expiry that is no readable time does not end it. */
export function isIndicatorActive(indicator: unknown, now: number = Date.now()): boolean {
  if (member(indicator, "active") !== true) return false;
  const expiresAt = member(indicator, "expires_at");
  if (expiresAt === undefined || expiresAt === null || expiresAt === "") return true;
  const expiry = Date.parse(String(expiresAt));
  return Number.isNaN(expiry) || expiry > now;
}

const fixedHealth = {
  Unavailable: { detail: "Feed telemetry has not been loaded yet.", tone: "muted" },
  Disabled: { detail: "Threat intelligence feed sync is disabled for this environment.", tone: "muted" },
  Pending: { detail: "Feed configuration exists, but no sync has completed yet.", tone: "muted" },
  Stale: { detail: "The latest successful sync is older than the expected feed interval.", tone: "warn" },
} as const;

export function feedHealth(feed: unknown, now: number = Date.now()): FeedHealth {
  const reading = readFeedHealth(feed, now);
  const { label } = reading;
  if (label === "Healthy") return { label, detail: ingestedSentence(reading.indicatorCount), tone: "ok" };
  if (label === "Degraded" || label === "Recovering") return { label, detail: reading.lastError, tone: "warn" };
  return { label, ...fixedHealth[label] };
}
