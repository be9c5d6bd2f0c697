// The suite's dialogs (the Private Browser, the feedback form, a running scan) as the window's
// modal layer. Every render rebuilds them with the page, so after each one the layer follows the
// dialog now drawn, the topmost where there are two.
import { openLayer, type FocusMark, type ModalLayer } from "../frame/modal-layers";

let layer: ModalLayer | null = null;

/**
 * `host` is the page host after a render, or null when the suite closed; `opener` the control
 * that had focus before the render, which gets it back when the dialog closes.
 */
export function syncDialogLayer(host: HTMLElement | null, opener: FocusMark | null, onEscape: () => void): void {
  const screens = host?.querySelectorAll<HTMLElement>(".suite-modal-screen");
  const dialog = screens?.[screens.length - 1] ?? null;
  if (!dialog) {
    layer?.close();
    layer = null;
  } else if (!layer) {
    layer = openLayer(dialog, { level: 10, onEscape, opener });
  } else {
    layer.replace(dialog);
  }
}
