// Words for scan jobs and malware verdicts, shared by the pages and the adapters that write the
// status lines.
import type { ScanJobSummary } from "../../contracts/suite/scans";
import { dateLabel } from "../helpers";

/** Runs of "_" or "-" become one blank and every word starts with a capital; nothing is "Unknown". */
export function humanizeLabel(value: unknown): string {
  if (value === null || value === undefined) return "Unknown";
  return String(value)
    .replace(/[_-]+/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function scanPresetLabel(preset: unknown): string {
  if (preset === "quick") return "Quick Scan";
  if (preset === "full") return "Full Scan";
  if (preset === "targeted") return "Targeted Scan";
  return "Smart Scan";
}

/** The Scans page's line for one preset: the latest job of that type, when it is one. */
export function scanJobSummary(job: ScanJobSummary | null, scanType: "quick" | "full"): string {
  if (!job || job.scanType !== scanType) return `No previous ${scanType} scan`;
  const when = dateLabel(job.completedAt ?? job.startedAt);
  if (job.status === "completed") return `${when} \u2022 ${job.filesScanned} files`;
  return `${humanizeLabel(job.status)} \u2022 ${when}`;
}

const verdictLabels: Record<string, string> = { clean: "Clean", suspicious: "Suspicious", malicious: "Malicious" };
const severityLabels: Record<string, string> = { low: "Low", medium: "Medium", high: "High", critical: "Critical" };
const scanModeLabels: Record<string, string> = {
  real_time: "Real-time",
  scheduled: "Scheduled",
  on_demand: "On-demand",
};

const fromTable = (table: Record<string, string>, value: unknown) =>
  typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : "Unknown";

export const verdictLabel = (verdict: unknown) => fromTable(verdictLabels, verdict);
export const severityLabel = (severity: unknown) => fromTable(severityLabels, severity);
export const scanModeLabel = (mode: unknown) => fromTable(scanModeLabels, mode);

export function malwareFamilyLabel(family: unknown): string {
  const text = typeof family === "string" ? family : "";
  if (text === "" || text === "unknown_behavior") return "Unknown behavior";
  return humanizeLabel(text);
}

/** A risk score as the agent gave it; "--" when it gave none. */
export function riskScoreText(score: unknown): string {
  return typeof score === "number" && Number.isFinite(score) ? String(score) : "--";
}
