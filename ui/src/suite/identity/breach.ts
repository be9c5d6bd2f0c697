// Breach Protection: the account's credential findings and rotation prompts in their display
// order, the selections and labels the Identity page reads, the refresh and the prompt actions.
import type { BreachPromptAction, BreachProtectionState } from "../../contracts/suite/identity";
import type { Json } from "../../contracts/suite/shared";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { suiteState } from "../state";
import type { PageState } from "../../contracts/suite";

export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
export const numberText = (value: unknown): string =>
  typeof value === "number" && Number.isFinite(value) ? String(value) : "0";
const score = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const listOf = (value: unknown): Json[] => (Array.isArray(value) ? (value as Json[]) : []);

const severityRanks: Record<string, number> = { critical: 4, high: 3, medium: 2, low: 1 };
const findingStatusRanks: Record<string, number> = { open: 0, monitoring: 1, resolved: 2 };
const promptStatusRanks: Record<string, number> = {
  pending: 0,
  acknowledged: 1,
  dismissed: 2,
  completed: 3,
  expired: 4,
};

const rank = (ranks: Record<string, number>, value: unknown, otherwise: number) =>
  typeof value === "string" && Object.hasOwn(ranks, value) ? ranks[value]! : otherwise;
const severityRank = (value: unknown) => rank(severityRanks, value, 0);
const time = (value: unknown, missing: number) => {
  const parsed = Date.parse(textOf(value));
  return Number.isNaN(parsed) ? missing : parsed;
};

export function compareBreachFindings(a: Json, b: Json): number {
  return (
    rank(findingStatusRanks, a.status, 3) - rank(findingStatusRanks, b.status, 3) ||
    severityRank(b.severity) - severityRank(a.severity) ||
    score(b.risk_score) - score(a.risk_score) ||
    time(b.last_detected_at, -Infinity) - time(a.last_detected_at, -Infinity) ||
    0
  );
}

export function compareRotationPrompts(a: Json, b: Json): number {
  return (
    rank(promptStatusRanks, a.status, 5) - rank(promptStatusRanks, b.status, 5) ||
    severityRank(b.severity) - severityRank(a.severity) ||
    score(b.risk_score) - score(a.risk_score) ||
    time(a.expires_at, Infinity) - time(b.expires_at, Infinity) ||
    0
  );
}

// The state's lists are kept in display order, so the selections only filter.
export const activeFindings = (state: PageState) =>
  state.breachFindings.filter((finding) => finding.status === "open" || finding.status === "monitoring");
export const topFinding = (state: PageState): Json | null =>
  activeFindings(state)[0] ?? state.breachFindings[0] ?? null;
export const actionablePrompts = (state: PageState) =>
  state.breachRotationPrompts.filter((prompt) => prompt.status === "pending" || prompt.status === "acknowledged");
export const topPrompt = (state: PageState): Json | null => actionablePrompts(state)[0] ?? null;

const labelOf = (labels: Record<string, string>, value: unknown, otherwise: string) =>
  typeof value === "string" && Object.hasOwn(labels, value) ? labels[value]! : otherwise;

export const severityLabel = (value: unknown) =>
  labelOf({ critical: "Critical", high: "High", medium: "Medium", low: "Low" }, value, "Unknown");
export const findingStatusLabel = (value: unknown) =>
  labelOf({ monitoring: "Monitoring", resolved: "Resolved", open: "Open" }, value, "Open");
export const promptStatusLabel = (value: unknown) =>
  labelOf(
    {
      acknowledged: "Acknowledged",
      dismissed: "Dismissed",
      completed: "Completed",
      expired: "Expired",
      pending: "Pending",
    },
    value,
    "Pending",
  );

const signalLabels: Record<string, string> = {
  breach_hash_match: "Breach hash match",
  dark_web_hit: "Dark web hit",
  credential_stuffing: "Credential stuffing",
  impossible_travel: "Impossible travel",
  password_reuse: "Password reuse",
  manual: "Manual review",
};
export const signalLabel = (value: unknown) => labelOf(signalLabels, value, "Unknown signal");

export type BreachTone = "ok" | "warn" | "";

export function breachTone(record: Json): BreachTone {
  if (record.status === "resolved" || record.status === "completed") return "ok";
  return record.severity === "critical" || record.severity === "high" ? "warn" : "";
}

export const accountLabel = (record: Json) => textOf(record.account_reference_label) || "Tracked credential";

export function applyBreachState(loaded: BreachProtectionState, message?: string): void {
  suiteState.breachFindings = [...listOf(loaded.findings)].sort(compareBreachFindings);
  suiteState.breachRotationPrompts = [...listOf(loaded.prompts)].sort(compareRotationPrompts);
  if (message) {
    suiteState.breachMessage = message;
    return;
  }
  const prompt = topPrompt(suiteState);
  const finding = topFinding(suiteState);
  suiteState.breachMessage = prompt
    ? `${accountLabel(prompt)} has a ${promptStatusLabel(prompt.status).toLowerCase()} rotation prompt.`
    : finding
      ? `${textOf(finding.title)} is active at ${numberText(finding.risk_score)}% risk.`
      : "Breach Protection is synced and no active credential exposures are open.";
}

export async function refreshBreachProtection(message?: string): Promise<void> {
  suiteState.breachLoading = true;
  renderSuite();
  try {
    applyBreachState(await suiteMember("loadBreachProtectionState")(), message);
    noteLoadOutcome("breachLoading", true);
  } catch {
    // The last lists and line stay; only a line that says nothing yet is filled.
    if (!suiteState.breachMessage) suiteState.breachMessage = unavailableMessage("Breach Protection");
    noteLoadOutcome("breachLoading", false);
  } finally {
    suiteState.breachLoading = false;
    renderSuite();
  }
}

const promptOutcomes: Record<BreachPromptAction, [message: string, title: string]> = {
  complete: ["Credential marked as rotated.", "Credential rotation completed"],
  dismiss: ["Credential rotation prompt dismissed.", "Credential rotation prompt dismissed"],
  acknowledge: ["Credential rotation prompt acknowledged.", "Credential rotation prompt acknowledged"],
};

export const isPromptAction = (value: unknown): value is BreachPromptAction =>
  typeof value === "string" && Object.hasOwn(promptOutcomes, value);

export async function runBreachPromptAction(promptId: string, action: BreachPromptAction): Promise<void> {
  suiteState.breachLoading = true;
  renderSuite();
  try {
    const loaded = await suiteMember("applyBreachPromptAction")(promptId, action);
    const [message, title] = promptOutcomes[action];
    applyBreachState(loaded, message);
    logActivity(
      title,
      action === "complete"
        ? "The linked credential finding moved toward resolution from the desktop identity workspace."
        : "The desktop identity workspace recorded the rotation prompt update.",
      action === "dismiss" ? "info" : "success",
      "identity",
    );
  } catch {
    suiteState.breachMessage = "Breach Protection could not save that update. Check your connection and try again.";
  } finally {
    suiteState.breachLoading = false;
    renderSuite();
  }
}
