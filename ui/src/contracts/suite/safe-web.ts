// Safe web and its device page.
import type { AgentReply, Json, RefreshOperation } from "./shared";

export interface SafeWebState {
  policy: Json | null;
  rules: Json[];
  decisions: Json[];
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
