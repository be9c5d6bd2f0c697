// Country outlines for the map: the shipped world topology turned into one path per country,
// projected equirectangularly onto 0..100, Antarctica and the far south left out.
import type { Feature, FeatureCollection, Geometry } from "geojson";

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export interface Outlines {
  /** One SVG path per kept country, in projected units. */
  paths: string[];
  bounds: Bounds;
}

type GeoLibrary = typeof import("d3-geo");

function featureName(feature: Feature): string {
  const properties = (feature.properties ?? {}) as Record<string, unknown>;
  const name = properties.name ?? properties.ADMIN ?? properties.name_long;
  return typeof name === "string" ? name : "";
}

function isLandFeature(feature: unknown): feature is Feature<Geometry> {
  if (typeof feature !== "object" || feature === null) return false;
  const type = (feature as Feature).geometry?.type;
  return type === "Polygon" || type === "MultiPolygon";
}

/** The outlines of a feature collection, or null when none can be drawn from it. */
export function buildOutlines(collection: unknown, geo: GeoLibrary): Outlines | null {
  const features = (collection as FeatureCollection | null)?.features;
  if (!Array.isArray(features) || features.length === 0) return null;
  const kept = features.filter(isLandFeature).filter((feature) => {
    if (/antarctica/i.test(featureName(feature))) return false;
    const north = geo.geoBounds(feature)[1][1];
    return !Number.isFinite(north) || north > -58;
  });
  if (kept.length === 0) return null;

  const keptCollection: FeatureCollection = { type: "FeatureCollection", features: kept };
  const projection = geo
    .geoEquirectangular()
    .precision(0.2)
    .fitExtent(
      [
        [0, 0],
        [100, 100],
      ],
      keptCollection,
    );
  const path = geo.geoPath(projection);
  const paths: string[] = [];
  const bounds: Bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const feature of kept) {
    const outline = path(feature);
    if (!outline || outline.length < 4) continue;
    paths.push(outline);
    const [[x0, y0], [x1, y1]] = path.bounds(feature);
    if (![x0, y0, x1, y1].every(Number.isFinite)) continue;
    bounds.minX = Math.min(bounds.minX, x0);
    bounds.minY = Math.min(bounds.minY, y0);
    bounds.maxX = Math.max(bounds.maxX, x1);
    bounds.maxY = Math.max(bounds.maxY, y1);
  }
  if (paths.length === 0 || ![bounds.minX, bounds.minY, bounds.maxX, bounds.maxY].every(Number.isFinite)) return null;
  return { paths, bounds };
}

/** The world topology shipped with the interface and the libraries that read it, each a chunk of its own. */
export async function loadOutlineSources() {
  const [atlas, topojson, geo] = await Promise.all([
    import("world-atlas/countries-110m.json"),
    import("topojson-client"),
    import("d3-geo"),
  ]);
  return { topology: atlas.default as unknown as Parameters<typeof topojson.feature>[0], topojson, geo };
}

export async function loadShippedOutlines(): Promise<Outlines | null> {
  const { topology, topojson, geo } = await loadOutlineSources();
  const countries = (topology.objects as Record<string, unknown>).countries;
  if (!countries) return null;
  return buildOutlines(topojson.feature(topology, countries as Parameters<typeof topojson.feature>[1]), geo);
}
