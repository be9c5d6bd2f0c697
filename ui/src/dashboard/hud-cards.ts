// The HUD's floating cards: the one pressed comes to the front, and a drag on its body (not on
// its controls, lists or bars) shifts it by an offset kept within bounds and remembered.
import { requireElement } from "../frame/elements";
import { onWire, provide } from "../frame/hooks";
import { wakeHud } from "../frame/hud";
import { canDragHudCard } from "../frame/input-guards";
import { desktopPreferences as prefs, savePreferences } from "../frame/preferences";
import { frameState } from "../frame/state";
import { clampNumber as clamp } from "../frame/text";
import { stageState } from "./map-stage-state";

export const maxOffsetX = 460;
export const maxOffsetY = 320;

function hudCards(): HTMLElement[] {
  return [...requireElement("map-hud").querySelectorAll<HTMLElement>(".panel-card[id]")];
}

export function initHudCardStacking(): void {
  hudCards().forEach((card, position) => {
    if (!card.style.zIndex) {
      card.style.zIndex = String(24 + position);
      stageState.hudCardZIndex = Math.max(stageState.hudCardZIndex, 24 + position);
    }
    for (const handle of card.querySelectorAll(".card-drag-handle")) handle.remove();
  });
}

export function raiseHudCard(card: HTMLElement): void {
  stageState.hudCardZIndex += 1;
  card.style.zIndex = String(stageState.hudCardZIndex);
}

export function applyHudCardOffsets(): void {
  for (const card of hudCards()) {
    const offset = prefs.cardOffsets[card.id];
    card.style.setProperty("--card-offset-x", `${offset?.x ?? 0}px`);
    card.style.setProperty("--card-offset-y", `${offset?.y ?? 0}px`);
  }
}

export function setHudCardOffset(id: string, x: number, y: number, persist = true): void {
  prefs.cardOffsets[id] = {
    x: clamp(Math.round(x), -maxOffsetX, maxOffsetX),
    y: clamp(Math.round(y), -maxOffsetY, maxOffsetY),
  };
  applyHudCardOffsets();
  if (persist) savePreferences();
}

function cardUnder(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  const card = target.closest<HTMLElement>(".panel-card[id]");
  return card && requireElement("map-hud").contains(card) ? card : null;
}

function onPointerDown(event: PointerEvent): void {
  const card = cardUnder(event.target);
  if (!card) return;
  raiseHudCard(card);
  if (event.button !== 0 || !canDragHudCard(card, event.target)) return;
  const offset = prefs.cardOffsets[card.id] ?? { x: 0, y: 0 };
  Object.assign(frameState.cardDrag, {
    card,
    pointerId: event.pointerId,
    startX: event.clientX,
    startY: event.clientY,
    originX: offset.x,
    originY: offset.y,
  });
  card.classList.add("dragging-card");
  card.setPointerCapture?.(event.pointerId);
  event.preventDefault();
  event.stopPropagation();
}

function onPointerMove(event: PointerEvent): void {
  const drag = frameState.cardDrag;
  if (!drag.card || event.pointerId !== drag.pointerId) return;
  setHudCardOffset(
    drag.card.id,
    drag.originX + event.clientX - drag.startX,
    drag.originY + event.clientY - drag.startY,
    false,
  );
  wakeHud();
}

function onPointerEnd(event: PointerEvent): void {
  const drag = frameState.cardDrag;
  const card = drag.card;
  if (!card || event.pointerId !== drag.pointerId) return;
  card.classList.remove("dragging-card");
  if (card.hasPointerCapture?.(event.pointerId)) card.releasePointerCapture(event.pointerId);
  drag.card = null;
  drag.pointerId = null;
  savePreferences();
}

provide({ initHudCardStacking, applyHudCardOffsets });

onWire(() => {
  const hud = requireElement("map-hud");
  hud.addEventListener("pointerdown", onPointerDown);
  hud.addEventListener("pointermove", onPointerMove);
  hud.addEventListener("pointerup", onPointerEnd);
  hud.addEventListener("pointercancel", onPointerEnd);
});
