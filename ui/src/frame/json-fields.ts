// Reading agent replies member by member: a member of the wrong kind reads as its empty value, so
// one missing or odd field never fails a whole page.
export type Json = Record<string, unknown>;

export const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const recordOf = (value: unknown): Json => (isRecord(value) ? value : {});

/** The reply itself when it is an object, else null (the agent had nothing to send). */
export const recordOrNull = (value: unknown): Json | null => (isRecord(value) ? value : null);

export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

export const numberOf = (value: unknown, fallback = 0): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;

/** The list itself when it is one; its entries are as they came. */
export const listOf = <T = unknown>(value: T[] | unknown): T[] => (Array.isArray(value) ? value : []);

export const recordsOf = (value: unknown): Json[] => listOf(value).filter(isRecord);

export const textsOf = (value: unknown): string[] =>
  listOf(value).filter((item): item is string => typeof item === "string");

/** The trimmed text, or null when nothing is left: how optional texts travel to the agent. */
export function trimmedOrNull(value: unknown): string | null {
  const trimmed = typeof value === "string" ? value.trim() : "";
  return trimmed === "" ? null : trimmed;
}

/** Trimmed texts without empty ones, the first of each duplicate kept, in order of appearance. */
export function uniqueTrimmed(values: readonly unknown[]): string[] {
  const seen = new Set<string>();
  for (const value of values) {
    const trimmed = typeof value === "string" ? value.trim() : "";
    if (trimmed !== "") seen.add(trimmed);
  }
  return [...seen];
}

type FieldKind = "text" | "number" | "flag" | "texts";
type FieldValue<K extends FieldKind> = K extends "text"
  ? string
  : K extends "number"
    ? number
    : K extends "flag"
      ? boolean
      : string[];

/** The members a schema names, each read as its kind ("flag" is true only for true); nothing else. */
export function shapeRecord<S extends Record<string, FieldKind>>(
  entry: unknown,
  schema: S,
): { [K in keyof S]: FieldValue<S[K]> } {
  const source = recordOf(entry);
  const readers: Record<FieldKind, (value: unknown) => unknown> = {
    text: textOf,
    number: (value) => numberOf(value),
    flag: (value) => value === true,
    texts: textsOf,
  };
  return Object.fromEntries(Object.entries(schema).map(([key, kind]) => [key, readers[kind](source[key])])) as {
    [K in keyof S]: FieldValue<S[K]>;
  };
}

/** Exactly the named members of a record, in the order named (missing ones stay undefined). */
export function pickMembers(source: unknown, keys: readonly string[]): Json {
  const record = recordOf(source);
  return Object.fromEntries(keys.map((key) => [key, record[key]]));
}
