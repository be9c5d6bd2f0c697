// Draws the map on its canvas. A frame is the outlines and links, the particles, the anchors,
// clusters and hubs, and the stars on top, in that order. Only the particles and the points of
// the route move, so the layers under and over them are drawn once into off-screen canvases and
// copied in each frame until the size, the mesh or the route changes (copying a layer composes
// the same picture as drawing its contents in place).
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

function layerCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export class MapScene {
  private paths: Path2D[] = [];
  private bounds: Bounds | null = null;
  private mask: LandMask | null = null;
  mesh: Mesh | null = null;
  private meshVersion = 0;
  private base: { key: string; canvas: HTMLCanvasElement } | null = null;
  private stars: { key: string; canvas: HTMLCanvasElement } | null = null;
  private pixels: { key: string; points: Pixel[] } | null = null;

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

  /** One frame: `dt` seconds since the previous one moves the particles. */
  draw(context: CanvasRenderingContext2D, view: FrameState, dt: number): void {
    const mesh = this.mesh;
    const canvas = context.canvas;
    const layout = `${canvas.width}x${canvas.height}@${view.dpr}|${JSON.stringify(view.box)}|${this.meshVersion}`;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    if (!mesh) return;
    if (this.pixels?.key !== layout)
      this.pixels = { key: layout, points: mesh.points.map((point) => mapPointPixels(view, point.x, point.y)) };
    const pixels = this.pixels.points;
    const pairs = routePairs(mesh);

    const baseKey = `${layout}|${mesh.route.join(",")}|${mesh.links.length}|${view.connected}`;
    if (this.base?.key !== baseKey) this.base = { key: baseKey, canvas: this.drawBase(view, pixels, pairs) };
    context.drawImage(this.base.canvas, 0, 0);

    context.setTransform(view.dpr, 0, 0, view.dpr, 0, 0);
    this.drawParticles(context, view, pairs, dt);
    this.drawNodes(context, view, pixels);

    if (this.stars?.key !== layout) this.stars = { key: layout, canvas: this.drawStars(view, pixels) };
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.drawImage(this.stars.canvas, 0, 0);
  }

  private layer(view: FrameState): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D | null } {
    const canvas = layerCanvas(Math.round(view.width * view.dpr), Math.round(view.height * view.dpr));
    const context = canvas.getContext("2d", { willReadFrequently: true });
    context?.setTransform(view.dpr, 0, 0, view.dpr, 0, 0);
    return { canvas, context };
  }

  private drawBase(view: FrameState, pixels: Pixel[], pairs: Set<number>): HTMLCanvasElement {
    const { canvas, context } = this.layer(view);
    if (!context) return canvas;
    this.drawOutlines(context, view);
    for (const link of this.mesh!.links) this.drawLink(context, link, pixels, pairs, view.connected);
    context.setLineDash([]);
    return canvas;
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

  private drawStars(view: FrameState, pixels: Pixel[]): HTMLCanvasElement {
    const { canvas, context } = this.layer(view);
    if (!context) return canvas;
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
    return canvas;
  }
}
