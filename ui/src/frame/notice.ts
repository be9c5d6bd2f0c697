// The notice toast: one at a time; a new one replaces the text and restarts the timer.
import { requireElement } from "./elements";

export type ToastTone = "info" | "error";

let toastTimer: ReturnType<typeof setTimeout> | null = null;

export function showToast(text: string, tone: ToastTone = "info"): void {
  if (toastTimer !== null) clearTimeout(toastTimer);
  const notice = requireElement("notice");
  notice.textContent = text;
  notice.dataset.tone = tone;
  notice.hidden = false;
  toastTimer = setTimeout(hideToast, tone === "error" ? 7800 : 3400);
}

export function hideToast(): void {
  if (toastTimer !== null) clearTimeout(toastTimer);
  toastTimer = null;
  const notice = requireElement("notice");
  // Every status refresh hides the notice: one already hidden is left untouched.
  if (!notice.hidden) notice.hidden = true;
  notice.textContent = "";
  delete notice.dataset.tone;
}
