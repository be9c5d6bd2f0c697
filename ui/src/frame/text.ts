// Small text, number and record helpers shared by every dashboard feature.
import { localeDate } from "./locale-format";

/** A member of a reply that may not be an object at all. */
export function member(source: unknown, key: string): unknown {
  return typeof source === "object" && source !== null ? (source as Record<string, unknown>)[key] : undefined;
}

export function errorText(error: unknown, fallback: string): string {
  if (typeof error === "string" && error.length > 0) return error;
  if (typeof error === "object" && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === "string" && message.length > 0) return message;
  }
  return fallback;
}

export function delay(milliseconds: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

export function clampNumber(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** Each hyphen-separated part capitalised, joined by blanks; unlike titleCase, empty parts stay. */
export function capitalizeHyphenParts(text: string): string {
  return String(text ?? "")
    .split("-")
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(" ");
}

export function titleCase(text: string): string {
  return String(text ?? "")
    .split(/[-_\s]+/)
    .filter((part) => part.length > 0)
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(" ");
}

const byteUnits = ["B", "KB", "MB", "GB", "TB"];

export function formatBytes(value: number): string {
  if (typeof value !== "number" || !Number.isFinite(value) || value <= 0) return "0 B";
  let amount = value;
  let unit = 0;
  while (amount >= 1024 && unit < byteUnits.length - 1) {
    amount /= 1024;
    unit += 1;
  }
  const digits = amount >= 10 || unit === 0 ? 0 : 1;
  return `${amount.toFixed(digits)} ${byteUnits[unit]}`;
}

export function formatDateTime(text: string | null | undefined): string {
  if (!text) return "just now";
  const time = Date.parse(text);
  if (Number.isNaN(time)) return text;
  return localeDate(new Date(time));
}

export function normalizePlanTier(text?: string | null): string {
  const tier = (typeof text === "string" ? text : "").trim().toLowerCase();
  return tier || "free";
}

/** Markup is built as text, so every value that did not come from the page's own code goes through this. */
export function escapeHtml(value: unknown): string {
  const text = value === null || value === undefined ? "" : String(value);
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}
