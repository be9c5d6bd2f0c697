// Safe web and its device page.
import type { AgentReply, Json, RefreshOperation } from "./shared";

/** A safe-web rule; a trusted destination is an enabled "allow" rule. Texts default to "". */
export type SafeWebRule = {
  id: string;
  /** "domain_exact", "domain_suffix" or "url_prefix". */
  scope: string;
  pattern: string;
  action: string;
  /** Lower first. */
  priority: number;
  reason: string;
  source: string;
  enabled: boolean;
};

/** One verdict of the decision feed; `matched_rule_scope` is "" when no rule matched. */
export type SafeWebDecision = {
  domain: string;
  verdict: string;
  source: string;
  /** "block", "warn" or a value that counts as allowed. */
  action: string;
  risk_score: number;
  reason: string;
  created_at: string;
  matched_rule_scope: string;
};

/** An enabled allow rule as the pages list it: the rule's id and its pattern. */
export type TrustedDestination = { id: string; value: string };

export interface SafeWebState {
  /** The policy reply (`version`, `policy`, `pipeline`, `runtime`), or null when the agent sent none. */
  policy: Json | null;
  rules: SafeWebRule[];
  /** Newest first, as the agent sent them. */
  decisions: SafeWebDecision[];
}

export interface SafeWebSuiteMembers {
  loadSafeWebState(): Promise<SafeWebState>;
  cycleSafeWebMode(): Promise<SafeWebState>;
  /** The action is "allow" when not given. */
  upsertSafeWebRule(value: string, action?: string): Promise<SafeWebState>;
  disableSafeWebRule(ruleId: string): Promise<SafeWebState>;
  /** Blank addresses are dropped before the check. */
  evaluateSafeWeb(urls: string[]): Promise<AgentReply>;
}

export interface SafeWebRefreshes {
  refreshSafeWeb: RefreshOperation;
}

export type SafeWebAction =
  | "safe-web-refresh"
  | "safe-web-run-check"
  | "safe-web-cycle-mode"
  | "safe-web-add-exclusion"
  | "remove-safe-web-exclusion";
