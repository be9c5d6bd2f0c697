// The verdict on the threat-intelligence feed, read from the agent's feed reply. The suite's pages
// and the LiveUpdate check word it differently but decide it by the same rules, in this order.
import { member } from "../../frame/text";

export type FeedHealthLabel = "Unavailable" | "Disabled" | "Pending" | "Degraded" | "Stale" | "Recovering" | "Healthy";

export interface FeedHealthReading {
  label: FeedHealthLabel;
  /** The last sync error, for "Degraded" and "Recovering". */
  lastError: string;
  /** The last sync's indicator count, for "Healthy". */
  indicatorCount: number;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function syncError(state: unknown): string {
  const error = member(state, "last_error");
  return typeof error === "string" ? error : "";
}

export function readFeedHealth(reply: unknown, now: number = Date.now()): FeedHealthReading {
  const feed = member(reply, "feed");
  const state = member(feed, "state");
  const lastError = syncError(state);
  const given = Number(member(state, "last_indicator_count"));
  const reading = (label: FeedHealthLabel): FeedHealthReading => ({
    label,
    lastError,
    indicatorCount: Number.isFinite(given) ? given : 0,
  });
  if (!isObject(feed)) return reading("Unavailable");
  if (feed.enabled === false) return reading("Disabled");
  if (!isObject(state)) return reading("Pending");
  const success = Date.parse(String(member(state, "last_success_at") ?? ""));
  if (lastError !== "" && Number.isNaN(success)) return reading("Degraded");
  const minutes = Number(member(member(feed, "configured"), "interval_minutes"));
  const intervalMs = Math.max(1, Number.isFinite(minutes) ? minutes : 1) * 60_000;
  if (!Number.isNaN(success) && now - success > 2 * intervalMs) return reading("Stale");
  if (lastError !== "") return reading("Recovering");
  return reading("Healthy");
}

export function ingestedSentence(count: number): string {
  return `Last sync ingested ${count} indicator${count === 1 ? "" : "s"}.`;
}

/** When the feed was last checked: its last success, else its last fetch, else when the reply was made. */
export function feedCheckedAt(reply: unknown): string | null {
  const state = member(member(reply, "feed"), "state");
  for (const value of [member(state, "last_success_at"), member(state, "last_fetch_at"), member(reply, "generated_at")])
    if (typeof value === "string" && value !== "") return value;
  return null;
}
