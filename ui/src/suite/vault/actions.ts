// The Password Vault page's operations: the load, the step-up session and its use count, and the
// actions behind the page's buttons. The session token and a revealed secret live only in the
// suite state's memory keys, which are never stored; neither goes into a message or the history.
import type { Json } from "../../contracts/suite/shared";
import type { PasswordEntryChange } from "../../contracts/suite/vault";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { dateLabel, unavailableMessage } from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { suiteState } from "../state";
import {
  compareEntriesByLastUse,
  countUsedThisWeek,
  entryId,
  findVaultEntry,
  listOf,
  liveStepUpSession,
  normalizeAutofillHost,
  numberAnswer,
  parseTagList,
  privilegedOperations,
  selectedVaultEntry,
  sessionToken,
  textOf,
  textsOf,
  usesRemaining,
  type PrivilegedOperation,
} from "./records";

const page = "password-vault";
const isRecord = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const countText = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? String(value) : "0");

function say(message: string): void {
  suiteState.passwordVaultMessage = message;
  renderSuite();
}

export function applyVaultEntries(reply: unknown, message?: string): void {
  const entries = listOf(member(reply, "entries")).sort(compareEntriesByLastUse);
  suiteState.passwordVaultEntries = entries;
  suiteState.passwordVaultEnabled = true;
  const ids = new Set(entries.map(entryId));
  if (suiteState.passwordVaultSelectedEntryId !== null && !ids.has(suiteState.passwordVaultSelectedEntryId)) {
    suiteState.passwordVaultSelectedEntryId = null;
  }
  if (suiteState.passwordVaultSelectedEntryId === null && entries.length > 0) {
    suiteState.passwordVaultSelectedEntryId = entryId(entries[0]);
  }
  if (!ids.has(entryId(member(suiteState.passwordVaultRevealedEntry, "entry")))) {
    suiteState.passwordVaultRevealedEntry = null;
  }
  if (message) {
    suiteState.passwordVaultMessage = message;
    return;
  }
  const session = liveStepUpSession(suiteState);
  const usedThisWeek = countUsedThisWeek(entries);
  suiteState.passwordVaultMessage =
    entries.length === 0
      ? "Password Vault is connected and ready for the first credential entry."
      : session
        ? `Password Vault synced ${entries.length} entries. Privileged session ready with ${usesRemaining(session)} use(s) remaining.`
        : `Password Vault synced ${entries.length} entries${usedThisWeek > 0 ? ` \u2022 ${usedThisWeek} used this week` : ""}.`;
}

export async function refreshPasswordVault(message?: string): Promise<boolean> {
  suiteState.passwordVaultLoading = true;
  renderSuite();
  try {
    applyVaultEntries(await suiteMember("loadPasswordManagerEntries")(100), message);
    noteLoadOutcome("passwordVaultLoading", true);
    return true;
  } catch {
    suiteState.passwordVaultMessage = unavailableMessage("Password Vault");
    noteLoadOutcome("passwordVaultLoading", false);
    return false;
  } finally {
    suiteState.passwordVaultLoading = false;
    renderSuite();
  }
}

/** Counts one use of the live session for an operation it covers; the last use drops the session. */
export function consumeStepUpUse(operation: PrivilegedOperation): void {
  const session = liveStepUpSession(suiteState);
  if (!session || !textsOf(session.operations).includes(operation)) return;
  const uses = Math.max(0, usesRemaining(session) - 1);
  suiteState.passwordVaultStepUpSession = uses === 0 ? null : { ...session, uses_remaining: uses };
}

/** Marks the page busy for one agent call and its follow-up; a failure shows only `failure`. */
async function runVaultAction(work: () => Promise<void>, failure: string): Promise<void> {
  suiteState.passwordVaultLoading = true;
  renderSuite();
  try {
    await work();
  } catch {
    suiteState.passwordVaultMessage = failure;
  } finally {
    suiteState.passwordVaultLoading = false;
    renderSuite();
  }
}

const ask = (question: string, answer = ""): string | null => window.prompt(question, answer);
const isBlank = (answer: string | null): answer is null => answer === null || answer.trim() === "";

export async function issueVaultStepUp(): Promise<void> {
  const answer = ask("How many privileged Password Vault actions should this desktop session allow?", "6");
  if (answer === null) return;
  const maxUses = numberAnswer(answer, 6, 1, 25);
  await runVaultAction(async () => {
    const reply = await suiteMember("issuePasswordManagerStepUp")({ operations: [...privilegedOperations], maxUses });
    const session = member(reply, "session");
    if (!isRecord(session)) throw new Error("the reply holds no session");
    suiteState.passwordVaultStepUpSession = session;
    suiteState.passwordVaultMessage = `Password Vault privileged session issued until ${dateLabel(session.expires_at)}.`;
    logActivity(
      "Password Vault unlocked",
      `Privileged Password Vault actions were unlocked on this Mac for up to ${countText(session.uses_remaining)} operation(s).`,
      "success",
      page,
    );
  }, "Password Vault step-up issuance failed. Reauthenticate and retry the privileged action workflow.");
}

export async function createVaultEntry(): Promise<void> {
  const title = ask("Vault entry title", "Payroll dashboard");
  if (isBlank(title)) return;
  const username = ask("Username or email", "you@example.com");
  if (isBlank(username)) return say("Password Vault entries need a username or email.");
  // The password goes to the agent exactly as typed; only an empty answer is refused.
  const password = ask("Password");
  if (isBlank(password)) return say("Password Vault entries need a password.");
  const siteUrl = ask("Site URL (optional)", "https://payroll.example.com");
  const notes = ask("Notes (optional)");
  const tags = ask("Tags (comma separated)", "work,finance");
  const name = title.trim();
  await runVaultAction(async () => {
    await suiteMember("createPasswordManagerEntry")({
      siteName: name,
      siteUrl: siteUrl?.trim() || null,
      username: username.trim(),
      password,
      notes: notes?.trim() || null,
      tags: parseTagList(tags ?? ""),
    });
    await refreshPasswordVault(`${name} was added to Password Vault.`);
    logActivity("Password Vault entry created", `${name} was added to the desktop vault workflow.`, "success", page);
  }, "Password Vault could not create that item. Check your connection and try again.");
}

const entryVersion = (entry: Json) => (typeof entry.version === "number" ? entry.version : 0);

export async function editVaultEntry(id?: string): Promise<void> {
  const entry = findVaultEntry(suiteState, id);
  if (!entry) return say("Select a Password Vault entry before editing it.");
  const siteName = textOf(entry.site_name);
  const currentUrl = textOf(entry.site_url);
  const currentTags = textsOf(entry.tags).join(", ");
  const questions: [string, string][] = [
    ["Vault entry title", siteName],
    ["Site URL (leave blank to clear)", currentUrl],
    ["Tags (comma separated)", currentTags],
    [`New username (leave blank to keep ${textOf(entry.username_mask)})`, ""],
    ["New password (leave blank to keep current secret)", ""],
    ["Notes update (leave blank to keep current notes)", ""],
  ];
  const answers: string[] = [];
  for (const [question, answer] of questions) {
    const given = ask(question, answer);
    if (given === null) return;
    answers.push(given);
  }
  const [title, siteUrl, tags, username, password, notes] = answers as [string, string, string, string, string, string];
  if (title.trim() === "") return say("Password Vault entry title cannot be empty.");
  const change: PasswordEntryChange = { baseVersion: entryVersion(entry) };
  if (title.trim() !== siteName) change.siteName = title.trim();
  if (siteUrl.trim() !== currentUrl) change.siteUrl = siteUrl.trim() || null;
  if (username.trim() !== "") change.username = username.trim();
  // A new secret is sent exactly as typed, blanks included.
  if (password.trim() !== "") change.password = password;
  if (notes.trim() !== "") change.notes = notes.trim();
  if (tags.trim() !== currentTags) change.tags = parseTagList(tags);
  const name = title.trim();
  await runVaultAction(async () => {
    await suiteMember("updatePasswordManagerEntry")(entryId(entry), change);
    await refreshPasswordVault(`${name} was updated in Password Vault.`);
    logActivity(
      "Password Vault entry updated",
      `${name} was updated from the desktop vault workspace.`,
      "success",
      page,
    );
  }, "Password Vault could not save that change. Refresh and try again.");
}

export async function deleteVaultEntry(id?: string): Promise<void> {
  const entry = findVaultEntry(suiteState, id);
  if (!entry) return say("Select a Password Vault entry before deleting it.");
  const siteName = textOf(entry.site_name);
  if (!window.confirm(`Delete ${siteName} from Password Vault?`)) return;
  const deletedId = entryId(entry);
  await runVaultAction(async () => {
    await suiteMember("deletePasswordManagerEntry")(
      deletedId,
      typeof entry.version === "number" ? entry.version : null,
    );
    if (entryId(member(suiteState.passwordVaultRevealedEntry, "entry")) === deletedId) {
      suiteState.passwordVaultRevealedEntry = null;
    }
    await refreshPasswordVault(`${siteName} was deleted from Password Vault.`);
    logActivity(
      "Password Vault entry deleted",
      `${siteName} was removed from the desktop vault workspace.`,
      "warn",
      page,
    );
  }, "Password Vault could not delete that item. Refresh and try again.");
}

export async function revealVaultEntry(id?: string): Promise<void> {
  const entry = findVaultEntry(suiteState, id);
  if (!entry) return say("Select a Password Vault entry before revealing it.");
  const session = liveStepUpSession(suiteState);
  if (!session) return say("Issue a privileged Password Vault session before revealing stored secrets.");
  const siteName = textOf(entry.site_name);
  const reason = ask("Why are you revealing this credential?", `desktop review for ${siteName}`);
  if (reason === null) return;
  await runVaultAction(async () => {
    const reply = await suiteMember("revealPasswordManagerEntry")(entryId(entry), { reason }, sessionToken(session));
    suiteState.passwordVaultRevealedEntry = isRecord(reply) ? reply : null;
    consumeStepUpUse("reveal");
    suiteState.passwordVaultMessage = `${siteName} was revealed for this desktop session.`;
    logActivity(
      "Password Vault secret revealed",
      `${siteName} was revealed from the desktop vault workspace.`,
      "warn",
      page,
    );
  }, "Password Vault could not reveal that item. Unlock again and try once more.");
}

/** Takes a revealed secret off the page and out of the suite state. */
export function hideRevealedSecret(): void {
  if (suiteState.passwordVaultRevealedEntry === null) return;
  suiteState.passwordVaultRevealedEntry = null;
  renderSuite();
}

export async function runAutofillLookup(): Promise<void> {
  const selected = selectedVaultEntry(suiteState);
  const proposed = textOf(selected?.site_origin) || textOf(selected?.site_url) || "accounts.example.com";
  const answer = ask("Origin or host to evaluate", proposed);
  if (answer === null) return;
  const host = normalizeAutofillHost(answer);
  if (host === "") return say("Enter an origin or host before running autofill lookup.");
  const includePassword = window.confirm("Include decrypted passwords in the autofill response?");
  const session = liveStepUpSession(suiteState);
  if (includePassword && !session) {
    return say("Issue a privileged Password Vault session before requesting decrypted autofill results.");
  }
  await runVaultAction(async () => {
    const reply = await suiteMember("lookupPasswordManagerAutofill")(
      { origin: host, limit: 8, includePassword },
      includePassword ? sessionToken(session) : null,
    );
    suiteState.passwordVaultAutofillResponse = isRecord(reply) ? reply : null;
    if (includePassword) consumeStepUpUse("autofill_password");
    const matches = listOf(member(reply, "matches")).length;
    suiteState.passwordVaultMessage = `Autofill matched ${matches} vault item(s) for ${host}.`;
    logActivity(
      "Password Vault autofill evaluated",
      `Autofill lookup returned ${matches} result(s) for ${host}.`,
      matches > 0 ? "success" : "info",
      page,
    );
  }, "Password Vault could not match that autofill request. Unlock again and try once more.");
}

export async function syncVaultChanges(): Promise<void> {
  const includeSecrets = window.confirm("Include decrypted secrets in the sync payload?");
  const session = liveStepUpSession(suiteState);
  if (includeSecrets && !session)
    return say("Issue a privileged Password Vault session before syncing decrypted secrets.");
  const nextCursor = member(suiteState.passwordVaultSyncResponse, "next_cursor");
  const cursorAnswer = ask("Sync cursor to start from", typeof nextCursor === "number" ? String(nextCursor) : "0");
  if (cursorAnswer === null) return;
  const limitAnswer = ask("Maximum change events to load", "50");
  if (limitAnswer === null) return;
  const cursor = numberAnswer(cursorAnswer, 0, 0, Number.MAX_SAFE_INTEGER);
  const limit = numberAnswer(limitAnswer, 50, 1, 200);
  await runVaultAction(async () => {
    const reply = await suiteMember("syncPasswordManagerChanges")({
      cursor,
      limit,
      includeSecrets,
      stepUpToken: includeSecrets ? sessionToken(session) : null,
    });
    suiteState.passwordVaultSyncResponse = isRecord(reply) ? reply : null;
    if (includeSecrets) consumeStepUpUse("sync_secrets");
    const changes = listOf(member(reply, "changes")).length;
    await refreshPasswordVault(`Password Vault sync loaded ${changes} change event(s).`);
    logActivity(
      "Password Vault sync refreshed",
      `${changes} Password Vault change event(s) loaded from cursor ${cursor}.`,
      "info",
      page,
    );
  }, "Password Vault could not finish syncing. Check your connection and unlock again if needed.");
}

export async function rotateVaultKeys(): Promise<void> {
  const session = liveStepUpSession(suiteState);
  if (!session) return say("Issue a privileged Password Vault session before rotating vault keys.");
  const count = suiteState.passwordVaultEntries.length;
  const answer = ask(
    "How many entries should key rotation process in this run?",
    String(count > 0 ? Math.max(10, count) : 25),
  );
  if (answer === null) return;
  const limit = numberAnswer(answer, 25, 1, 500);
  await runVaultAction(async () => {
    const reply = await suiteMember("rotatePasswordManagerKeys")({ limit }, sessionToken(session));
    suiteState.passwordVaultRotateResponse = isRecord(reply) ? reply : null;
    consumeStepUpUse("rotate_keys");
    const rotated = countText(member(reply, "rotated"));
    await refreshPasswordVault(
      `Password Vault rotated ${rotated} entry key(s) with ${countText(member(reply, "remaining"))} remaining.`,
    );
    logActivity(
      "Password Vault keys rotated",
      `${rotated} vault key(s) rotated from the desktop workspace.`,
      "success",
      page,
    );
  }, "Password Vault could not finish key rotation. Unlock again and try once more.");
}
