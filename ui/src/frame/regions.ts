// The exit-region catalogue, its pickers and the route texts that several dashboard features show.
import { desktopPreferences } from "./preferences";
import { capitalizeHyphenParts } from "./text";

export interface Region {
  code: string;
  name: string;
  region: string;
  x: number;
  y: number;
  load: number;
  protocol: string;
  secureCore: boolean;
}

type Row = [name: string, code: string, group: string, x: number, y: number, load: number, secureCore: boolean];

const rows: Row[] = [
  ["Argentina", "ar", "latam", 30.4, 71.6, 49, false],
  ["Australia", "au", "ap-south", 84.6, 69.5, 52, false],
  ["Austria", "at", "eu-central", 49.5, 35.1, 36, true],
  ["Belgium", "be", "eu-central", 47.7, 33.8, 34, true],
  ["Brazil", "br", "latam", 33.4, 63.6, 44, false],
  ["Canada", "ca", "us-east", 19.8, 34.2, 40, true],
  ["Chile", "cl", "latam", 27.2, 76.5, 46, false],
  ["Colombia", "co", "latam", 27.5, 56.5, 45, false],
  ["Denmark", "dk", "eu-central", 48.8, 31.6, 34, true],
  ["Ecuador", "ec", "latam", 26.3, 57.9, 52, false],
  ["Egypt", "eg", "eu-central", 54.7, 43.7, 43, false],
  ["Estonia", "ee", "eu-central", 51.2, 30.7, 39, true],
  ["Ethiopia", "et", "eu-central", 57.8, 50.2, 50, false],
  ["Finland", "fi", "eu-central", 53.1, 27.8, 31, true],
  ["France", "fr", "eu-central", 47.8, 36.8, 34, true],
  ["Georgia", "ge", "eu-central", 53.5, 37.9, 48, false],
  ["Germany", "de", "eu-central", 49.1, 34.2, 31, true],
  ["Greece", "gr", "eu-central", 51.9, 40.9, 44, false],
  ["Iceland", "is", "eu-central", 42.6, 25.8, 37, true],
  ["India", "in", "ap-south", 66.5, 49.8, 59, false],
  ["Ireland", "ie", "eu-central", 44.1, 32.8, 38, true],
  ["Italy", "it", "eu-central", 50.7, 39.6, 39, true],
  ["Japan", "jp", "ap-south", 82.2, 44.1, 53, false],
  ["Mexico", "mx", "us-west", 20.5, 50.5, 48, false],
  ["Netherlands", "nl", "eu-central", 48.1, 33.4, 29, true],
  ["Nigeria", "ng", "eu-central", 53.7, 54.4, 56, false],
  ["Norway", "no", "eu-central", 50.2, 28.8, 34, true],
  ["Poland", "pl", "eu-central", 52.3, 33.4, 35, true],
  ["Portugal", "pt", "eu-central", 44.8, 40.9, 41, false],
  ["Singapore", "sg", "ap-south", 70.5, 56.7, 58, false],
  ["South Africa", "za", "eu-central", 55.9, 72.1, 57, false],
  ["South Korea", "kr", "ap-south", 79.5, 43.8, 55, false],
  ["Spain", "es", "eu-central", 46.6, 39.2, 36, true],
  ["Sweden", "se", "eu-central", 52.4, 28.6, 30, true],
  ["Switzerland", "ch", "eu-central", 48.7, 36.3, 33, true],
  ["Turkiye", "tr", "eu-central", 54.7, 40.3, 42, false],
  ["Ukraine", "ua", "eu-central", 53.4, 35.7, 43, false],
  ["United Arab Emirates", "ae", "eu-central", 58.1, 46.9, 37, true],
  ["United Kingdom", "gb", "eu-central", 45.8, 32.1, 35, true],
  ["United States", "us", "us-east", 23.1, 44.8, 38, true],
  ["Uzbekistan", "uz", "ap-south", 60.2, 38.9, 54, false],
  ["Vietnam", "vn", "ap-south", 71.2, 53.7, 55, false],
];

export const regionCatalogue: readonly Region[] = rows.map(([name, code, region, x, y, load, secureCore]) => ({
  code,
  name,
  region,
  x,
  y,
  load,
  protocol: "WireGuard",
  secureCore,
}));

export const regionsByName: readonly Region[] = [...regionCatalogue].sort((a, b) => a.name.localeCompare(b.name));

export function findRegion(code: string): Region | undefined {
  return regionsByName.find((region) => region.code === code);
}

/** Uniform integer in [min, max] from the platform's unseeded source. */
export function randomInt(min: number, max: number): number {
  return Math.floor(Math.random() * (max - min + 1)) + min;
}

export function randomBetween(min: number, max: number): number {
  return min + Math.random() * (max - min);
}

/** A linear congruential generator: the same seed always draws the same sequence in [0, 1). */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    // The product stays below 2^53, so the double arithmetic is exact.
    state = (state * 1664525 + 1013904223) % 4294967296;
    return state / 4294967296;
  };
}

/** Any region but the one with this code (that one only when the catalogue has nothing else). */
export function randomOtherRegion(code: string): Region {
  if (regionsByName.length === 1) return regionsByName[0]!;
  for (;;) {
    const region = regionsByName[randomInt(0, regionsByName.length - 1)]!;
    if (region.code !== code) return region;
  }
}

/** The least-loaded region; a tie goes to the earlier name. */
export function lowestLoadRegion(): Region {
  return regionsByName.reduce((best, region) => (region.load < best.load ? region : best));
}

/** "eu-central" reads "Eu Central". */
export const regionGroupLabel = capitalizeHyphenParts;

/** Two letters become their regional-indicator pair; anything else is shown upper-cased. */
export function regionFlag(code: string): string {
  const upper = String(code ?? "").toUpperCase();
  if (upper.length !== 2) return upper;
  return String.fromCodePoint(127397 + upper.charCodeAt(0), 127397 + upper.charCodeAt(1));
}

/** Hops of the route: the exit, plus one in stealth mode, plus one through the relay. */
export function hopCount(active: boolean): number {
  if (!active) return 0;
  return 1 + (desktopPreferences.routeMode === "stealth" ? 1 : 0) + (desktopPreferences.secureCore ? 1 : 0);
}

export function routeModeLabel(mode: unknown): string {
  if (mode === "stealth") return "Stealth";
  if (mode === "performance") return "Performance";
  return "Balanced";
}

export interface RouteStatus {
  connected?: boolean;
  node_id?: string | null;
  endpoint?: string | null;
  [member: string]: unknown;
}

/** The first dotted quad of the endpoint and node id, or a neutral label when there is none. */
export function routeIpAddress(status: RouteStatus | null | undefined): string {
  const haystack = `${status?.endpoint ?? ""} ${status?.node_id ?? ""}`;
  const match = /\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}/.exec(haystack);
  return match ? match[0] : "Protected endpoint";
}
