// The Password Vault page. A revealed secret is drawn only while the state holds it; autofill
// passwords are never drawn.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { actionButtonHtml, dateLabel, emptyCardHtml, escapeHtml, keyValueTableHtml } from "../helpers";
import {
  countUsedThisWeek,
  entryId,
  listOf,
  liveStepUpSession,
  selectedVaultEntry,
  stepUpOperationLabel,
  textOf,
  textsOf,
  usesRemaining,
} from "./records";
import { isNotCurrent, notCurrentClass, notCurrentPill } from "../page-parts";

const button = actionButtonHtml;

const originOf = (entry: Json, fallback: string) => textOf(entry.site_origin) || textOf(entry.site_url) || fallback;

function entryRowHtml(entry: Json, busy: boolean, live: boolean): string {
  const tags = textsOf(entry.tags);
  const line = [textOf(entry.username_mask), originOf(entry, "No origin"), ...(tags.length ? [tags.join(", ")] : [])];
  const data = { id: entryId(entry) };
  return `<div class="suite-list-row">
    <div><strong>${escapeHtml(entry.site_name)}</strong><p class="suite-muted">${escapeHtml(line.join(" \u2022 "))}</p></div>
    <div class="suite-inline-actions">
      ${button("password-vault-select", "Select", "suite-mini-btn", data, busy)}
      ${button("password-vault-edit", "Edit", "suite-mini-btn", data, busy)}
      ${button("password-vault-reveal", "Reveal", "suite-mini-btn", data, busy || !live)}
      ${button("password-vault-delete", "Delete", "suite-mini-btn", data, busy)}
    </div>
  </div>`;
}

function revealedSecretHtml(revealed: Json | null, busy: boolean): string {
  if (!revealed) return "";
  const secret = member(revealed, "secret");
  return `<div class="suite-section-divider"></div>
    <div class="suite-inline-head">
      <h4>Latest revealed secret</h4>
      ${button("password-vault-hide-secret", "Hide secret", "suite-mini-btn", {}, busy)}
    </div>
    <div class="suite-secret">${keyValueTableHtml([
      ["Entry", textOf(member(member(revealed, "entry"), "site_name"))],
      ["Username", textOf(member(secret, "username"))],
      ["Password", textOf(member(secret, "password"))],
      ["Notes", textOf(member(secret, "notes")) || "None"],
    ])}</div>`;
}

function selectedEntryHtml(state: PageState, selected: Json | null, busy: boolean, live: boolean): string {
  const line = selected
    ? `${textOf(selected.username_mask)} \u2022 ${originOf(selected, "No URL")}`
    : "Select a Password Vault entry to reveal, update, or delete it.";
  const version = selected?.version;
  const created = textOf(selected?.created_at);
  const lastUsed = textOf(selected?.last_used_at);
  const none = !selected;
  return `<article class="suite-card">
    <h3>${escapeHtml(selected ? selected.site_name : "No entry selected")}</h3>
    <p class="suite-muted">${escapeHtml(line)}</p>
    ${keyValueTableHtml([
      ["Tags", textsOf(selected?.tags).join(", ") || "None"],
      ["Version", typeof version === "number" ? String(version) : "--"],
      ["Created", created ? dateLabel(created) : "--"],
      ["Last used", lastUsed ? dateLabel(lastUsed) : "Never"],
    ])}
    <div class="suite-inline-actions">
      ${button("password-vault-edit", "Edit selected", "suite-mini-btn", {}, busy || none)}
      ${button("password-vault-reveal", "Reveal selected", "suite-mini-btn", {}, busy || none || !live)}
      ${button("password-vault-delete", "Delete selected", "suite-mini-btn", {}, busy || none)}
    </div>
    ${revealedSecretHtml(state.passwordVaultRevealedEntry, busy)}
  </article>`;
}

function autofillHtml(reply: Json | null): string {
  const origin = textOf(reply?.origin);
  const rows = listOf(reply?.matches).map(
    (match) => `<div class="suite-list-row">
      <div><strong>${escapeHtml(match.site_name)}</strong>
      <p class="suite-muted">${escapeHtml(`${textOf(match.username)} \u2022 ${textOf(match.site_url) || origin}`)}</p></div>
      <span class="suite-muted">${escapeHtml(match.password !== undefined ? "Password included" : "Username only")}</span>
    </div>`,
  );
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>Autofill results</h3><span class="suite-muted">${escapeHtml(origin || "No origin evaluated")}</span></div>
    ${rows.length ? rows.join("") : `<p class="suite-muted">Run autofill lookup to inspect credential matches for a host.</p>`}
  </article>`;
}

function syncHtml(reply: Json | null): string {
  const next = reply?.next_cursor;
  const rows = listOf(reply?.changes)
    .slice(0, 6)
    .map((change) => {
      const name = textOf(member(change.entry, "site_name")) || textOf(change.entry_id);
      const kind = change.event_type === "delete" ? "Deleted" : "Updated";
      const line = `${kind} \u2022 v${String(change.entry_version ?? "")} \u2022 ${dateLabel(change.occurred_at)}`;
      return `<div class="suite-list-row">
        <div><strong>${escapeHtml(name)}</strong><p class="suite-muted">${escapeHtml(line)}</p></div>
        <span class="suite-muted">${escapeHtml(change.cursor)}</span>
      </div>`;
    });
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>Sync changes</h3><span class="suite-muted">${escapeHtml(typeof next === "number" ? `next ${next}` : "No cursor loaded")}</span></div>
    ${rows.length ? rows.join("") : `<p class="suite-muted">No sync payload has been requested from this desktop yet.</p>`}
  </article>`;
}

export function passwordVaultPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "passwordVaultLoading");
  const busy = state.passwordVaultLoading;
  const entries = state.passwordVaultEntries;
  const session = liveStepUpSession(state);
  const live = session !== null;
  const selected = selectedVaultEntry(state);
  const tagged = entries.filter((entry) => textsOf(entry.tags).length > 0).length;
  const usedThisWeek = countUsedThisWeek(entries);
  const rotation = state.passwordVaultRotateResponse;
  const syncCursor = rotation?.sync_cursor;
  const pill = (on: boolean, yes: string, no: string) =>
    `<span class="suite-pill ${on ? "on" : "off"}">${escapeHtml(on ? yes : no)}</span>`;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    <div class="suite-page-head inline">
      <div>
        <h2>Password Vault</h2>
        <p>Manage stored credentials, privileged reveals, autofill lookups, and sync cursors from this Mac.</p>
      </div>
      <div class="suite-inline-actions">
        ${button("password-vault-refresh", busy ? "Refreshing..." : "Refresh", "suite-mini-btn", {}, busy)}
        ${button("password-vault-create", busy ? "Working..." : "Add entry", "suite-mini-btn", {}, busy)}
        ${button("password-vault-step-up", live ? "Reissue unlock" : "Unlock privileged actions", "suite-mini-btn", {}, busy)}
        ${button("password-vault-autofill", "Autofill lookup", "suite-mini-btn", {}, busy)}
        ${button("password-vault-sync", "Sync changes", "suite-mini-btn", {}, busy)}
        ${button("password-vault-rotate-keys", "Rotate keys", "suite-cta", {}, busy || !live || entries.length === 0)}
      </div>
    </div>
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${pill(entries.length > 0, "Vault synced", "Vault empty")}
      ${pill(live, "Privileged session active", "Privileged session locked")}
      <span class="suite-search-pill">${escapeHtml(state.passwordVaultMessage)}</span>
    </div>
    <div class="suite-three-col">
      <article class="suite-card">
        <h3>Vault coverage</h3>
        <p>${escapeHtml(`${entries.length} entry(s) \u2022 ${tagged} tagged \u2022 ${usedThisWeek} used this week`)}</p>
        <p class="suite-muted">${escapeHtml(
          selected
            ? `Selected ${textOf(selected.site_name)} \u2022 updated ${dateLabel(selected.updated_at)}`
            : "Select an entry to review metadata and privileged actions.",
        )}</p>
      </article>
      <article class="suite-card">
        <h3>Privileged session</h3>
        <p>${escapeHtml(
          session
            ? `${usesRemaining(session)} use(s) remaining through ${dateLabel(session.expires_at)}`
            : "Reveal, decrypted autofill, secret sync, and key rotation require a step-up session.",
        )}</p>
        <p class="suite-muted">${escapeHtml(
          session
            ? textsOf(session.operations).map(stepUpOperationLabel).join(" \u2022 ")
            : "Issue a short-lived privileged session from this page when needed.",
        )}</p>
      </article>
      <article class="suite-card">
        <h3>Latest key rotation</h3>
        <p>${escapeHtml(
          rotation
            ? `${String(rotation.rotated ?? 0)} rotated \u2022 ${String(rotation.remaining ?? 0)} remaining`
            : "No key rotation run has been dispatched from desktop yet.",
        )}</p>
        <p class="suite-muted">${escapeHtml(
          syncCursor !== undefined && syncCursor !== null
            ? `Sync cursor ${String(syncCursor)}`
            : "Rotate keys after unlocking privileged actions.",
        )}</p>
      </article>
    </div>
    <div class="suite-two-col">
      <article class="suite-card suite-card-list">
        <div class="suite-inline-head"><h3>Vault entries</h3><span class="suite-muted">Live vault inventory</span></div>
        ${
          entries.length
            ? entries.map((entry) => entryRowHtml(entry, busy, live)).join("")
            : emptyCardHtml(
                "KEY",
                "No vault entries yet",
                "Create the first Password Vault entry to start managing secrets from this Mac.",
              )
        }
      </article>
      ${selectedEntryHtml(state, selected, busy, live)}
    </div>
    <div class="suite-two-col">
      ${autofillHtml(state.passwordVaultAutofillResponse)}
      ${syncHtml(state.passwordVaultSyncResponse)}
    </div>
  </section>`;
}
