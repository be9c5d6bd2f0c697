// Threat intelligence and LiveUpdate.
import type { Json, RefreshOperation } from "./shared";

export interface ThreatIntelState {
  stats: Json | null;
  indicators: Json[];
  feed: Json | null;
}

export interface LiveUpdateResult {
  checkedAtLabel: string;
  appVersion: string;
  summary: string;
  status: "current" | "needs-attention" | "update-available" | "unavailable";
}

export interface FeedHealth {
  label: string;
  detail: string;
  tone: "muted" | "warn" | "ok";
}

export interface ThreatIntelSuiteMembers {
  loadThreatIntelState(): Promise<ThreatIntelState>;
  /** Does not reject for a failed command; the result says what could be checked. */
  onRunLiveUpdate(): Promise<LiveUpdateResult>;
}

export interface ThreatIntelOperations {
  /** The verdict on a feed object (or on nothing loaded yet). */
  feedHealth(feed: unknown): FeedHealth;
  indicatorTypeLabel(type: unknown): string;
  isIndicatorActive(indicator: unknown): boolean;
  /** The LiveUpdate run; never rejects. */
  performLiveUpdate(): Promise<unknown>;
}

export interface ThreatIntelRefreshes {
  refreshThreatIntel: RefreshOperation;
}

export type ThreatIntelAction = "liveupdate-run";
