// LiveUpdate: protection-feed freshness and desktop update readiness.
import type { PageState, SuiteView } from "../../contracts/suite";
import { actionButtonHtml, escapeHtml } from "../helpers";
import { feedHealth } from "./signals";
import { isNotCurrent, notCurrentClass, notCurrentRow } from "../page-parts";

export function liveUpdatePageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "threatIntelLoading");
  const health = feedHealth(state.threatIntelFeed);
  const running = state.liveUpdateRunning;
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    <div class="suite-page-head">
      <h2>LiveUpdate</h2>
      <p>Review protection-feed freshness and desktop update readiness from the live runtime state.</p>
    </div>
    ${notCurrentRow(notCurrent)}
    <article class="suite-card suite-center-card">
      <div class="suite-illustration">${running ? "SYNC" : "UPD"}</div>
      <h3>${escapeHtml(running ? "Checking protection status" : state.liveUpdateMessage)}</h3>
      <p class="suite-muted">Last checked ${escapeHtml(state.liveUpdateLabel)}. Current app version ${escapeHtml(state.liveUpdateVersion)}.</p>
      <div class="suite-muted-row ${health.tone}">${escapeHtml(health.detail)}</div>
      ${running ? `<div class="suite-progress-track"><div class="suite-progress-fill"></div></div>` : ""}
      ${actionButtonHtml("liveupdate-run", running ? "Syncing..." : "Check now", "suite-cta")}
    </article>
  </section>`;
}
