// The decorative mesh over the map: an anchor per region with a few clusters around it, fixed
// hubs, stars on land and sea, local and long-haul links, and particles running along them.
// Every position and link comes from one seeded generator, so the same land test always gives
// the same mesh; only link phases and the particles' links are unseeded.
import { seededRandom, type Region } from "../../frame/regions";
import { clampNumber as clamp } from "../../frame/text";
import type { LandTest } from "./land";

export const meshSeed = 9021047;

export type PointRole = "anchor" | "cluster" | "hub" | "star";

export interface MeshPoint {
  x: number;
  y: number;
  intensity: number;
  role: PointRole;
  /** Stars only: on land or at sea. */
  land?: boolean;
}

export type LinkKind = "local" | "longhaul" | "route";

export interface MeshLink {
  from: number;
  to: number;
  strength: number;
  speed: number;
  phase: number;
  kind: LinkKind;
}

export interface Particle {
  link: number;
  position: number;
  speed: number;
  alpha: number;
  size: number;
}

export interface Mesh {
  points: MeshPoint[];
  links: MeshLink[];
  particles: Particle[];
  /** Region code → index of its anchor point. */
  anchors: Map<string, number>;
  /** Point indices of the highlighted route. */
  route: number[];
  linkedPairs: Set<number>;
}

// prettier-ignore
/** The 26 fixed hubs (x, y, intensity). */
export const meshHubs: readonly (readonly [number, number, number])[] = [
  [9, 20, 0.76], [11, 28, 0.78], [14, 36, 0.76], [18, 44, 0.82], [22, 52, 0.8], [26, 60, 0.78], [30, 69, 0.78],
  [28, 80, 0.74], [40, 23, 0.72],
  [44, 31, 0.86], [49, 35, 0.9], [56, 36, 0.87], [60, 44, 0.86], [63, 50, 0.86], [67, 55, 0.82], [73, 49, 0.84],
  [78, 44, 0.82], [83, 39, 0.8],
  [87, 34, 0.76], [88, 69, 0.72], [79, 72, 0.72], [54, 73, 0.78], [47, 58, 0.8], [36, 51, 0.72], [33, 41, 0.7],
  [35, 33, 0.68],
];

// prettier-ignore
/** Where land stars gather more densely (x, y, radius, boost). */
const densitySpots: readonly (readonly [number, number, number, number])[] = [
  [22, 39, 21, 0.04], [48, 35, 16, 0.05], [60, 52, 18, 0.04], [72, 40, 24, 0.04], [30, 67, 17, 0.03],
  [83, 69, 12, 0.03],
];

// prettier-ignore
const longHaulPairs: readonly (readonly [string, string])[] = [
  ["us", "gb"], ["us", "nl"], ["ca", "de"], ["br", "pt"], ["za", "fr"], ["ng", "gb"], ["ae", "in"], ["sg", "jp"],
  ["au", "sg"], ["cl", "es"],
];

const landStarLimit = 15600;
const seaStarLimit = 1180;
const particleCount = 158;
const randomLongHauls = 96;
const starCell = 4;

const distance = (a: { x: number; y: number }, b: { x: number; y: number }) =>
  Math.sqrt((a.x - b.x) ** 2 + (a.y - b.y) ** 2);

/** One number per unordered pair of point indices. */
const pairKey = (a: number, b: number) => Math.min(a, b) * 2 ** 21 + Math.max(a, b);

function densityBoost(x: number, y: number): number {
  let boost = 0;
  for (const [sx, sy, radius, spotBoost] of densitySpots) {
    const d = Math.sqrt((x - sx) ** 2 + (y - sy) ** 2);
    if (d < radius) boost = Math.max(boost, spotBoost * (1 - d / radius));
  }
  return boost;
}

/** Adds a link unless it joins a point to itself or repeats a pair. */
function addLink(
  mesh: Mesh,
  a: number,
  b: number,
  strength: number,
  speed: number,
  kind: LinkKind,
  unseeded: () => number,
) {
  if (a === b) return;
  const key = pairKey(a, b);
  if (mesh.linkedPairs.has(key)) return;
  mesh.linkedPairs.add(key);
  mesh.links.push({
    from: Math.min(a, b),
    to: Math.max(a, b),
    strength: clamp(strength, 0.2, 1),
    speed,
    phase: unseeded(),
    kind,
  });
}

/** The nearest `count` other points of the first `candidates` points to point `i` (ties by index). */
function nearest(points: MeshPoint[], i: number, candidates: number, count: number) {
  const best: { index: number; d: number }[] = [];
  for (let j = 0; j < candidates; j++) {
    if (j === i) continue;
    const d = distance(points[i]!, points[j]!);
    const at = best.findIndex((entry) => d < entry.d);
    if (at !== -1) best.splice(at, 0, { index: j, d });
    else if (best.length < count) best.push({ index: j, d });
    if (best.length > count) best.pop();
  }
  return best;
}

export function buildMesh(regions: readonly Region[], land: LandTest, unseeded: () => number = Math.random): Mesh {
  const g = seededRandom(meshSeed);
  const mesh: Mesh = { points: [], links: [], particles: [], anchors: new Map(), route: [], linkedPairs: new Set() };
  const { points } = mesh;
  const link = (a: number, b: number, strength: number, speed: number, kind: LinkKind) =>
    addLink(mesh, a, b, strength, speed, kind, unseeded);

  // Anchors and their clusters.
  const anchorIndices: number[] = [];
  for (const region of regions) {
    mesh.anchors.set(region.code, points.length);
    anchorIndices.push(points.length);
    points.push({ x: region.x, y: region.y, intensity: region.secureCore ? 0.98 : 0.82, role: "anchor" });
    for (let c = 0; c < (region.secureCore ? 4 : 3); c++) {
      const angle = g() * Math.PI * 2;
      const reach = 0.7 + g() * 2.3;
      points.push({
        x: clamp(region.x + Math.cos(angle) * reach, 3, 97),
        y: clamp(region.y + Math.sin(angle) * reach, 4, 96),
        intensity: 0.3 + g() * 0.48,
        role: "cluster",
      });
    }
  }
  for (const [x, y, intensity] of meshHubs) points.push({ x, y, intensity, role: "hub" });
  const nonStarCount = points.length;

  // Land stars, thicker in the density spots and along the coasts.
  let stars = 0;
  for (let attempt = 0; attempt < landStarLimit * 12 && stars < landStarLimit; attempt++) {
    const x = g() * 100;
    const y = g() * 100;
    if (!land.isLand(x, y)) continue;
    const boost = densityBoost(x, y);
    const edge = land.edgeFactor(x, y);
    const keep = clamp(0.62 + boost + edge * 0.18, 0.48, 0.96);
    if (g() > keep) continue;
    const intensity = clamp(0.22 + g() * 0.4 + boost * 0.14 + edge * 0.12, 0.18, 0.9);
    points.push({ x, y, intensity, role: "star", land: true });
    stars += 1;
  }
  stars = 0;
  for (let attempt = 0; attempt < seaStarLimit * 14 && stars < seaStarLimit; attempt++) {
    const x = g() * 100;
    const y = g() * 100;
    if (land.isLand(x, y)) continue;
    if (g() > 0.4) continue;
    points.push({ x, y, intensity: 0.12 + g() * 0.3, role: "star", land: false });
    stars += 1;
  }

  // Local links between anchors, clusters and hubs.
  for (let i = 0; i < nonStarCount; i++) {
    const role = points[i]!.role;
    for (const { index, d } of nearest(points, i, nonStarCount, role === "cluster" ? 1 : 3)) {
      const closeness = 1 - clamp(d / 22, 0, 0.82);
      link(i, index, 0.38 + closeness, 0.09 + g() * 0.14, "local");
    }
  }

  // Star links to at most two close neighbours, found through a grid of 4 × 4 cells: the stars
  // sorted by cell, with flat coordinates, since this is the bulk of the work.
  const columns = Math.ceil(100 / starCell) + 1;
  const starCount = points.length - nonStarCount;
  const xs = new Float64Array(starCount);
  const ys = new Float64Array(starCount);
  const cellOf = new Int32Array(starCount);
  const cellStart = new Int32Array(columns * columns + 1);
  for (let s = 0; s < starCount; s++) {
    const star = points[nonStarCount + s]!;
    xs[s] = star.x;
    ys[s] = star.y;
    cellOf[s] = Math.floor(star.y / starCell) * columns + Math.floor(star.x / starCell);
    cellStart[cellOf[s]! + 1]! += 1;
  }
  for (let c = 1; c < cellStart.length; c++) cellStart[c]! += cellStart[c - 1]!;
  const byCell = new Int32Array(starCount);
  const filled = cellStart.slice(0, -1);
  for (let s = 0; s < starCount; s++) byCell[filled[cellOf[s]!]!++] = s;

  for (let s = 0; s < starCount; s++) {
    if (g() > 0.39) continue;
    const x = xs[s]!;
    const y = ys[s]!;
    const cx = Math.floor(x / starCell);
    const cy = Math.floor(y / starCell);
    // The nearest two within (0.6, 8.8), by squared distance; ties go to the earlier star.
    let first = -1;
    let firstD = Infinity;
    let second = -1;
    let secondD = Infinity;
    for (let row = cy - 1; row <= cy + 1; row++) {
      if (row < 0 || row >= columns) continue;
      for (let column = cx - 1; column <= cx + 1; column++) {
        if (column < 0 || column >= columns) continue;
        const cell = row * columns + column;
        for (let at = cellStart[cell]!; at < cellStart[cell + 1]!; at++) {
          const t = byCell[at]!;
          if (t === s) continue;
          const ex = xs[t]! - x;
          const ey = ys[t]! - y;
          const d = ex * ex + ey * ey;
          if (d <= 0.36 || d >= 77.44) continue;
          if (d < firstD || (d === firstD && t < first)) {
            second = first;
            secondD = firstD;
            first = t;
            firstD = d;
          } else if (d < secondD || (d === secondD && t < second)) {
            second = t;
            secondD = d;
          }
        }
      }
    }
    for (const [t, squared] of [
      [first, firstD],
      [second, secondD],
    ] as const) {
      if (t < 0) continue;
      const d = Math.sqrt(squared);
      link(
        nonStarCount + s,
        nonStarCount + t,
        clamp(0.18 + (1 - d / 9.2) * 0.44, 0.16, 0.54),
        0.05 + g() * 0.08,
        "local",
      );
    }
  }

  // Long hauls: the fixed pairs, then random ones of medium length.
  for (const [a, b] of longHaulPairs) {
    const speed = 0.18 + g() * 0.08;
    const from = mesh.anchors.get(a);
    const to = mesh.anchors.get(b);
    if (from !== undefined && to !== undefined) link(from, to, 0.92, speed, "longhaul");
  }
  for (let n = 0; n < randomLongHauls && anchorIndices.length > 0; n++) {
    const a = anchorIndices[Math.floor(g() * anchorIndices.length)]!;
    const b = anchorIndices[Math.floor(g() * anchorIndices.length)]!;
    if (a === b) continue;
    const d = distance(points[a]!, points[b]!);
    if (d < 10 || d > 58) continue;
    link(a, b, 0.62, 0.16 + g() * 0.1, "longhaul");
  }

  for (let n = 0; n < particleCount && mesh.links.length > 0; n++) {
    mesh.particles.push({
      link: Math.floor(unseeded() * mesh.links.length),
      position: g(),
      speed: 0.08 + g() * 0.22,
      alpha: 0.2 + g() * 0.48,
      size: 0.75 + g() * 1.25,
    });
  }
  return mesh;
}

/** The route drawn through the mesh: a backbone by the exit's side, the stealth and relay hops, the exit. */
export function meshRouteCodes(selected: Region, mode: string, relay: boolean): string[] {
  const codes = [selected.x < 37 ? "us" : selected.x > 69 ? "sg" : "de"];
  if (mode === "stealth") codes.push("gb");
  if (relay) codes.push("is");
  codes.push(selected.code);
  return [...new Set(codes)];
}

/** Makes `codes` the current route, adding the links it lacks (route links are never removed). */
export function highlightMeshRoute(mesh: Mesh, codes: readonly string[], unseeded: () => number = Math.random): void {
  if (mesh.anchors.size === 0) {
    mesh.route = [];
    return;
  }
  mesh.route = codes.map((code) => mesh.anchors.get(code)).filter((index): index is number => index !== undefined);
  for (let i = 1; i < mesh.route.length; i++)
    addLink(mesh, mesh.route[i - 1]!, mesh.route[i]!, 0.95, 0.2, "route", unseeded);
}

/** The pairs of consecutive route points: links joining one are drawn as the route. */
export function routePairs(mesh: Mesh): Set<number> {
  const pairs = new Set<number>();
  for (let i = 1; i < mesh.route.length; i++) pairs.add(pairKey(mesh.route[i - 1]!, mesh.route[i]!));
  return pairs;
}

export function isRouteLink(pairs: Set<number>, link: MeshLink): boolean {
  return pairs.has(pairKey(link.from, link.to));
}
