// Small markup and text pieces the four pages share.
import { escapeHtml } from "../helpers";

/** A muted note at a row's end. */
export const tag = (text: string) => `<span class="suite-muted">${escapeHtml(text)}</span>`;

/** The texts joined with " • ", or `otherwise` without any. */
export const joinedOr = (texts: string[], otherwise: string) => (texts.length > 0 ? texts.join(" • ") : otherwise);
