// Help Center, Community and the feedback modal that hands a note to the support e-mail.
import type { PageState, SuitePage } from "../../contracts/suite";
import { supportMailAddress } from "../../frame/state";
import { errorText } from "../../frame/text";
import { supportCaseStatusLine } from "../derived";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { actionButtonHtml, escapeHtml, gotoButtonHtml } from "../helpers";
import { suiteState } from "../state";

const helpCards: [string, string, string, SuitePage][] = [
  [
    "Finish browser protection",
    "Install remaining extensions so Safe Web covers every daily browser.",
    "Open workflow",
    "browser-extensions",
  ],
  [
    "Rebuild after a risky download",
    "Run scan, review quarantine, then revisit startup and route health.",
    "Run recovery",
    "security-scans",
  ],
  [
    "Prepare a support case",
    "Generate diagnostics, then open a first-party case tied to that run.",
    "Generate diagnostics",
    "diagnostics",
  ],
];

export function helpCenterPageHtml(): string {
  const cards = helpCards
    .map(
      ([title, sentence, button, page]) => `<article class="suite-card">
        <h3>${escapeHtml(title)}</h3>
        <p>${escapeHtml(sentence)}</p>
        <div class="suite-inline-actions">${gotoButtonHtml(page, button)}</div>
      </article>`,
    )
    .join("");
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Help Center</h2>
      <p>Use guided recovery, protection, and account workflows built for this desktop app.</p>
    </div>
    <div class="suite-three-col">${cards}</div>
  </section>`;
}

export function communityPageHtml(state: PageState): string {
  const report = state.supportReport;
  const reference = state.diagnosticsReference;
  const sent = report.status === "sent";
  const nextStep = sent
    ? "Keep using the case reference for follow-up updates."
    : reference
      ? "Open Diagnostics to attach the latest run to a support case."
      : "Run Diagnostics first so support has a live desktop snapshot.";
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Community</h2>
      <p>Share product feedback, open support follow-ups, and keep the team anchored to live diagnostics from this Mac.</p>
    </div>
    <div class="suite-two-col">
      <article class="suite-card">
        <h3>Report a rough edge</h3>
        <p>Send the product team a support-ready note with the current page and desktop context attached.</p>
        <div class="suite-list-row">
          <span>Best for</span>
          <span class="suite-muted">layout issues, broken flows, performance, missing polish</span>
        </div>
        <div class="suite-inline-actions">
          ${actionButtonHtml("open-feedback-modal", "Open support email", "suite-cta")}
          ${gotoButtonHtml("security-history", "Review history")}
        </div>
      </article>
      <article class="suite-card suite-card-list">
        <div class="suite-inline-head">
          <h3>Support follow-up</h3>
          <span class="suite-muted">${sent ? "Case active" : "Ready"}</span>
        </div>
        <div class="suite-list-row">
          <div><h4>Current handoff</h4><p class="suite-muted">${escapeHtml(supportCaseStatusLine(report))}</p></div>
          ${gotoButtonHtml("diagnostics", reference ? "Open diagnostics" : "Generate diagnostics")}
        </div>
        <div class="suite-list-row">
          <div><h4>Latest diagnostics</h4><p>${escapeHtml(reference ?? "No diagnostics run yet")}</p></div>
          <span class="suite-muted">${escapeHtml(state.diagnosticsLabel)}</span>
        </div>
        <div class="suite-list-row">
          <div><h4>Next step</h4><p>${escapeHtml(nextStep)}</p></div>
          <span class="suite-muted">${state.page === "community" ? "current page" : "follow-up"}</span>
        </div>
      </article>
    </div>
  </section>`;
}

const feedbackCategories: [string, string][] = [
  ["ux", "UX friction"],
  ["bug", "Broken flow"],
  ["performance", "Performance"],
  ["billing", "Billing or account"],
  ["security", "Protection workflow"],
];

export function feedbackModalHtml(state: PageState): string {
  if (!state.feedbackModalOpen) return "";
  const options = feedbackCategories
    .map(([value, label]) => `<option value="${value}">${escapeHtml(label)}</option>`)
    .join("");
  return `<div class="suite-modal-screen">
    <div class="suite-modal-card" role="dialog" aria-modal="true" aria-labelledby="suite-feedback-title">
      <h3 id="suite-feedback-title">Contact Warderlyn Support</h3>
      <p class="suite-muted">Open a support email with your product note and current desktop context attached.</p>
      <form class="suite-feedback-form">
        <label>Area
          <select id="suite-feedback-category">${options}</select>
        </label>
        <label>What felt broken or unfinished?
          <textarea id="suite-feedback-message" rows="5" placeholder="Be specific about the step, what you expected, and what the desktop app did instead."></textarea>
        </label>
      </form>
      <p class="suite-feedback-note">This opens your default mail app with a message addressed to ${escapeHtml(supportMailAddress)}.</p>
      <div class="suite-modal-actions">
        ${actionButtonHtml("close-feedback-modal", "Cancel")}
        ${actionButtonHtml("submit-feedback-modal", "Open email", "suite-cta")}
      </div>
    </div>
  </div>`;
}

function fieldValue(id: string): string {
  const element = document.getElementById(id);
  return element instanceof HTMLSelectElement || element instanceof HTMLTextAreaElement ? element.value.trim() : "";
}

export async function submitFeedbackModal(): Promise<void> {
  const category = fieldValue("suite-feedback-category") || "ux";
  const message = fieldValue("suite-feedback-message");
  if (message === "") {
    logActivity("Add more context", "Describe the rough edge before opening the support email.", "warn", "community");
    renderSuite();
    return;
  }
  try {
    if (!suiteApi.submitFeedback) throw new Error("Desktop feedback handoff is not configured.");
    await suiteApi.submitFeedback({ category, message, page: suiteState.page });
    suiteState.feedbackModalOpen = false;
    logActivity(
      "Support email opened",
      "A support email was opened with the current desktop context attached.",
      "success",
      "community",
    );
  } catch (error) {
    // The main module's mail hand-off may reject with the command's plain error text.
    logActivity(
      "Feedback handoff failed",
      errorText(error, "Unable to open the desktop support email."),
      "warn",
      "community",
    );
  }
  renderSuite();
}
