// The world map: one pin per region, the callout of the selected one, the SVG path of a live
// route, and the canvases with the outlines and the mesh. The drawing code loads as its own chunk;
// its frames come from the stage clock, only while the map can be seen.
import { writeText } from "../frame/element-text";
import { requireElement } from "../frame/elements";
import { hooks, provide } from "../frame/hooks";
import { drawWhenSeen } from "../frame/page-sight";
import { addStageMover, driveAnimations, liveFrameRate, restingFrameRate, wakeOnChange } from "../frame/stage-clock";
import { desktopPreferences as prefs } from "../frame/preferences";
import { hopCount, regionsByName, routeModeLabel, type Region } from "../frame/regions";
import { frameState, isConnected, routeState } from "../frame/state";
import { clampNumber as clamp } from "../frame/text";
import { stageState } from "./map-stage-state";
import { fitMapBox, projectMapPoint as project, type MapView } from "./map/projection";

type Engine = typeof import("./map/engine");
type Scene = InstanceType<Engine["MapScene"]>;

let engine: Engine | null = null;
let scene: Scene | null = null;
let engineLoad: Promise<Engine> | null = null;

function loadEngine(): Promise<Engine> {
  engineLoad ??= import("./map/engine").then((loaded) => {
    engine = loaded;
    scene = new loaded.MapScene(regionsByName);
    return loaded;
  });
  return engineLoad;
}

/** Runs `work` on the scene now when the drawing code is there, else once it has loaded. */
function withScene(work: (scene: Scene, engine: Engine) => void): void {
  if (scene && engine) return work(scene, engine);
  loadEngine().then(
    () => work(scene!, engine!),
    () => {},
  );
}

const canvasView: MapView & { dpr: number } = { width: 0, height: 0, dpr: 1, box: null };

/** Map percent space to viewport percent. */
export function projectMapPoint(x: number, y: number): { x: number; y: number } {
  return project(canvasView, x, y);
}

function routeCodes(current: Engine): string[] {
  return current.meshRouteCodes(routeState.selectedRegion, prefs.routeMode, prefs.secureCore);
}

export function buildMesh(): void {
  withScene((current, loaded) => current.rebuildMesh(routeCodes(loaded)));
}

function highlightMeshRoute(): void {
  withScene((current, loaded) => current.highlightRoute(routeCodes(loaded)));
}

export function clearStaticPins(): void {
  requireElement("static-pin-layer").replaceChildren();
}

function place(element: HTMLElement, point: { x: number; y: number }): void {
  element.style.left = `${point.x}%`;
  element.style.top = `${point.y}%`;
}

function regionPin(region: Region, connected: boolean): HTMLButtonElement {
  const selected = region.code === routeState.selectedRegion.code;
  const pin = document.createElement("button");
  pin.type = "button";
  pin.className = "country-pin";
  pin.classList.toggle("active", selected);
  pin.classList.toggle("connected", selected && connected);
  pin.setAttribute("aria-label", region.name);
  const point = projectMapPoint(region.x, region.y);
  place(pin, point);
  const tooltip = requireElement("map-tooltip");
  pin.addEventListener("mouseenter", () => {
    tooltip.textContent = `${region.name} | route ready`;
    place(tooltip, point);
    tooltip.hidden = false;
  });
  pin.addEventListener("mouseleave", () => {
    tooltip.hidden = true;
  });
  pin.addEventListener("click", () => hooks.selectRegion?.(region.code));
  return pin;
}

export function renderMapPins(): void {
  drawWhenSeen(drawMapPins);
}

function drawMapPins(): void {
  const connected = isConnected();
  requireElement("pin-layer").replaceChildren(...regionsByName.map((region) => regionPin(region, connected)));
  renderMapCallout();
}

export function renderMapCallout(): void {
  const callout = requireElement("map-callout");
  if (hooks.isMapShown?.() === false) {
    callout.hidden = true;
    return;
  }
  const region = routeState.selectedRegion;
  const connected = isConnected();
  const point = projectMapPoint(region.x, region.y);
  place(callout, { x: clamp(point.x + 2.8, 8, 94), y: clamp(point.y - 6.8, 8, 90) });
  writeText(requireElement("callout-name"), region.name);
  writeText(requireElement("callout-badge"), `${routeModeLabel(prefs.routeMode)}${connected ? " live" : ""}`);
  writeText(
    requireElement("callout-meta"),
    `${prefs.secureCore ? "Protected relay" : "Direct route"} • ${region.load}% load • ` +
      (connected ? `${hopCount(true)} hops` : "idle"),
  );
  callout.classList.toggle("connected", connected);
  callout.hidden = false;
}

const restingRoute = "50,6 50,50";

/** The route's points in viewport percent: the fixed entry, the relay hops, the exit. */
export function routePathPoints(region: Region): { x: number; y: number }[] {
  const points = [{ x: 50, y: 6 }];
  if (prefs.secureCore || prefs.routeMode === "stealth") {
    const entry = region.x < 42 ? [41.8, 31.6] : region.x > 68 ? [63.8, 33.5] : [50.5, 28.9];
    points.push(projectMapPoint(entry[0]!, entry[1]!));
  }
  if (prefs.secureCore) {
    const x = region.x > 50 ? clamp(region.x - 7.3, 14, 86) : clamp(region.x + 7.3, 14, 86);
    points.push(projectMapPoint(x, clamp(region.y - 6.5, 12, 82)));
  }
  points.push(projectMapPoint(region.x, region.y));
  return points;
}

function setCircle(id: string, point: { x: number; y: number }, visible?: boolean): void {
  const circle = requireElement(id);
  circle.setAttribute("cx", point.x.toFixed(2));
  circle.setAttribute("cy", point.y.toFixed(2));
  if (visible !== undefined) circle.classList.toggle("visible", visible);
}

export function renderRoutePath(): void {
  drawWhenSeen(drawRoutePath);
}

function drawRoutePath(): void {
  highlightMeshRoute();
  const overlay = requireElement("path-overlay");
  const lines = [requireElement("path-route-bg"), requireElement("path-route")];
  if (!isConnected()) {
    overlay.classList.remove("active", "multi-hop");
    for (const line of lines) line.setAttribute("points", restingRoute);
    for (const id of ["path-waypoint-a", "path-waypoint-b"]) requireElement(id).classList.remove("visible");
    setCircle("path-pulse", { x: 50, y: 50 });
    return;
  }
  const points = routePathPoints(routeState.selectedRegion);
  const text = points.map((point) => `${point.x.toFixed(2)},${point.y.toFixed(2)}`).join(" ");
  for (const line of lines) line.setAttribute("points", text);
  if (points[1]) setCircle("path-waypoint-a", points[1], true);
  else requireElement("path-waypoint-a").classList.remove("visible");
  if (points.length > 3) setCircle("path-waypoint-b", points[2]!, true);
  else requireElement("path-waypoint-b").classList.remove("visible");
  setCircle("path-pulse", points[points.length - 1]!);
  overlay.classList.toggle("multi-hop", points.length > 2);
  overlay.classList.add("active");
}

function meshCanvas(): HTMLCanvasElement {
  return requireElement<HTMLCanvasElement>("mesh-network-canvas");
}

/** Gives `canvas` a backing store of `width` × `height` CSS pixels at `dpr`, when it has another. */
function sizeCanvas(canvas: HTMLCanvasElement, width: number, height: number, dpr: number): void {
  const backingWidth = Math.round(width * dpr);
  const backingHeight = Math.round(height * dpr);
  if (canvas.width === backingWidth && canvas.height === backingHeight) return;
  canvas.width = backingWidth;
  canvas.height = backingHeight;
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
}

export function resizeMeshCanvas(): void {
  const rect = requireElement("map-viewport").getBoundingClientRect();
  const width = Math.max(1, Math.round(rect.width));
  const height = Math.max(1, Math.round(rect.height));
  const dpr = window.devicePixelRatio || 1;
  sizeCanvas(meshCanvas(), width, height, dpr);
  sizeCanvas(requireElement<HTMLCanvasElement>("mesh-star-canvas"), width, height, dpr);
  const box = fitMapBox(width, height, scene?.outlineAspect() ?? 2, frameState.widgetMode && !prefs.mapFocus);
  const previous = canvasView.box;
  Object.assign(canvasView, { width, height, dpr, box });
  const moved =
    !previous ||
    previous.left !== box.left ||
    previous.top !== box.top ||
    previous.width !== box.width ||
    previous.height !== box.height;
  // Pins and the route follow the box at once rather than at the next status refresh.
  if (moved) {
    renderMapPins();
    renderRoutePath();
  }
}

type Layers = import("./map/engine").MapLayers;
let layers: Layers | null | undefined;

function layerContexts(): Layers | null {
  const context = (id: string) => requireElement<HTMLCanvasElement>(id).getContext("2d", { willReadFrequently: true });
  const base = context("mesh-network-canvas");
  const moving = context("mesh-moving-canvas");
  const stars = context("mesh-star-canvas");
  return base && moving && stars ? { base, moving, stars } : null;
}

/** Puts the moving layer's canvas over the part of the viewport it must cover. */
function placeMovingCanvas(rect: { left: number; top: number; width: number; height: number }): void {
  const canvas = requireElement<HTMLCanvasElement>("mesh-moving-canvas");
  sizeCanvas(canvas, rect.width, rect.height, canvasView.dpr);
  const left = `${rect.left}px`;
  const top = `${rect.top}px`;
  if (canvas.style.left !== left) canvas.style.left = left;
  if (canvas.style.top !== top) canvas.style.top = top;
}

export function drawMap(dt: number): void {
  if (!scene) return;
  if (layers === undefined) layers = layerContexts();
  if (!layers) return;
  const view = {
    ...canvasView,
    connected: isConnected(),
    routing: routeState.routingInProgress,
    selectedCode: routeState.selectedRegion.code,
    tick: stageState.metricsTick,
  };
  const rect = scene.movingRect(view);
  if (rect) placeMovingCanvas(rect);
  scene.draw(layers, view, dt);
}

export async function loadWorldMap(): Promise<void> {
  try {
    const loaded = await loadEngine();
    const outlines = await loaded.loadShippedOutlines();
    if (!outlines || !scene) return;
    scene.installOutlines(outlines);
    scene.rebuildMesh(routeCodes(loaded));
    renderMapPins();
    resizeMeshCanvas();
    drawMap(0);
    renderMapCallout();
  } catch {
    // The built-in outlines stay; the map has nothing to report.
  }
}

// The map's frames. They run while the map can be seen and stop when the window, the stage or
// the map is hidden or covered by the sign-in gate; a change of any of these starts them again.

/** Frames a second the map needs: more while a route is up or being set up. */
function mapFrameRate(): number {
  return routeState.routingInProgress || isConnected() ? liveFrameRate : restingFrameRate;
}

/**
 * Seconds since the previous frame, clamped so that a pause never makes the particles jump: to
 * 0.05 s, or a frame and a half of the stage clock where its frames are further apart.
 */
export function frameStep(now: number, previous: number | null, rate = mapFrameRate()): number {
  return previous === null ? 0.016 : clamp((now - previous) / 1000, 0.001, Math.max(0.05, 1.5 / rate));
}

const loop = { started: false, previous: null as number | null };

export function isMapVisible(): boolean {
  const stage = requireElement("map-stage");
  return (
    !document.hidden &&
    !stage.hidden &&
    !stage.classList.contains("map-hidden") &&
    !requireElement("legacy-layout").hidden &&
    requireElement("auth-gate").hidden === true
  );
}

function frame(now: number): void {
  resizeMeshCanvas();
  const dt = frameStep(now, loop.previous);
  loop.previous = now;
  drawMap(dt);
}

export function startMeshAnimation(): void {
  if (loop.started) return;
  loop.started = true;
  // The route's flow and its exit's pulse move with the particles, and only while the route is
  // drawn: counted at rest, they kept the clock at their rate with nothing of theirs to move.
  const path = requireElement("path-overlay");
  const routeShown = () => path.classList.contains("active") && isMapVisible();
  const live = () => liveFrameRate;
  driveAnimations(requireElement("path-route"), routeShown, live);
  driveAnimations(requireElement("path-pulse"), routeShown, live);
  wakeOnChange(["map-stage", "legacy-layout", "auth-gate", "path-overlay"].map((id) => requireElement(id)));
  addStageMover({ shown: isMapVisible, rate: mapFrameRate, step: frame });
}

provide({
  buildMesh,
  loadWorldMap,
  clearStaticPins,
  renderMapPins,
  renderMapCallout,
  renderRoutePath,
  resizeMeshCanvas,
  startMeshAnimation,
});
