// The installer app shell: one full-window card with its texts, step list, progress and two
// buttons, and the busy flag that keeps both buttons disabled while an operation runs.
import { appShell, requireElement } from "../frame/elements";
import { clampNumber } from "../frame/text";
import { setAuthGateVisible } from "../frame/views";

export type InstallerAction = () => unknown;

export interface PrimaryAction {
  label: string;
  action?: InstallerAction | null;
  disabled?: boolean;
}

export interface SecondaryAction extends PrimaryAction {
  hidden?: boolean;
}

export interface CardText {
  kicker?: string;
  title?: string;
  body?: string;
  meta?: string;
}

const card = {
  busy: false,
  actionsWired: false,
  primary: null as InstallerAction | null,
  secondary: null as InstallerAction | null,
};

const cardElement = () => document.querySelector<HTMLElement>(".installer-app-card");
const primaryButton = () => requireElement<HTMLButtonElement>("installer-app-primary-btn");
const secondaryButton = () => requireElement<HTMLButtonElement>("installer-app-secondary-btn");

export function isInstallerBusy(): boolean {
  return card.busy;
}

export function enterInstallerBodyMode(): void {
  document.body.classList.add("installer-body");
  const layout = document.querySelector<HTMLElement>(".app-layout");
  if (layout) layout.hidden = true;
  requireElement("top-status").hidden = true;
  requireElement("notice").hidden = true;
  setAuthGateVisible(false);
  appShell().classList.add("installer-variant");
  requireElement("installer-app-shell").hidden = false;
}

/** A new kicker begins a new screen, so the error tone of the last one goes with it. */
export function setCardText(text: CardText): void {
  if (text.kicker !== undefined) {
    requireElement("installer-app-kicker").textContent = text.kicker;
    cardElement()?.classList.remove("installer-app-card--error");
  }
  if (text.title !== undefined) requireElement("installer-app-title").textContent = text.title;
  if (text.body !== undefined) requireElement("installer-app-body").textContent = text.body;
  if (text.meta !== undefined) requireElement("installer-app-meta").textContent = text.meta;
}

export function setInstallerActions(primary: PrimaryAction, secondary?: SecondaryAction): void {
  card.primary = primary.action ?? null;
  const first = primaryButton();
  first.textContent = primary.label;
  first.disabled = Boolean(primary.disabled) || card.busy;
  const second = secondaryButton();
  if (!secondary || secondary.hidden) {
    card.secondary = null;
    second.hidden = true;
    return;
  }
  card.secondary = secondary.action ?? null;
  second.hidden = false;
  second.textContent = secondary.label;
  second.disabled = Boolean(secondary.disabled) || card.busy;
}

export function setInstallerBusy(busy: boolean): void {
  card.busy = busy;
  primaryButton().disabled = busy;
  const second = secondaryButton();
  if (!second.hidden) second.disabled = busy;
}

export function showInstallerSteps(labels: readonly string[], index: number, percent: number): void {
  const list = requireElement("installer-app-steps");
  list.hidden = false;
  requireElement("installer-app-progress-wrap").hidden = false;
  requireElement("installer-app-progress-fill").style.setProperty("--progress", `${clampNumber(percent, 0, 100)}%`);
  list.replaceChildren(
    ...labels.map((label, position) => {
      const item = document.createElement("li");
      item.className = position < index ? "done" : position === index ? "active" : "pending";
      item.textContent = label;
      return item;
    }),
  );
}

export function hideInstallerSteps(): void {
  const list = requireElement("installer-app-steps");
  list.hidden = true;
  requireElement("installer-app-progress-wrap").hidden = true;
  requireElement("installer-app-progress-fill").style.setProperty("--progress", "0%");
  list.replaceChildren();
}

/** Once per page: each button runs whatever action it holds at the time of the click. */
export function wireInstallerActions(): void {
  if (card.actionsWired) return;
  card.actionsWired = true;
  primaryButton().addEventListener("click", () => void card.primary?.());
  secondaryButton().addEventListener("click", () => void card.secondary?.());
}

/**
 * The error screen, in the error tone. The step list and progress stay where the operation stopped,
 * and the step it was on is marked failed.
 */
export function showErrorCard(
  title: string,
  body: string,
  meta: string,
  primary: PrimaryAction,
  secondary: SecondaryAction,
): void {
  // The card may have been handed over to the setup wizard; an error must still be seen.
  requireElement("installer-app-shell").hidden = false;
  setCardText({ kicker: "Installer Error", title, body, meta });
  cardElement()?.classList.add("installer-app-card--error");
  const stopped = requireElement("installer-app-steps").querySelector("li.active");
  if (stopped) stopped.className = "failed";
  setInstallerActions(primary, secondary);
}
