// Markup pieces shared by the device-care pages; every text given is escaped here.
import { escapeHtml } from "../helpers";

export { featureCard } from "../page-parts";

/** A card list whose head holds a title, a line under it and a figure at its right. */
export function figureListCard(title: string, line: string, figure: string, body: string): string {
  return `<article class="suite-card suite-card-list">
    <div class="suite-inline-head">
      <div><h3>${escapeHtml(title)}</h3><p class="suite-muted">${escapeHtml(line)}</p></div>
      <strong>${escapeHtml(figure)}</strong>
    </div>
    ${body}
  </article>`;
}

/** The end of a list row: one short text. */
export const rowFigure = (text: string) => `<strong>${escapeHtml(text)}</strong>`;

/** Rows of `items`, or the empty block when there are none. */
export const rowsOr = <T>(items: readonly T[], row: (item: T) => string, empty: string) =>
  items.length > 0 ? items.map(row).join("") : empty;
