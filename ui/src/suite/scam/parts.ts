// Small markup and text pieces the four pages share.
import { textOf, type Json } from "../../frame/json-fields";
import { dateLabel, escapeHtml } from "../helpers";
import { listCard, listRow, rowsOrEmpty } from "../page-parts";

/** A muted note at a row's end. */
export const tag = (text: string) => `<span class="suite-muted">${escapeHtml(text)}</span>`;

/** The texts joined with " • ", or `otherwise` without any. */
export const joinedOr = (texts: string[], otherwise: string) => (texts.length > 0 ? texts.join(" • ") : otherwise);

/** An assessment's name: its message id, else its own id. */
export const messageName = (record: Json) => textOf(record.message_id) || textOf(record.id);

/** The last eight assessments, each named with `line` under it and its date at the end. */
export function recentAssessmentsCard(assessments: Json[], line: (assessment: Json) => string, emptyHint: string) {
  const row = (assessment: Json) =>
    listRow(messageName(assessment), [line(assessment)], tag(dateLabel(assessment.created_at)));
  const body = rowsOrEmpty(assessments, 8, row, ["NONE", "No assessments synced", emptyHint]);
  return listCard("Recent assessments", `${assessments.length} returned`, body);
}
