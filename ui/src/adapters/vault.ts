// The password vault's suite members: each shapes one request and calls one command. A secret
// (the password) is passed on exactly as given: blanks around it are part of it.
import type {
  PasswordAutofillRequest,
  PasswordEntryChange,
  PasswordEntryInput,
  PasswordKeyRotation,
  PasswordRevealRequest,
  PasswordStepUpRequest,
  PasswordSyncRequest,
  VaultSuiteMembers,
} from "../contracts/suite/vault";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { trimmedOrNull, trimmedText, uniqueTrimmed, wholeInRange } from "./shaping";

export function createEntryRequest(entry: PasswordEntryInput): Record<string, unknown> {
  return {
    site_name: trimmedText(entry.siteName),
    site_url: trimmedOrNull(entry.siteUrl),
    username: trimmedText(entry.username),
    password: entry.password,
    notes: trimmedOrNull(entry.notes),
    tags: uniqueTrimmed(entry.tags ?? []),
  };
}

/** Only the members the change names; `base_version` always. */
export function updateEntryRequest(change: PasswordEntryChange): Record<string, unknown> {
  const request: Record<string, unknown> = { base_version: change.baseVersion };
  const siteName = trimmedText(change.siteName);
  if (siteName) request.site_name = siteName;
  if (change.siteUrl !== undefined) request.site_url = trimmedOrNull(change.siteUrl);
  const username = trimmedText(change.username);
  if (username) request.username = username;
  if (typeof change.password === "string" && change.password !== "") request.password = change.password;
  if (change.notes !== undefined) request.notes = trimmedOrNull(change.notes);
  if (change.tags !== undefined) request.tags = uniqueTrimmed(change.tags);
  return request;
}

const vaultMembers = {
  loadPasswordManagerEntries: (limit = 100) => invokeCommand("agent_password_manager_entries", { limit }),
  getPasswordManagerEntry: (entryId: string) => invokeCommand("agent_password_manager_entry", { entryId }),
  createPasswordManagerEntry: (entry: PasswordEntryInput) =>
    invokeCommand("agent_password_manager_create", { request: createEntryRequest(entry) }),
  updatePasswordManagerEntry: (entryId: string, change: PasswordEntryChange) =>
    invokeCommand("agent_password_manager_update", { entryId, request: updateEntryRequest(change) }),
  deletePasswordManagerEntry: (entryId: string, baseVersion?: number | null) =>
    invokeCommand("agent_password_manager_delete", { entryId, request: { base_version: baseVersion ?? null } }),
  issuePasswordManagerStepUp: ({ operations, maxUses }: PasswordStepUpRequest) =>
    invokeCommand("agent_password_manager_step_up", {
      request: { operations: uniqueTrimmed(operations), max_uses: wholeInRange(maxUses, 1, 1, 25) },
    }),
  revealPasswordManagerEntry: (entryId: string, { reason }: PasswordRevealRequest, stepUpToken?: string | null) =>
    invokeCommand("agent_password_manager_reveal", {
      entryId,
      request: { reason: trimmedOrNull(reason) },
      stepUpToken: trimmedOrNull(stepUpToken),
    }),
  lookupPasswordManagerAutofill: (
    { origin, limit, includePassword }: PasswordAutofillRequest,
    stepUpToken?: string | null,
  ) =>
    invokeCommand("agent_password_manager_autofill_lookup", {
      request: {
        origin: trimmedText(origin).toLowerCase(),
        limit: wholeInRange(limit ?? 8, 8, 1, 50),
        include_password: Boolean(includePassword),
      },
      stepUpToken: trimmedOrNull(stepUpToken),
    }),
  syncPasswordManagerChanges: ({ cursor, limit, includeSecrets, stepUpToken }: PasswordSyncRequest) =>
    invokeCommand("agent_password_manager_sync_changes", {
      cursor: wholeInRange(cursor ?? 0, 0, 0),
      limit: wholeInRange(limit ?? 50, 50, 1, 200),
      includeSecrets: Boolean(includeSecrets),
      stepUpToken: trimmedOrNull(stepUpToken),
    }),
  // The agent refuses a rotation without a token, so even an empty one is sent for it to judge.
  rotatePasswordManagerKeys: ({ limit }: PasswordKeyRotation, stepUpToken: string) =>
    invokeCommand("agent_password_manager_rotate_keys", {
      request: { limit: wholeInRange(limit, 1, 1, 500) },
      stepUpToken: trimmedText(stepUpToken),
    }),
} satisfies VaultSuiteMembers;

provideSuiteApi(vaultMembers);
