// Quarantine: files held back by the scans, each of which the user can restore.
import type { PageState } from "../../contracts/suite";
import { actionButtonHtml, escapeHtml } from "../helpers";
import { recordsOf, textOf } from "./antivirus";
import { emptyCardHtml } from "./scans-page";

function quarantineListHtml(state: PageState): string {
  const items = recordsOf(state.quarantineItems);
  if (items.length === 0)
    return emptyCardHtml("CLR", "Quarantine is empty", "Any restored items will be recorded in security history.");
  const busy = state.antivirusSyncing;
  const rows = items
    .map(
      (item) => `<div class="suite-list-row">
        <div>
          <strong>${escapeHtml(textOf(item, "name"))}</strong>
          <p class="suite-muted">${escapeHtml(`${textOf(item, "reason")} \u2022 ${textOf(item, "detectedAt")}`)}</p>
        </div>
        ${actionButtonHtml("quarantine-restore", busy ? "Restoring..." : "Restore", "suite-mini-btn", { id: textOf(item, "id") }, busy)}
      </div>`,
    )
    .join("");
  return `<article class="suite-card suite-card-list">${rows}</article>`;
}

export function quarantinePageHtml(state: PageState): string {
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Quarantine</h2>
      <p>Review suspicious files before you allow them back onto the system. Permanent deletion is not exposed from desktop yet.</p>
    </div>
    ${quarantineListHtml(state)}
  </section>`;
}
