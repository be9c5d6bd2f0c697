// Values several pages derive from the suite state.
import { cleanupScheduleLabels } from "./constants";
import { operations } from "./registry";
import { suiteState } from "./state";

function safeSmsEnabled(): boolean {
  if (operations.isSafeSmsEnabled) return operations.isSafeSmsEnabled();
  const policy = suiteState.safeSmsPolicy;
  return policy ? policy.enabled === true : suiteState.toggles.scam_protection_sms === true;
}

/** How many of the four scam defences are active. */
export function activeScamDefensesCount(): number {
  return [
    suiteState.safeWebPolicy !== null,
    safeSmsEnabled(),
    suiteState.safeCallEnabled,
    suiteState.safeEmailPolicy !== null || suiteState.safeEmailEnabled,
  ].filter(Boolean).length;
}

export function browserExtensionsInstalledCount(): number {
  const { safari, chrome, firefox } = suiteState.browserExtensions;
  return [safari, chrome, firefox].filter((installed) => installed === true).length;
}

export function currentCleanupScheduleLabel(): string {
  return cleanupScheduleLabels[suiteState.cleanupScheduleIndex] ?? cleanupScheduleLabels[0];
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
