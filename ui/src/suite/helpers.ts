// Markup and text helpers shared by every suite page. Markup is built as text, so every value
// that did not come from this file goes through escapeHtml.

import { localeNumber, localeDate } from "../frame/locale-format";
import { escapeHtml } from "../frame/text";

export { escapeHtml };

const dataNamePattern = /^[A-Za-z0-9_-]+$/;

export type DataArguments = Record<string, string | number | boolean | null | undefined>;

/**
 * A button of the delegated dispatcher. Data names are written as given; the browser lower-cases
 * attribute names, so `dryRun` arrives as `dataset.dryrun`.
 */
export function actionButtonHtml(
  action: string,
  label: string,
  className = "suite-mini-btn",
  data: DataArguments = {},
  disabled = false,
): string {
  // A name is markup too and escaping cannot make one safe, so only plain names are written.
  const attributes = Object.entries(data)
    .filter(([name]) => dataNamePattern.test(name))
    .map(([name, value]) => ` data-${name}="${escapeHtml(value)}"`)
    .join("");
  return (
    `<button type="button" class="${escapeHtml(className)}" data-suite-action="${escapeHtml(action)}"` +
    `${attributes}${disabled ? " disabled" : ""}>${escapeHtml(label)}</button>`
  );
}

/** A page's refresh button: "Refreshing..." and disabled while its load runs. */
export const refreshButtonHtml = (action: string, loading: boolean): string =>
  actionButtonHtml(action, loading ? "Refreshing..." : "Refresh", "suite-mini-btn", {}, loading);

export function gotoButtonHtml(page: string, label: string, className = "suite-mini-btn"): string {
  return actionButtonHtml("goto", label, className, { page });
}

export function toggleButtonHtml(key: string, on: boolean): string {
  const state = on ? "on" : "off";
  return (
    `<button type="button" class="suite-toggle ${state}" data-suite-action="toggle" data-key="${escapeHtml(key)}"` +
    ` aria-pressed="${on ? "true" : "false"}">${on ? "On" : "Off"}</button>`
  );
}

export function shortDateLabel(date: Date = new Date()): string {
  return localeDate(date, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
}

export function dateLabel(text: unknown): string {
  if (typeof text !== "string" || text === "") return "Unavailable";
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? "Unavailable" : shortDateLabel(date);
}

export function randomId(prefix: string): string {
  return `${prefix}-${Math.random().toString(36).slice(2, 8)}`;
}

export function versionOrUnknown(text: unknown): string {
  const trimmed = typeof text === "string" ? text.trim() : "";
  return trimmed || "unknown";
}

const localDeviceIds = new Set(["desktop", "desktopprimary", "thismac", "localdesktop"]);

export function deviceDisplayName(deviceId: unknown): string {
  const trimmed = typeof deviceId === "string" ? deviceId.trim() : "";
  const compact = trimmed.toLowerCase().replace(/[^a-z0-9]/g, "");
  if (trimmed === "" || localDeviceIds.has(compact)) return "This Mac";
  return trimmed
    .replace(/[_-]+/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function reconnectPendingMessage(moduleName: string): string {
  return `${moduleName} will finish loading after Desktop Protection reconnects.`;
}

export function unavailableMessage(moduleName: string): string {
  return `${moduleName} is temporarily unavailable. Refresh Desktop health and try again.`;
}

export function isPlaceholderMessage(value: unknown): boolean {
  if (typeof value !== "string") return true;
  return value.trim() === "" || value.startsWith("Ready to refresh ");
}

const byteUnits = ["B", "KB", "MB", "GB", "TB"] as const;
const gibibyte = 1024 ** 3;

export function formatByteSize(bytes: unknown): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let amount = bytes;
  let unit = 0;
  while (amount >= 1024 && unit < byteUnits.length - 1) {
    amount /= 1024;
    unit += 1;
  }
  const digits = bytes >= gibibyte ? 2 : 1;
  return `${localeNumber(amount, { maximumFractionDigits: digits })} ${byteUnits[unit]}`;
}

/** A machine value in words: runs of "_" or "-" become one blank and every word starts upper-case. */
export function wordLabel(value: unknown, empty = "Unknown"): string {
  if (typeof value !== "string" || value === "") return empty;
  return value
    .replace(/[_-]+/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

/** A sorted copy, greatest text first (ISO times sort newest first); equal texts keep their order. */
export function byTextDescending<T>(items: readonly T[], key: (item: T) => string): T[] {
  return [...items].sort((left, right) => {
    const a = key(left);
    const b = key(right);
    return a < b ? 1 : a > b ? -1 : 0;
  });
}

/**
 * The items of a typed list: split at line breaks and commas (or the separators given), trimmed,
 * blanks dropped, and a later item dropped when it equals an earlier one whatever its case.
 */
export function uniqueEntries(text: string, separators: RegExp = /[\r\n,]+/): string[] {
  const seen = new Set<string>();
  const entries: string[] = [];
  for (const piece of text.split(separators)) {
    const entry = piece.trim();
    if (entry === "" || seen.has(entry.toLowerCase())) continue;
    seen.add(entry.toLowerCase());
    entries.push(entry);
  }
  return entries;
}

/** A two-column table of labels and values, both escaped. */
export function keyValueTableHtml(rows: readonly (readonly [string, string])[]): string {
  const cells = rows
    .map(
      ([label, value]) =>
        `<div class="suite-table-row"><span>${escapeHtml(label)}</span><span>${escapeHtml(value)}</span></div>`,
    )
    .join("");
  return `<div class="suite-table">${cells}</div>`;
}

/** The placeholder card of an empty list: an illustration word, a heading and a sentence. */
export function emptyCardHtml(illustration: string, title: string, text: string): string {
  return `<div class="suite-empty-card compact">
    <div class="suite-illustration">${escapeHtml(illustration)}</div>
    <h4>${escapeHtml(title)}</h4>
    <p class="suite-muted">${escapeHtml(text)}</p>
  </div>`;
}
