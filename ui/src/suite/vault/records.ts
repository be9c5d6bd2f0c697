// Reading the vault's agent records, and the small rules of the page: entry order, the step-up
// session's life, tags, autofill hosts and number answers.
import type { PageState } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";

export const privilegedOperations = ["reveal", "autofill_password", "sync_secrets", "rotate_keys"] as const;
export type PrivilegedOperation = (typeof privilegedOperations)[number];

export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
export const textsOf = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
export const listOf = (value: unknown): Json[] =>
  Array.isArray(value)
    ? value.filter((item): item is Json => typeof item === "object" && item !== null && !Array.isArray(item))
    : [];

export function entryId(entry: unknown): string {
  return textOf(member(entry, "id"));
}

function lastUseKey(entry: Json): string {
  return textOf(entry.last_used_at) || textOf(entry.updated_at) || textOf(entry.created_at);
}

/** Most recently used first; an entry never used counts by its last change. */
export function compareEntriesByLastUse(a: Json, b: Json): number {
  return lastUseKey(b).localeCompare(lastUseKey(a));
}

const weekMs = 604_800_000;

/** Entries used in the last seven days (a use stamped in the future counts too). */
export function countUsedThisWeek(entries: readonly Json[], now = Date.now()): number {
  return entries.filter((entry) => {
    const used = Date.parse(textOf(entry.last_used_at));
    return !Number.isNaN(used) && now - used <= weekMs;
  }).length;
}

export function selectedVaultEntry(state: PageState): Json | null {
  const entries = state.passwordVaultEntries;
  return entries.find((entry) => entryId(entry) === state.passwordVaultSelectedEntryId) ?? entries[0] ?? null;
}

export function findVaultEntry(state: PageState, id: string | undefined): Json | null {
  const named = id ? state.passwordVaultEntries.find((entry) => entryId(entry) === id) : undefined;
  return named ?? selectedVaultEntry(state);
}

/** The stored session while it has uses left and has not expired; it is not cleared by this check. */
export function liveStepUpSession(state: PageState, now = Date.now()): Json | null {
  const session = state.passwordVaultStepUpSession;
  if (!session) return null;
  const uses = session.uses_remaining;
  if (typeof uses !== "number" || !(uses > 0)) return null;
  const expires = Date.parse(textOf(session.expires_at));
  return Number.isNaN(expires) || expires <= now ? null : session;
}

export function sessionToken(session: Json | null): string {
  return textOf(session?.token);
}

export function usesRemaining(session: Json | null): number {
  const uses = session?.uses_remaining;
  return typeof uses === "number" && Number.isFinite(uses) ? uses : 0;
}

/** Lower-case tags of letters, digits and . _ : -, blanks made hyphens, 1 to 32 long, each once. */
export function parseTagList(text: string): string[] {
  const tags: string[] = [];
  for (const piece of text.split(/[,\r\n]+/)) {
    const tag = piece
      .trim()
      .toLowerCase()
      .replace(/\s+/g, "-")
      .replace(/[^a-z0-9._:-]/g, "");
    if (tag.length >= 1 && tag.length <= 32 && !tags.includes(tag)) tags.push(tag);
  }
  return tags;
}

/** The host (and port) of an address or bare host name, lower-cased. */
export function normalizeAutofillHost(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  try {
    return new URL(trimmed.includes("://") ? trimmed : `https://${trimmed}`).host.toLowerCase();
  } catch {
    return trimmed.toLowerCase();
  }
}

const operationLabels: Record<string, string> = {
  reveal: "Reveal secrets",
  autofill_password: "Autofill passwords",
  sync_secrets: "Sync decrypted secrets",
  rotate_keys: "Rotate vault keys",
};

export function stepUpOperationLabel(code: string): string {
  return Object.hasOwn(operationLabels, code) ? operationLabels[code]! : code;
}

const decimalNumber = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/** A decimal answer rounded down and kept in range; empty, zero or not a number gives the default. */
export function numberAnswer(answer: string, fallback: number, min: number, max: number): number {
  const text = answer.trim();
  const value = decimalNumber.test(text) ? Number(text) : 0;
  const chosen = value === 0 ? fallback : Math.floor(value);
  return Math.min(max, Math.max(min, chosen));
}
