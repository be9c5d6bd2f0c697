// Values several pages derive from the suite state.
import type { PageState, SuiteOperations } from "../contracts/suite";
import { member } from "../frame/text";
import { cleanupScheduleLabels } from "./constants";

function safeSmsEnabled(state: PageState, operations: Partial<SuiteOperations>): boolean {
  if (operations.isSafeSmsEnabled) return operations.isSafeSmsEnabled(state);
  // The flag sits in the reply's `policy` member; without one the local switch stands in.
  const enabled = member(member(state.safeSmsPolicy, "policy"), "enabled");
  return typeof enabled === "boolean" ? enabled : state.toggles.scam_protection_sms === true;
}

/** How many of the four scam defences are active. */
export function activeScamDefensesCount(state: PageState, operations: Partial<SuiteOperations>): number {
  return [
    state.safeWebPolicy !== null,
    safeSmsEnabled(state, operations),
    state.safeCallEnabled,
    state.safeEmailPolicy !== null || state.safeEmailEnabled,
  ].filter(Boolean).length;
}

export function browserExtensionsInstalledCount(state: PageState): number {
  const { safari, chrome, firefox } = state.browserExtensions;
  return [safari, chrome, firefox].filter((installed) => installed === true).length;
}

export function currentCleanupScheduleLabel(state: PageState): string {
  return cleanupScheduleLabels[state.cleanupScheduleIndex] ?? cleanupScheduleLabels[0];
}
/** The one-line state of the support case opened from diagnostics. */
export function supportCaseStatusLine(report: unknown): string {
  const { status, reference } = (typeof report === "object" && report !== null ? report : {}) as Record<
    string,
    unknown
  >;
  const ref = typeof reference === "string" && reference !== "" ? reference : null;
  if (status === "sent") return ref ? `case ${ref} open` : "case open";
  if (status === "draft") return ref ? `support email ready (${ref})` : "support email ready";
  return "no active case";
}
