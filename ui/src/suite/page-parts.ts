// Markup pieces the protection pages are built from; every text given is escaped here.
import type { PageState, SuiteView } from "../contracts/suite";
import { escapeHtml } from "./helpers";
import type { KeyOf } from "./module-update";

/**
 * Whether what a page shows from these modules (known by their busy flags) is older data: the
 * latest load of one of them failed, or the agent's status could not be read.
 */
export function isNotCurrent(state: PageState, view: SuiteView, ...modules: KeyOf<boolean>[]): boolean {
  return view.agentStatusFailed || modules.some((module) => state.failedLoads.includes(module));
}

/**
 * The class of the part of a page drawn from older data (empty while it is current): inside it no
 * pill, row or badge keeps the tone of a good state.
 */
export function notCurrentClass(notCurrent: boolean): string {
  return notCurrent ? " suite-not-current" : "";
}

/** The pill that says so: first in the part's pill row, or beside what it marks. */
export function notCurrentPill(notCurrent: boolean): string {
  return notCurrent
    ? `<span class="suite-pill pending" title="The latest update could not be loaded.">Not current</span>`
    : "";
}

/** That pill in a row of its own, under the head of a page that has no pill row. */
export function notCurrentRow(notCurrent: boolean): string {
  return notCurrent ? `<div class="suite-pill-row">${notCurrentPill(true)}</div>` : "";
}

export function emptyCard(illustration: string, title: string, text: string): string {
  return `<article class="suite-empty-card compact">
    <div class="suite-illustration">${escapeHtml(illustration)}</div>
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
  </article>`;
}

export function pill(text: string, tone?: "on" | "off"): string {
  return `<span class="suite-pill${tone ? ` ${tone}` : ""}">${escapeHtml(text)}</span>`;
}

export function mutedRow(text: string, tone?: "ok" | "warn"): string {
  return `<div class="suite-muted-row${tone ? ` ${tone}` : ""}">${escapeHtml(text)}</div>`;
}

export function badge(text: string, subscribed = false, extra = ""): string {
  const classes = ["suite-badge", subscribed ? "subscribed" : "", extra].filter(Boolean).join(" ");
  return `<span class="${classes}">${escapeHtml(text)}</span>`;
}

/** A card of the three-card row: its heading, its sentence and the row under it. */
export function postureCard(title: string, text: string, row: string): string {
  return `<article class="suite-card">
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
    ${row}
  </article>`;
}

/**
 * A module card: its icon, title and sentence, its buttons (markup) and the row under them (markup),
 * shown as not current when it is drawn from older data.
 */
export function featureCard(
  icon: string,
  title: string,
  text: string,
  buttons: string,
  row: string,
  notCurrent = false,
): string {
  return `<article class="suite-card${notCurrentClass(notCurrent)}">
    <div class="suite-feature-icon">${escapeHtml(icon)}</div>
    <h3>${escapeHtml(title)}</h3>
    <p>${escapeHtml(text)}</p>
    <div class="suite-inline-actions">${buttons}</div>
    ${notCurrentPill(notCurrent)}${row}
  </article>`;
}

/** A card with a heading, a note beside it and its rows. */
export function listCard(title: string, note: string, body: string): string {
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head"><h3>${escapeHtml(title)}</h3><span class="suite-muted">${escapeHtml(note)}</span></div>
    ${body}
  </article>`;
}

/** A list row: its title, its lines, and what stands at its end (markup). */
export function listRow(title: string, lines: string[], end: string): string {
  return `<div class="suite-list-row">
    <div class="suite-row-text">
      <strong>${escapeHtml(title)}</strong>
      ${lines.map((line) => `<p class="suite-muted">${escapeHtml(line)}</p>`).join("")}
    </div>
    <div class="suite-row-end">${end}</div>
  </div>`;
}

/** A short row of a label and its value. */
export function factRow(label: string, value: string): string {
  return `<div class="suite-list-row compact"><span>${escapeHtml(label)}</span><strong>${escapeHtml(value)}</strong></div>`;
}

export function pageHead(title: string, text: string, buttons: string): string {
  return `<div class="suite-page-head inline">
    <div>
      <h2>${escapeHtml(title)}</h2>
      <p>${escapeHtml(text)}</p>
    </div>
    <div class="suite-inline-actions">${buttons}</div>
  </div>`;
}

export interface InputOptions {
  type?: "text" | "number" | "email";
  placeholder?: string;
  min?: number;
  max?: number;
  step?: number;
}

/** A labelled one-line field of the page's forms. */
export function inputField(id: string, label: string, value: string | number, options: InputOptions = {}): string {
  const { type = "text", placeholder, min, max, step } = options;
  const extra =
    (placeholder !== undefined ? ` placeholder="${escapeHtml(placeholder)}"` : "") +
    (min !== undefined ? ` min="${escapeHtml(min)}"` : "") +
    (max !== undefined ? ` max="${escapeHtml(max)}"` : "") +
    (step !== undefined ? ` step="${escapeHtml(step)}"` : "");
  return `<label class="suite-field" for="${escapeHtml(id)}">
    <span>${escapeHtml(label)}</span>
    <input id="${escapeHtml(id)}" type="${type}" value="${escapeHtml(value)}"${extra} />
  </label>`;
}

export function textAreaField(id: string, label: string, value: string, rows: number, placeholder?: string): string {
  const hint = placeholder !== undefined ? ` placeholder="${escapeHtml(placeholder)}"` : "";
  return `<label class="suite-field" for="${escapeHtml(id)}">
    <span>${escapeHtml(label)}</span>
    <textarea id="${escapeHtml(id)}" rows="${rows}"${hint}>${escapeHtml(value)}</textarea>
  </label>`;
}

/** A labelled select of [value, label] options with `selected` chosen. */
export function selectField(
  id: string,
  label: string,
  options: readonly (readonly [string, string])[],
  selected: string,
) {
  const choices = options
    .map(
      ([value, text]) =>
        `<option value="${escapeHtml(value)}"${value === selected ? " selected" : ""}>${escapeHtml(text)}</option>`,
    )
    .join("");
  return `<label class="suite-field" for="${escapeHtml(id)}">
    <span>${escapeHtml(label)}</span>
    <select id="${escapeHtml(id)}">${choices}</select>
  </label>`;
}

export function checkField(id: string, label: string, checked: boolean): string {
  return `<label class="suite-field check" for="${escapeHtml(id)}">
    <input id="${escapeHtml(id)}" type="checkbox"${checked ? " checked" : ""} />
    <span>${escapeHtml(label)}</span>
  </label>`;
}

/** A table of label and value rows. */
export function detailTable(rows: readonly (readonly [string, string])[]): string {
  const body = rows
    .map(
      ([label, value]) =>
        `<div class="suite-table-row pairs"><span>${escapeHtml(label)}</span><strong>${escapeHtml(value)}</strong></div>`,
    )
    .join("");
  return `<div class="suite-table">${body}</div>`;
}

/** The rows of the first `limit` items, or the empty card [illustration, title, text] without any. */
export function rowsOrEmpty<T>(
  items: readonly T[],
  limit: number,
  row: (item: T) => string,
  empty: readonly [string, string, string],
): string {
  return items.length === 0 ? emptyCard(...empty) : items.slice(0, limit).map(row).join("");
}
