// Draws the map on three stacked canvases: the outlines and links at the bottom, then what moves
// (the particles, and the anchors, clusters and hubs with the halo of the connected exit), then
// the stars on top: the order of a single frame, so the stack shows the same picture. Only the
// middle layer is drawn on every frame, on a canvas just large enough for it; the others are
// drawn when the size, the mesh or the route changes, and the engine keeps showing them as they
// are, without copying them again each frame.
import type { Region } from "../../frame/regions";
import { fallbackHoles, fallbackOutlines, landTest, rasterizeLandMask, type LandMask } from "./land";
import { buildMesh, highlightMeshRoute, isRouteLink, routePairs, type Mesh, type MeshLink } from "./mesh";
import type { Bounds, Outlines } from "./outlines";
import { mapPointPixels, type MapView } from "./projection";

export interface FrameState extends MapView {
  /** Device pixels per CSS pixel; the canvas backing store is the view times this. */
  dpr: number;
  connected: boolean;
  routing: boolean;
  selectedCode: string;
  /** The metrics tick, the phase of the connected halo. */
  tick: number;
}

type Pixel = { x: number; y: number };

/** The three canvases, bottom to top. */
export interface MapLayers {
  base: CanvasRenderingContext2D;
  moving: CanvasRenderingContext2D;
  stars: CanvasRenderingContext2D;
}

/** Where the moving layer's canvas sits in the viewport, whole CSS pixels. */
export interface LayerRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

// Room around a point of the moving layer for what is drawn at it: the connected exit's halo
// (up to 11.2 px) and a pixel of antialiasing.
const movingMargin = 13;

export class MapScene {
  private paths: Path2D[] = [];
  private bounds: Bounds | null = null;
  private mask: LandMask | null = null;
  mesh: Mesh | null = null;
  private meshVersion = 0;
  private drawn = { base: "", stars: "" };
  private pixels: { key: string; points: Pixel[]; moving: LayerRect } | null = null;

  constructor(private readonly regions: readonly Region[]) {}

  /** Width ÷ height of the loaded outlines, or null while the built-in ones are in use. */
  outlineAspect(): number | null {
    if (!this.bounds) return null;
    return (this.bounds.maxX - this.bounds.minX) / (this.bounds.maxY - this.bounds.minY);
  }

  hasOutlines(): boolean {
    return this.bounds !== null;
  }

  /** Takes loaded outlines and rebuilds the land mask from them (the mesh is rebuilt by the caller). */
  installOutlines(outlines: Outlines): void {
    this.paths = typeof Path2D === "function" ? outlines.paths.map((path) => new Path2D(path)) : [];
    this.bounds = outlines.bounds;
    this.mask = this.paths.length > 0 ? rasterizeLandMask(this.paths, outlines.bounds) : null;
    this.meshVersion += 1;
  }

  rebuildMesh(routeCodes: readonly string[]): void {
    this.mesh = buildMesh(this.regions, landTest(this.mask));
    highlightMeshRoute(this.mesh, routeCodes);
    this.meshVersion += 1;
  }

  highlightRoute(routeCodes: readonly string[]): void {
    if (this.mesh) highlightMeshRoute(this.mesh, routeCodes);
  }

  /** The mesh's points in pixels and the moving layer's rectangle, for the view's size and box. */
  private layout(view: FrameState): { key: string; points: Pixel[]; moving: LayerRect } | null {
    const mesh = this.mesh;
    if (!mesh) return null;
    const key = `${view.width}x${view.height}@${view.dpr}|${JSON.stringify(view.box)}|${this.meshVersion}`;
    if (this.pixels?.key === key) return this.pixels;
    const points = mesh.points.map((point) => mapPointPixels(view, point.x, point.y));
    this.pixels = { key, points, moving: movingRect(mesh, points, view) };
    return this.pixels;
  }

  /** Where the moving layer goes for this view: what its canvas must cover. */
  movingRect(view: FrameState): LayerRect | null {
    return this.layout(view)?.moving ?? null;
  }

  /**
   * One frame: `dt` seconds since the previous one moves the particles. The moving layer's
   * canvas must cover `movingRect(view)`; the others are redrawn only when what they show changed.
   */
  draw(layers: MapLayers, view: FrameState, dt: number): void {
    const mesh = this.mesh;
    const layout = this.layout(view);
    if (!mesh || !layout) {
      for (const context of [layers.base, layers.moving, layers.stars]) clear(context);
      this.drawn = { base: "", stars: "" };
      return;
    }
    const pairs = routePairs(mesh);
    const baseKey = `${layout.key}|${mesh.route.join(",")}|${mesh.links.length}|${view.connected}`;
    if (this.drawn.base !== baseKey) {
      this.drawn.base = baseKey;
      this.drawBase(begin(layers.base, view.dpr), view, layout.points, pairs);
    }
    if (this.drawn.stars !== layout.key) {
      this.drawn.stars = layout.key;
      this.drawStars(begin(layers.stars, view.dpr), layout.points);
    }
    const { left, top } = layout.moving;
    const moving = begin(layers.moving, view.dpr, left, top);
    this.drawParticles(moving, view, pairs, dt);
    this.drawNodes(moving, view, layout.points);
  }

  private drawBase(context: CanvasRenderingContext2D, view: FrameState, pixels: Pixel[], pairs: Set<number>): void {
    this.drawOutlines(context, view);
    for (const link of this.mesh!.links) this.drawLink(context, link, pixels, pairs, view.connected);
    context.setLineDash([]);
  }

  private drawOutlines(context: CanvasRenderingContext2D, view: FrameState): void {
    const bounds = this.bounds;
    if (bounds && view.box && this.paths.length > 0) {
      const { box } = view;
      context.save();
      context.translate(box.left, box.top);
      context.scale(box.width / (bounds.maxX - bounds.minX), box.height / (bounds.maxY - bounds.minY));
      context.translate(-bounds.minX, -bounds.minY);
      context.fillStyle = "rgba(255, 255, 255, 0.016)";
      context.strokeStyle = "rgba(255, 255, 255, 0.06)";
      context.lineWidth = 0.12;
      for (const path of this.paths) {
        context.fill(path, "evenodd");
        context.stroke(path);
      }
      context.restore();
      return;
    }
    const trace = (polygon: readonly (readonly [number, number])[]) => {
      context.beginPath();
      polygon.forEach(([x, y], i) => {
        const p = mapPointPixels(view, x, y);
        if (i === 0) context.moveTo(p.x, p.y);
        else context.lineTo(p.x, p.y);
      });
      context.closePath();
    };
    context.lineWidth = 0.6;
    context.fillStyle = "rgba(255, 255, 255, 0.02)";
    context.strokeStyle = "rgba(255, 255, 255, 0.075)";
    for (const polygon of fallbackOutlines) {
      if (polygon.length < 3) continue;
      trace(polygon);
      context.fill();
      context.stroke();
    }
    // Inland waters are outlined only.
    for (const polygon of fallbackHoles) {
      trace(polygon);
      context.stroke();
    }
  }

  private drawLink(
    context: CanvasRenderingContext2D,
    link: MeshLink,
    pixels: Pixel[],
    pairs: Set<number>,
    connected: boolean,
  ): void {
    const from = pixels[link.from]!;
    const to = pixels[link.to]!;
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const length = Math.hypot(dx, dy);
    const trace = () => {
      context.beginPath();
      context.moveTo(from.x, from.y);
      if (link.kind !== "local" && length > 32) {
        const bend = Math.min(32, Math.max(10, length * 0.12)) * (from.x < to.x ? 1 : -1);
        const cx = (from.x + to.x) / 2 + (-dy / length) * bend;
        const cy = (from.y + to.y) / 2 + (dx / length) * bend;
        context.quadraticCurveTo(cx, cy, to.x, to.y);
      } else {
        context.lineTo(to.x, to.y);
      }
    };
    if (isRouteLink(pairs, link)) {
      context.setLineDash([]);
      trace();
      context.lineWidth = 2.8;
      context.strokeStyle = connected ? "rgba(255, 255, 255, 0.2)" : "rgba(236, 236, 236, 0.15)";
      context.stroke();
      context.lineWidth = 1.42;
      context.strokeStyle = connected ? "rgba(252, 252, 252, 0.95)" : "rgba(230, 230, 230, 0.74)";
      context.stroke();
      return;
    }
    trace();
    if (link.kind === "longhaul") {
      context.lineWidth = 0.96;
      context.setLineDash([1.8, 2.8]);
      context.strokeStyle = `rgba(236, 236, 236, ${0.18 + link.strength * 0.2})`;
    } else {
      context.lineWidth = 0.62;
      context.setLineDash([1.2, 2.1]);
      context.strokeStyle = `rgba(230, 230, 230, ${0.14 + link.strength * 0.18})`;
    }
    context.stroke();
  }

  private drawParticles(context: CanvasRenderingContext2D, view: FrameState, pairs: Set<number>, dt: number): void {
    const mesh = this.mesh!;
    const pace = view.routing ? 1.75 : view.connected ? 1.4 : 0.65;
    for (const particle of mesh.particles) {
      particle.position += particle.speed * dt * pace;
      if (particle.position > 1) particle.position -= 1;
      const link = mesh.links[particle.link];
      if (!link) continue;
      const a = mesh.points[link.from]!;
      const b = mesh.points[link.to]!;
      const t = (particle.position + link.phase) % 1;
      const p = mapPointPixels(view, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      const onRoute = isRouteLink(pairs, link);
      context.fillStyle = onRoute ? "rgba(255, 255, 255, 0.86)" : `rgba(228, 228, 228, ${particle.alpha * 0.9})`;
      context.beginPath();
      context.arc(p.x, p.y, particle.size + (onRoute ? 0.42 : 0), 0, Math.PI * 2);
      context.fill();
    }
  }

  /** Anchors, clusters and hubs, with the halo of the connected exit. */
  private drawNodes(context: CanvasRenderingContext2D, view: FrameState, pixels: Pixel[]): void {
    const mesh = this.mesh!;
    const selected = mesh.anchors.get(view.selectedCode);
    mesh.points.forEach((point, i) => {
      if (point.role === "star") return;
      const p = pixels[i]!;
      let radius: number;
      let alpha: number;
      if (point.role === "anchor") {
        radius = i === selected ? 1.9 : 1.4;
        alpha = i === selected && view.connected ? 0.98 : 0.68;
        if (i === selected && view.connected) {
          context.fillStyle = "rgba(255, 255, 255, 0.1)";
          context.beginPath();
          context.arc(p.x, p.y, 7 + (Math.sin(view.tick * 0.44) + 1) * 2.1, 0, Math.PI * 2);
          context.fill();
        }
      } else if (point.role === "hub") {
        radius = 1.15;
        alpha = 0.46 + point.intensity * 0.22;
      } else {
        radius = 0.72;
        alpha = 0.22 + point.intensity * 0.2;
      }
      context.fillStyle = `rgba(255, 255, 255, ${alpha})`;
      context.beginPath();
      context.arc(p.x, p.y, radius, 0, Math.PI * 2);
      context.fill();
    });
  }

  private drawStars(context: CanvasRenderingContext2D, pixels: Pixel[]): void {
    this.mesh!.points.forEach((point, i) => {
      if (point.role !== "star") return;
      const p = pixels[i]!;
      const alpha = point.land ? 0.26 + point.intensity * 0.46 : 0.09 + point.intensity * 0.26;
      const size = point.land ? 0.16 + point.intensity * 0.4 : 0.1 + point.intensity * 0.28;
      context.fillStyle = `rgba(255, 255, 255, ${alpha})`;
      if (size < 0.45) {
        context.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
      } else {
        context.beginPath();
        context.arc(p.x, p.y, size, 0, Math.PI * 2);
        context.fill();
      }
    });
  }
}

function clear(context: CanvasRenderingContext2D): void {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, context.canvas.width, context.canvas.height);
}

/** Clears the layer and sets it up to draw in the viewport's CSS pixels, its canvas at (left, top). */
function begin(context: CanvasRenderingContext2D, dpr: number, left = 0, top = 0): CanvasRenderingContext2D {
  clear(context);
  context.setTransform(dpr, 0, 0, dpr, -left * dpr, -top * dpr);
  return context;
}

/**
 * The smallest rectangle of whole pixels, inside the viewport, that holds every particle's path
 * (the straight line between its link's points) and every anchor, cluster and hub with what is
 * drawn around it.
 */
function movingRect(mesh: Mesh, pixels: Pixel[], view: MapView): LayerRect {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const take = (index: number) => {
    const p = pixels[index];
    if (!p) return;
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  };
  for (const particle of mesh.particles) {
    const link = mesh.links[particle.link];
    if (!link) continue;
    take(link.from);
    take(link.to);
  }
  mesh.points.forEach((point, i) => {
    if (point.role !== "star") take(i);
  });
  if (minX > maxX) return { left: 0, top: 0, width: 0, height: 0 };
  const left = Math.max(0, Math.floor(minX - movingMargin));
  const top = Math.max(0, Math.floor(minY - movingMargin));
  const right = Math.min(view.width, Math.ceil(maxX + movingMargin));
  const bottom = Math.min(view.height, Math.ceil(maxY + movingMargin));
  return { left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}
