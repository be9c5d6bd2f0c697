// What several adapters shape the same way: the record lists of replies, cleaned text lists,
// whole numbers kept in a range, the metadata record some agent requests carry and random keys.
import type { Json } from "../contracts/suite/shared";
import { buildMode, desktopPreferences } from "../frame/preferences";
import { routeState } from "../frame/state";
import { member } from "../frame/text";

/** The records of a reply's list member; a missing list, or an entry that is no record, is left out. */
export function recordsOf(reply: unknown, key: string): Json[] {
  const list = member(reply, key);
  if (!Array.isArray(list)) return [];
  return list.filter((entry): entry is Json => typeof entry === "object" && entry !== null && !Array.isArray(entry));
}

/** Each text trimmed; empty ones and later repeats (compared after trimming, with case) dropped. */
export function uniqueTrimmed(values: unknown): string[] {
  if (!Array.isArray(values)) return [];
  const kept: string[] = [];
  for (const value of values) {
    if (typeof value !== "string") continue;
    const text = value.trim();
    if (text !== "" && !kept.includes(text)) kept.push(text);
  }
  return kept;
}

/** The value rounded down and kept within min..max; the fallback when it is not a finite number. */
export function wholeInRange(value: unknown, fallback: number, min: number, max = Number.MAX_SAFE_INTEGER): number {
  const number = typeof value === "number" && Number.isFinite(value) ? Math.floor(value) : fallback;
  return Math.min(max, Math.max(min, number));
}

export function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

export function trimmedOrNull(value: unknown): string | null {
  return trimmedText(value) || null;
}

/** A lower-case random UUID; built from random bytes where the window offers no UUID source. */
export function randomUuid(): string {
  if (typeof globalThis.crypto?.randomUUID === "function") return globalThis.crypto.randomUUID().toLowerCase();
  const bytes = new Uint8Array(16);
  if (typeof globalThis.crypto?.getRandomValues === "function") globalThis.crypto.getRandomValues(bytes);
  else for (let index = 0; index < bytes.length; index++) bytes[index] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** The account e-mail of the preferences, null when there is none. */
export function accountEmailOrNull(): string | null {
  return desktopPreferences.email || null;
}

/** The metadata record attached to agent requests made from the suite; `extra` keys come last and win. */
export function requestMetadata(extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    surface: "desktop_suite",
    app_variant: buildMode,
    region: routeState.selectedRegion.name,
    account_email: accountEmailOrNull(),
    ...extra,
  };
}
