// Zoom and pan of the map: the wheel zooms about the pointer, a drag pans within limits that grow
// with the zoom, a double click resets; the HUD, toolbar, dock, pins and callout keep the pointer.
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { wakeHud } from "../frame/hud";
import { isMapOverlayTarget } from "../frame/input-guards";
import { desktopPreferences as prefs, savePreferences } from "../frame/preferences";
import { frameState } from "../frame/state";
import { clampNumber as clamp } from "../frame/text";

export const minZoom = 0.9;
export const maxZoom = 2.2;
export const defaultZoom = 1.02;
export const zoomStep = 0.08;

export interface Size {
  width: number;
  height: number;
}

function viewport(): HTMLElement {
  return requireElement("map-viewport");
}

export function viewportSize(): Size {
  const rect = viewport().getBoundingClientRect();
  return { width: rect.width, height: rect.height };
}

/** How far the map may move each way at zoom `z`: nothing until it is larger than the viewport. */
export function panLimits(z: number, size: Size): { maxX: number; maxY: number } {
  return { maxX: Math.max(0, ((z - 1) * size.width) / 2), maxY: Math.max(0, ((z - 1) * size.height) / 2) };
}

export function mapTransformText(panX: number, panY: number, zoom: number): string {
  return `translate3d(${panX.toFixed(1)}px, ${panY.toFixed(1)}px, 0) scale(${zoom.toFixed(3)})`;
}

export function applyMapTransform(): void {
  prefs.mapZoom = clamp(prefs.mapZoom, minZoom, maxZoom);
  const { maxX, maxY } = panLimits(prefs.mapZoom, viewportSize());
  frameState.mapPanX = clamp(frameState.mapPanX, -maxX, maxX);
  frameState.mapPanY = clamp(frameState.mapPanY, -maxY, maxY);
  requireElement("map-canvas").style.transform = mapTransformText(
    frameState.mapPanX,
    frameState.mapPanY,
    prefs.mapZoom,
  );
}

/** Zooms by `step`; with a pointer (relative to the viewport's top-left) the point under it stays put. */
export function zoomMapBy(step: number, pointer?: { x: number; y: number }): void {
  const zoom = prefs.mapZoom;
  const next = clamp(zoom + step, minZoom, maxZoom);
  if (next === zoom) return applyMapTransform();
  if (pointer) {
    const { width, height } = viewportSize();
    const dx = pointer.x - width / 2;
    const dy = pointer.y - height / 2;
    const mapX = (dx - frameState.mapPanX) / zoom;
    const mapY = (dy - frameState.mapPanY) / zoom;
    frameState.mapPanX = dx - mapX * next;
    frameState.mapPanY = dy - mapY * next;
  }
  prefs.mapZoom = next;
  applyMapTransform();
}

export function resetMapView(persist = true): void {
  prefs.mapZoom = defaultZoom;
  frameState.mapPanX = 0;
  frameState.mapPanY = 0;
  applyMapTransform();
  if (persist) savePreferences();
}

/** Whether a gesture over the viewport belongs to the map itself. */
function mapGesture(event: Event): boolean {
  return hooks.isMapShown?.() !== false && !isMapOverlayTarget(event.target);
}

function pointerInViewport(event: MouseEvent): { x: number; y: number } {
  const rect = viewport().getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

function onWheel(event: WheelEvent): void {
  if (!mapGesture(event)) return;
  event.preventDefault();
  zoomMapBy(event.deltaY < 0 ? zoomStep : -zoomStep, pointerInViewport(event));
  wakeHud();
  savePreferences();
}

function onPointerDown(event: PointerEvent): void {
  if (event.button !== 0 || !mapGesture(event)) return;
  const drag = frameState.mapDrag;
  Object.assign(drag, {
    dragging: true,
    pointerId: event.pointerId,
    startX: event.clientX,
    startY: event.clientY,
    originX: frameState.mapPanX,
    originY: frameState.mapPanY,
  });
  viewport().classList.add("dragging");
  viewport().setPointerCapture?.(event.pointerId);
  wakeHud();
}

function onPointerMove(event: PointerEvent): void {
  const drag = frameState.mapDrag;
  if (!drag.dragging || event.pointerId !== drag.pointerId) return;
  frameState.mapPanX = drag.originX + (event.clientX - drag.startX);
  frameState.mapPanY = drag.originY + (event.clientY - drag.startY);
  applyMapTransform();
  wakeHud();
}

function onPointerEnd(event: PointerEvent): void {
  const drag = frameState.mapDrag;
  if (!drag.dragging || event.pointerId !== drag.pointerId) return;
  drag.dragging = false;
  drag.pointerId = null;
  viewport().classList.remove("dragging");
  if (viewport().hasPointerCapture?.(event.pointerId)) viewport().releasePointerCapture(event.pointerId);
  savePreferences();
}

function onDoubleClick(event: MouseEvent): void {
  if (isMapOverlayTarget(event.target)) return;
  resetMapView(true);
  hooks.renderMapCallout?.();
  wakeHud();
}

provide({ applyMapTransform, resetMapView });

onWire(() => {
  const view = viewport();
  view.addEventListener("wheel", onWheel, { passive: false });
  view.addEventListener("pointerdown", onPointerDown);
  view.addEventListener("pointermove", onPointerMove);
  view.addEventListener("pointerup", onPointerEnd);
  view.addEventListener("pointercancel", onPointerEnd);
  view.addEventListener("dblclick", onDoubleClick);
  for (const [id, step] of [
    ["zoom-out", -zoomStep],
    ["zoom-in", zoomStep],
  ] as const) {
    requireElement(id).addEventListener("click", () => {
      zoomMapBy(step);
      savePreferences();
    });
  }
});
