// Safe Web: the loaded policy, rules and decisions in the suite's keys, the trusted destinations
// drawn from the rules, the status line, and the pages' changes and URL check.
import type { PageState } from "../../contracts/suite";
import type { SafeWebRule, SafeWebState, TrustedDestination } from "../../contracts/suite/safe-web";
import { numberOf, recordOf, type Json } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { reconnectPendingMessage, unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { safeWebModeLabel } from "./labels";

/** What the two prompts offer before the user types. */
export const safeWebSamples = {
  trustedDestination: "intranet.example.com",
  check: "https://account-verify.example.net/login",
};

/** The policy record (the `policy` member of the policy reply), or an empty object. */
export const safeWebPolicyOf = (state: PageState): Json => recordOf(recordOf(state.safeWebPolicy).policy);

/** Enabled allow rules, lowest priority first, equal priorities by pattern. */
export function trustedDestinations(rules: readonly SafeWebRule[]): TrustedDestination[] {
  return rules
    .filter((rule) => rule.enabled && rule.action === "allow")
    .sort((left, right) => left.priority - right.priority || left.pattern.localeCompare(right.pattern))
    .map((rule) => ({ id: rule.id, value: rule.pattern }));
}

export const activeSafeWebRules = (state: PageState) => state.safeWebRules.filter((rule) => rule.enabled).length;

export const safeWebDecisionCount = (state: PageState, action: string) =>
  state.safeWebDecisions.filter((decision) => decision.action === action).length;

export const recentSafeWebDecisions = (state: PageState) => state.safeWebDecisions.slice(0, 8);

function safeWebStatusLine(state: PageState): string {
  if (!state.safeWebPolicy) return reconnectPendingMessage("Safe Web");
  const blocked = safeWebDecisionCount(state, "block");
  if (blocked > 0) return `Safe Web blocked ${blocked} risky destination(s) recently.`;
  const warned = safeWebDecisionCount(state, "warn");
  if (warned > 0) return `Safe Web warned on ${warned} destination(s) that need review.`;
  const trusted = state.safeWebExclusions.length;
  if (trusted > 0) return `${trusted} trusted destination(s) are pinned in Safe Web policy.`;
  return `Safe Web is synced in ${safeWebModeLabel(safeWebPolicyOf(state).enforcement_mode)} mode.`;
}

export function applySafeWebState(loaded: SafeWebState, message?: string): void {
  suiteState.safeWebPolicy = loaded.policy;
  suiteState.safeWebRules = loaded.rules ?? [];
  suiteState.safeWebDecisions = loaded.decisions ?? [];
  suiteState.safeWebExclusions = trustedDestinations(suiteState.safeWebRules);
  suiteState.safeWebMessage = message || safeWebStatusLine(suiteState);
}

const safeWebModule: ProtectionModule<SafeWebState> = {
  busyKey: "safeWebLoading",
  messageKey: "safeWebMessage",
  page: "safe-web",
  unavailable: unavailableMessage("Safe Web"),
  couldNotSave: "Safe Web could not save that update. Check your connection and try again.",
  // Every safe-web key, the status line included, stays as the last load left it.
  failedLoadLine: "keep",
  apply: applySafeWebState,
};

export const refreshSafeWeb = (message?: string) =>
  refreshModule(safeWebModule, () => suiteMember("loadSafeWebState")(), message);

const runSafeWebUpdate = (operation: () => Promise<SafeWebState>, outcome: ChangeOutcome) =>
  changeModule(safeWebModule, operation, outcome);

export function switchSafeWebMode() {
  const target = safeWebPolicyOf(suiteState).enforcement_mode === "monitor" ? "enforce" : "monitor";
  const label = safeWebModeLabel(target);
  return runSafeWebUpdate(() => suiteMember("cycleSafeWebMode")(), {
    message: `Safe Web moved to ${label} mode.`,
    title: "Safe Web mode updated",
    detail: `Safe Web enforcement was moved to ${label} mode on this account.`,
    tone: target === "enforce" ? "success" : "info",
  });
}

export function addTrustedDestination() {
  const answer = window.prompt("Add a trusted domain or URL prefix for Safe Web.", safeWebSamples.trustedDestination);
  const value = (answer ?? "").trim();
  if (!value) return;
  return runSafeWebUpdate(() => suiteMember("upsertSafeWebRule")(value, "allow"), {
    message: `Trusted destination added for ${value}.`,
    title: "Safe Web trust rule added",
    detail: `${value} is now allow-listed in Safe Web.`,
  });
}

export function removeTrustedDestination(id: string) {
  const rule = suiteState.safeWebRules.find((entry) => entry.id === id);
  if (!rule) return;
  return runSafeWebUpdate(() => suiteMember("disableSafeWebRule")(id), {
    message: `Trusted destination removed for ${rule.pattern}.`,
    title: "Safe Web trust rule removed",
    detail: `${rule.pattern} was removed from the Safe Web allowlist.`,
    tone: "info",
  });
}

/** The answer split at commas and line breaks, trimmed, blanks and exact repeats dropped. */
export function parseSafeWebUrls(answer: string): string[] {
  return [
    ...new Set(
      answer
        .split(/[,\r\n]/)
        .map((piece) => piece.trim())
        .filter(Boolean),
    ),
  ];
}

export async function runSafeWebCheck(): Promise<void> {
  const answer = window.prompt("Enter one or more URLs to check, separated by commas.", safeWebSamples.check);
  if (answer === null || answer.trim() === "") return;
  const urls = parseSafeWebUrls(answer);
  if (urls.length === 0) {
    suiteState.safeWebMessage = "Provide at least one URL to evaluate.";
    renderSuite();
    return;
  }
  suiteState.safeWebEvaluating = true;
  renderSuite();
  try {
    const result = recordOf(await suiteMember("evaluateSafeWeb")(urls));
    suiteState.safeWebLastEvaluation = result;
    const total = numberOf(result.total);
    const blocked = numberOf(result.blocked);
    const warned = numberOf(result.warned);
    const replay = result.idempotent_replay === true;
    await refreshSafeWeb(
      replay
        ? `Safe Web replayed cached verdicts for ${total} URL(s).`
        : `Safe Web evaluated ${total} URL(s): ${blocked} blocked, ${warned} warned.`,
    );
    logActivity(
      "Safe Web check complete",
      replay
        ? `Replayed cached Safe Web verdicts for ${total} URL(s).`
        : `Evaluated ${total} URL(s) with ${blocked} blocked and ${warned} warned.`,
      blocked > 0 ? "warn" : "success",
      "safe-web",
    );
  } catch {
    suiteState.safeWebMessage = "Safe Web could not finish that check. Check your connection and try again.";
  }
  suiteState.safeWebEvaluating = false;
  renderSuite();
}
