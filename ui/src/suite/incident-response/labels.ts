// Ranks and labels of ransomware incidents, threat incidents and playbook executions.

export const ransomwareStatusRanks = ["investigating", "contained", "recovering", "resolved"] as const;
export const severityRanks = ["critical", "high", "medium", "low"] as const;
export const executionStatusRanks = [
  "awaiting_manual",
  "running",
  "pending",
  "failed",
  "completed",
  "cancelled",
] as const;

/** The place of a value in its rank list; anything unknown sorts after every known value. */
export function rankOf(ranks: readonly string[], value: string): number {
  const index = ranks.indexOf(value);
  return index < 0 ? ranks.length : index;
}

/** Newest first by the agent's time text; a missing time is the empty text and sorts last. */
export function newestFirst(left: string, right: string): number {
  return left === right ? 0 : left < right ? 1 : -1;
}

function capitalized(value: string, known: readonly string[]): string {
  return known.includes(value) ? value.charAt(0).toUpperCase() + value.slice(1) : "Unknown";
}

export const ransomwareSeverityLabel = (severity: string) => capitalized(severity, severityRanks);
export const ransomwareStatusLabel = (status: string) => capitalized(status, ransomwareStatusRanks);

/** A code in words: runs of "_" or "-" become a space and each word starts upper-case. */
export function codeWords(code: string): string {
  return code
    .replace(/[_-]+/g, " ")
    .replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase());
}

export function titleCaseOrUnknown(code: unknown): string {
  return typeof code === "string" && code !== "" ? codeWords(code) : "Unknown";
}
