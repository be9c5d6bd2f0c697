// Where the map has land: the raster mask of the loaded country outlines, or, until they load
// (or when they cannot), coarse built-in continents with three inland waters cut out.
import type { Bounds } from "./outlines";

type Polygon = readonly (readonly [number, number])[];

/** Coarse land masses in map percent space, as "x,y" vertex lists. */
const outlineVertices: Readonly<Record<string, string>> = {
  "North America":
    "4,18 8,13 14,11 20,10 26,12 30,14 34,17 33,22 30,26 31,30 29,34 26,37 24,40 22,44 20,47 18,44 15,41 12,37 10,32 9,27 7,24 5,22 6,20",
  Greenland: "26,6 30,4 36,4 39,7 37,11 34,15 31,18 28,15 25,11 24,8",
  "Central America": "22,40 25,41 27,43 28,46 27,49 25,47 23,44 22,42",
  "South America":
    "25,49 28,50 31,53 34,57 34,61 32,66 30,71 29,76 28,81 27,86 26,91 25,94 24,89 23,82 23,73 22,62 23,54",
  Scandinavia: "41,26 43,22 46,20 49,19 51,21 50,24 48,26 46,28 44,27 40,28",
  Iceland: "39,22 40,21 41,22 41,24 40,25 39,24",
  "Europe and Africa":
    "44,31 48,30 53,30 57,32 56,37 54,40 57,45 56,52 55,59 53,66 50,72 48,74 46,68 45,60 43,52 43,44 45,38",
  Arabia: "54,38 57,37 60,40 60,44 58,48 56,46 55,42",
  Asia: "50,24 56,22 64,22 72,23 80,24 86,26 90,29 89,33 86,37 82,40 79,44 76,48 72,52 70,55 68,59 66,56 64,52 61,48 59,43 57,38 55,34 52,31 50,28",
  India: "62,44 65,44 67,46 66,50 64,55 63,51 62,47",
  Indochina: "67,50 70,50 73,52 74,56 72,60 70,62 68,56",
  Japan: "83,34 85,35 85,38 83,41 81,42 82,38",
  Australia: "76,66 79,64 82,65 85,64 88,68 88,74 85,79 81,81 78,78 74,76 74,70",
  Madagascar: "58,70 60,72 59,77 57,81 56,77 57,73",
  "New Zealand": "90,82 92,84 91,87 89,90 88,88 89,85",
  Svalbard: "36,12 38,11 40,12 40,14 38,15 36,14",
};

/** Inland waters cut out of the built-in land. */
const holeVertices: Readonly<Record<string, string>> = {
  "Hudson Bay": "20,24 23,23 26,25 25,28 22,30 20,27",
  "Caspian Sea": "58,34 61,33 65,35 63,39 60,38",
  "Lake Baikal basin": "69,32 72,31 75,33 74,37 70,36",
};

const vertexList = (text: string): Polygon =>
  text.split(" ").map((pair) => pair.split(",").map(Number) as [number, number]);

export const fallbackOutlines: readonly Polygon[] = Object.values(outlineVertices).map(vertexList);
export const fallbackHoles: readonly Polygon[] = Object.values(holeVertices).map(vertexList);

/** Even-odd ray casting. */
export function insidePolygon(polygon: Polygon, x: number, y: number): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const [xi, yi] = polygon[i]!;
    const [xj, yj] = polygon[j]!;
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

/** A polygon with its bounding box, so that most tests end at the box. */
function boxed(polygon: Polygon) {
  const xs = polygon.map(([x]) => x);
  const ys = polygon.map(([, y]) => y);
  return { polygon, minX: Math.min(...xs), maxX: Math.max(...xs), minY: Math.min(...ys), maxY: Math.max(...ys) };
}

const boxedOutlines = fallbackOutlines.map(boxed);
const boxedHoles = fallbackHoles.map(boxed);

function insideAny(shapes: readonly ReturnType<typeof boxed>[], x: number, y: number): boolean {
  for (const shape of shapes) {
    if (x < shape.minX || x > shape.maxX || y < shape.minY || y > shape.maxY) continue;
    if (insidePolygon(shape.polygon, x, y)) return true;
  }
  return false;
}

export function fallbackIsLand(x: number, y: number): boolean {
  return insideAny(boxedOutlines, x, y) && !insideAny(boxedHoles, x, y);
}

/** The outlines rasterised once per load: one alpha byte per pixel. */
export interface LandMask {
  width: number;
  height: number;
  alpha: Uint8Array;
}

export const maskWidth = 1200;

/** Fills every outline on an off-screen raster; null where the page cannot draw on a canvas. */
export function rasterizeLandMask(paths: readonly Path2D[], bounds: Bounds): LandMask | null {
  const boundsWidth = bounds.maxX - bounds.minX;
  const boundsHeight = bounds.maxY - bounds.minY;
  if (!(boundsWidth > 0 && boundsHeight > 0)) return null;
  const width = maskWidth;
  const height = Math.max(1, Math.round((maskWidth * boundsHeight) / boundsWidth));
  const raster = document.createElement("canvas");
  raster.width = width;
  raster.height = height;
  const context = raster.getContext("2d", { willReadFrequently: true });
  if (!context) return null;
  context.setTransform(width / boundsWidth, 0, 0, height / boundsHeight, 0, 0);
  context.translate(-bounds.minX, -bounds.minY);
  context.fillStyle = "#fff";
  for (const path of paths) context.fill(path, "evenodd");
  const rgba = context.getImageData(0, 0, width, height).data;
  const alpha = new Uint8Array(width * height);
  for (let i = 0; i < alpha.length; i++) alpha[i] = rgba[i * 4 + 3]!;
  return { width, height, alpha };
}

/** Land at (x, y) in percent space by the mask, or null without one. */
export function isLandSample(mask: LandMask | null, x: number, y: number): boolean | null {
  if (!mask) return null;
  const column = Math.min(mask.width - 1, Math.max(0, Math.round((x / 100) * (mask.width - 1))));
  const row = Math.min(mask.height - 1, Math.max(0, Math.round((y / 100) * (mask.height - 1))));
  return mask.alpha[row * mask.width + column]! > 10;
}

export interface LandTest {
  isLand(x: number, y: number): boolean;
  /** 0..1: how much of the close neighbourhood lies across a coast. */
  edgeFactor(x: number, y: number): number;
}

const neighbours: readonly [number, number][] = [
  [0.2, 0],
  [-0.2, 0],
  [0, 0.2],
  [0, -0.2],
  [0.35, 0.22],
  [0.35, -0.22],
  [-0.35, 0.22],
  [-0.35, -0.22],
];

const within = (value: number) => Math.min(100, Math.max(0, value));

export function landTest(mask: LandMask | null): LandTest {
  if (!mask) return { isLand: fallbackIsLand, edgeFactor: () => 0 };
  return {
    isLand: (x, y) => isLandSample(mask, x, y) === true,
    edgeFactor(x, y) {
      const centre = isLandSample(mask, x, y);
      let sampled = 0;
      let differing = 0;
      for (const [dx, dy] of neighbours) {
        const sample = isLandSample(mask, within(x + dx), within(y + dy));
        if (sample === null) continue;
        sampled += 1;
        if (sample !== centre) differing += 1;
      }
      return sampled === 0 ? 0 : differing / sampled;
    },
  };
}
