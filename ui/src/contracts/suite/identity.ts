// Breach protection, the Identity hub and Dark Web Monitoring.
import type { Json, RefreshOperation } from "./shared";

export interface BreachProtectionState {
  findings: Json[];
  prompts: Json[];
}

export type BreachPromptAction = "acknowledge" | "dismiss" | "complete";

export interface IdentitySuiteMembers {
  loadBreachProtectionState(): Promise<BreachProtectionState>;
  /** Resolves to a fresh load once the action went through. */
  applyBreachPromptAction(promptId: string, action: BreachPromptAction): Promise<BreachProtectionState>;
}

export interface IdentityRefreshes {
  refreshBreachProtection: RefreshOperation;
}

export type IdentityAction =
  | "dark-web-run-scan"
  | "dark-web-add-target"
  | "dark-web-toggle-target"
  | "dark-web-set-alert-status"
  | "breach-refresh"
  | "breach-prompt-action";
