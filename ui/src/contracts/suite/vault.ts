// The password vault. Every member resolves with the command's reply as the agent sent it.
import type { AgentReply, RefreshOperation } from "./shared";

export interface PasswordEntryInput {
  siteName: string;
  siteUrl?: string | null;
  username: string;
  /** Sent exactly as given: a secret is never trimmed. */
  password: string;
  notes?: string | null;
  tags?: string[];
}

/** Only what changed; an absent member is left out of the update. */
export interface PasswordEntryChange {
  baseVersion: number;
  siteName?: string;
  /** Null or blank clears the address. */
  siteUrl?: string | null;
  username?: string;
  password?: string;
  notes?: string | null;
  tags?: string[];
}

export interface PasswordStepUpRequest {
  operations: string[];
  /** Kept within 1..25. */
  maxUses: number;
}

export interface PasswordRevealRequest {
  reason?: string | null;
}

export interface PasswordAutofillRequest {
  origin: string;
  /** 8 when not given, kept within 1..50. */
  limit?: number;
  includePassword?: boolean;
}

export interface PasswordSyncRequest {
  cursor?: number;
  limit?: number;
  includeSecrets?: boolean;
  stepUpToken?: string | null;
}

export interface PasswordKeyRotation {
  limit: number;
}

export interface VaultSuiteMembers {
  /** 100 entries when not given. */
  loadPasswordManagerEntries(limit?: number): Promise<AgentReply>;
  getPasswordManagerEntry(entryId: string): Promise<AgentReply>;
  createPasswordManagerEntry(entry: PasswordEntryInput): Promise<AgentReply>;
  updatePasswordManagerEntry(entryId: string, change: PasswordEntryChange): Promise<AgentReply>;
  deletePasswordManagerEntry(entryId: string, baseVersion?: number | null): Promise<AgentReply>;
  issuePasswordManagerStepUp(request: PasswordStepUpRequest): Promise<AgentReply>;
  revealPasswordManagerEntry(
    entryId: string,
    request: PasswordRevealRequest,
    stepUpToken?: string | null,
  ): Promise<AgentReply>;
  lookupPasswordManagerAutofill(request: PasswordAutofillRequest, stepUpToken?: string | null): Promise<AgentReply>;
  syncPasswordManagerChanges(request: PasswordSyncRequest): Promise<AgentReply>;
  rotatePasswordManagerKeys(request: PasswordKeyRotation, stepUpToken: string): Promise<AgentReply>;
}

export interface VaultRefreshes {
  refreshPasswordVault: RefreshOperation;
}

export type VaultAction =
  | "password-vault-refresh"
  | "password-vault-create"
  | "password-vault-step-up"
  | "password-vault-edit"
  | "password-vault-delete"
  | "password-vault-reveal"
  | "password-vault-hide-secret"
  | "password-vault-autofill"
  | "password-vault-sync"
  | "password-vault-rotate-keys";
