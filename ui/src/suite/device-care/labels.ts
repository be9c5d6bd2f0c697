// Labels of the device-care pages: machine values as words, categories, risks, modes and statuses.
import { textOf } from "../../frame/json-fields";

/** Runs of "_" or "-" become one blank and every word starts upper-case: in_progress, In Progress. */
export function wordLabel(value: unknown): string {
  return textOf(value)
    .replace(/[_-]+/g, " ")
    .replace(/[A-Za-z0-9]+/g, (word) => word.charAt(0).toUpperCase() + word.slice(1));
}

const cleanupCategories: Record<string, string> = {
  temp: "Temporary files",
  temp_file: "Temporary files",
  log: "Logs",
  log_file: "Logs",
  cache: "Caches",
  cache_file: "Caches",
  junk: "Downloads and trash",
  crash_dump: "Crash reports",
  installer_residue: "Installer residue",
  duplicate: "Duplicates",
};

/** The label of a value in `table`, compared exactly, else `fallback` of the value. */
function lookup(table: Record<string, string>, value: unknown, fallback: (value: unknown) => string): string {
  return typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : fallback(value);
}

export const cleanupCategoryLabel = (category: unknown) => lookup(cleanupCategories, category, wordLabel);

export const appCacheEntryLabel = (appId: unknown, cacheType: unknown) => `${wordLabel(appId)} ${wordLabel(cacheType)}`;

export function appCachePathLabel(metadata: unknown, pathHash: unknown): string {
  const path = textOf((metadata as Record<string, unknown> | null)?.path).trim();
  return path || textOf(pathHash);
}

const appCacheRisks: Record<string, string> = { low: "Low risk", medium: "Medium risk", high: "High risk" };

export const appCacheRiskLabel = (risk: unknown) =>
  lookup(appCacheRisks, textOf(risk).trim().toLowerCase(), () => wordLabel(risk));

const pressureBands: Record<string, string> = {
  nominal: "Nominal",
  elevated: "Elevated",
  high: "High",
  critical: "Critical",
};

export const pressureBandLabel = (band: unknown) => lookup(pressureBands, band, () => "Unknown");

/** A percentage rounded to a whole number, halves up; "Unavailable" for anything but a number. */
export function percentLabel(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? `${Math.round(value)}%` : "Unavailable";
}

export const fieldWordLabel = (value: unknown) => wordLabel(value ?? "unknown");

export const processKindLabel = (kind: unknown) => wordLabel(kind ?? "background");

const unknown = () => "Unknown";

export const batteryModeLabel = (mode: unknown) =>
  lookup({ efficiency: "Efficiency", balanced: "Balanced", performance: "Performance" }, mode, unknown);

export const riskLevelLabel = (risk: unknown) =>
  lookup({ none: "None", low: "Low", medium: "Medium", high: "High", critical: "Critical" }, risk, unknown);

export const batteryActionStatusLabel = (status: unknown) =>
  lookup(
    {
      recommended: "Recommended",
      applied: "Applied",
      skipped: "Skipped",
      failed: "Failed",
      completed: "Completed",
      running: "Running",
    },
    status,
    unknown,
  );

export const batteryTriggerLabel = (trigger: unknown) =>
  lookup(
    { battery_low: "Battery low", thermal_event: "Thermal event", scheduled: "Scheduled", on_demand: "On demand" },
    trigger,
    unknown,
  );

const nextModes: Record<string, string> = { efficiency: "balanced", balanced: "performance" };

/** The optimizer mode after `mode`: efficiency, balanced, performance, then efficiency again. */
export const nextBatteryMode = (mode: unknown) => lookup(nextModes, mode, () => "efficiency");
