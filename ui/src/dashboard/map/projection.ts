// From the map's own percent space (the region catalogue, the mesh and the built-in outlines) to
// percent of the viewport, through the map box: a rectangle of the outlines' aspect, centred in
// the viewport with a margin.
import { clampNumber as clamp } from "../../frame/text";

export interface MapBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The viewport in CSS pixels and the box inside it; no box yet means no projection. */
export interface MapView {
  width: number;
  height: number;
  box: MapBox | null;
}

export function projectMapPoint(view: MapView, x: number, y: number): { x: number; y: number } {
  const px = clamp(x, 0, 100);
  const py = clamp(y, 0, 100);
  const { box } = view;
  if (!box || view.width <= 0 || view.height <= 0) return { x: px, y: py };
  return {
    x: clamp(((box.left + (px / 100) * box.width) / view.width) * 100, 0, 100),
    y: clamp(((box.top + (py / 100) * box.height) / view.height) * 100, 0, 100),
  };
}

/** In CSS pixels, for drawing on the canvas. */
export function mapPointPixels(view: MapView, x: number, y: number): { x: number; y: number } {
  const point = projectMapPoint(view, x, y);
  return { x: (point.x / 100) * view.width, y: (point.y / 100) * view.height };
}

/**
 * The box for a viewport of `width` × `height` and outlines of `aspect` (2 when none are loaded);
 * `stretch` (the widget layout) keeps the box at least 0.9 of the available height.
 */
export function fitMapBox(width: number, height: number, aspect: number, stretch: boolean): MapBox {
  const margin = Math.max(6, Math.min(width, height) * 0.018);
  const availableWidth = Math.max(1, width - 2 * margin);
  const availableHeight = Math.max(1, height - 2 * margin);
  const ratio = clamp(Number.isFinite(aspect) && aspect > 0 ? aspect : 2, 1.8, 2.4);
  let boxWidth = availableWidth;
  let boxHeight = boxWidth / ratio;
  if (boxHeight > availableHeight) {
    boxHeight = availableHeight;
    boxWidth = boxHeight * ratio;
  }
  if (stretch && boxHeight < 0.9 * availableHeight) {
    boxHeight = 0.9 * availableHeight;
    boxWidth = boxHeight * ratio;
  }
  return { left: (width - boxWidth) / 2, top: (height - boxHeight) / 2, width: boxWidth, height: boxHeight };
}
