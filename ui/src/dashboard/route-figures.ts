// The map stage's route figures. None is measured: each follows from the selected region's load
// and the route options, so the same route state always gives the same scores; only the live
// dock figures add unseeded noise. The smart reroute reads the deterministic ones only.
import { desktopPreferences as prefs, type DesktopPreferences } from "../frame/preferences";
import { randomInt, regionsByName, type Region } from "../frame/regions";
import { routeState } from "../frame/state";
import { clampNumber as clamp } from "../frame/text";

type Mode = DesktopPreferences["routeMode"];

/** Per mode: stealth, balanced (also anything unknown), performance. */
function byMode<T>(stealth: T, balanced: T, performance: T): T {
  const mode: Mode = prefs.routeMode;
  return mode === "stealth" ? stealth : mode === "performance" ? performance : balanced;
}

/** Per filter depth: off, malware, full. */
function byFilter<T>(off: T, malware: T, full: T): T {
  return prefs.netrampartMode === "full" ? full : prefs.netrampartMode === "malware" ? malware : off;
}

const load = () => routeState.selectedRegion.load;
const relay = () => prefs.secureCore;
const lock = () => prefs.enableKillswitch;
const routingNow = () => routeState.routingInProgress;

export function routeScore(connected: boolean): number {
  const score =
    100 - load() + byMode(6, 8, 10) + (relay() ? 4 : 0) + byFilter(0, 2, 5) - (lock() ? 0 : 4) + (connected ? 3 : 0);
  return clamp(Math.round(score), 18, 99);
}

export function routeRisk(connected: boolean): number {
  const risk =
    load() +
    byMode(-7, 1, 8) +
    (relay() ? -9 : 6) +
    byFilter(7, -3, -8) +
    (lock() ? -5 : 8) +
    (prefs.portForward ? 4 : 0) +
    (connected ? -4 : 3) +
    (routingNow() ? 8 : 0);
  return clamp(Math.round(risk), 8, 97);
}

export type ClimateLabel = "Volatile" | "Elevated" | "Guarded" | "Stable";

export interface ProtectionHealth {
  climate: number;
  trust: number;
  variance: number;
  label: ClimateLabel;
}

export function protectionHealth(connected: boolean): ProtectionHealth {
  const routing = routingNow();
  const climate = clamp(
    Math.round(
      load() +
        byMode(-7, 0, 8) +
        (relay() ? -10 : 6) +
        byFilter(5, -3, -8) +
        (lock() ? -4 : 9) +
        (prefs.portForward ? 3 : 0) +
        (connected ? -5 : 5) +
        (routing ? 4 : 0),
    ),
    8,
    96,
  );
  const trust = clamp(100 - climate + (connected ? 6 : 0), 5, 99);
  const variance = clamp(load() * 0.12 * byMode(0.84, 1, 1.22) + (relay() ? 1.8 : 0.8), 1.2, 19.6);
  const label: ClimateLabel =
    climate > 68 ? "Volatile" : climate > 48 ? "Elevated" : climate > 28 ? "Guarded" : "Stable";
  return { climate, trust, variance, label };
}

export type WeatherState = "clear" | "turbulent" | "storm";

export interface RouteConditions {
  congestion: number;
  interference: number;
  confidence: number;
  state: WeatherState;
}

export function routeConditions(connected: boolean): RouteConditions {
  const routing = routingNow();
  const congestion = clamp(Math.round(load() + byMode(-6, 0, 7) + (routing ? 6 : 0)), 8, 99);
  const interference = clamp(
    Math.round(
      20 + byFilter(22, 8, 4) + (prefs.portForward ? 10 : 0) + (lock() ? -6 : 7) + (routing ? 8 : connected ? -4 : 5),
    ),
    4,
    96,
  );
  const confidence = clamp(Math.round(routeScore(connected) + (connected ? 4 : 0) - interference * 0.18), 9, 98);
  const state: WeatherState =
    interference > 78 || congestion > 84 ? "storm" : interference > 62 || congestion > 72 ? "turbulent" : "clear";
  return { congestion, interference, confidence, state };
}

export type ForecastState = "stable" | "watch" | "rough";

export interface StabilityOutlook {
  drift: number;
  readiness: number;
  state: ForecastState;
  /** The bars' resting level before their wave and noise. */
  base: number;
}

export function stabilityOutlook(connected: boolean): StabilityOutlook {
  const routing = routingNow();
  const drift = clamp(
    Math.round(
      load() +
        byMode(-5, 0, 9) +
        (routing ? 7 : connected ? -4 : 3) -
        (relay() ? 8 : 0) -
        (lock() ? 5 : 0) -
        byFilter(0, 3, 6),
    ),
    5,
    92,
  );
  const readiness = clamp(100 - drift + (connected ? 5 : 0), 8, 99);
  const state: ForecastState = drift > 68 ? "rough" : drift > 45 ? "watch" : "stable";
  const base = connected ? 0.72 : routing ? 0.6 : 0.38;
  return { drift, readiness, state, base };
}

export interface LinkSample {
  latency: number;
  jitter: number;
  loss: number;
  down: number;
  up: number;
}

/** One live reading of the dock; the unseeded draws come in this order. */
export function sampleLink(): LinkSample {
  const f = byMode(
    { latency: 1.18, throughput: 0.76, loss: 0.9 },
    { latency: 1, throughput: 1, loss: 1 },
    { latency: 0.88, throughput: 1.28, loss: 1.12 },
  );
  const a = load() / 100;
  const latency = Math.round(clamp((28 + a * 95) * f.latency + randomInt(-5, 6), 14, 240));
  const jitter = Math.round(clamp((3 + a * 16) * f.latency + randomInt(-2, 3), 1, 44));
  const loss = clamp((a * 1.1 + Math.random() * 0.24) * f.loss, 0.02, 6.4);
  const down = clamp((124 - load()) * 0.86 * f.throughput + randomInt(-12, 14), 6, 220);
  const up = clamp(down * (0.24 + Math.random() * 0.13), 2, 60);
  return { latency, jitter, loss, down, up };
}

/** The risk from which an automatic reroute starts, by the stored trigger. */
export function rerouteTriggerThreshold(trigger: unknown = prefs.rerouteThreshold): number {
  return trigger === "strict" ? 54 : trigger === "relaxed" ? 76 : 66;
}

/** How well region `r` would serve the current route options. */
export function candidateScore(r: Region): number {
  const selected = routeState.selectedRegion;
  let score = 100 - r.load;
  if (prefs.routeMode === "performance") score += (100 - r.load) * 0.18;
  if (prefs.routeMode === "stealth") score += r.secureCore ? 10 : -6;
  if (relay()) score += r.secureCore ? 8 : -14;
  if (r.region === selected.region) score += 2;
  if (r.code === selected.code) score += 3;
  return score;
}

export type RerouteReason = "extra privacy headroom" | "lighter traffic" | "better stability";

export interface RerouteRecommendation {
  country: Region;
  score: number;
  reason: RerouteReason;
  risk: number;
  rerouteNow: boolean;
}

export function rerouteRecommendation(connected: boolean): RerouteRecommendation {
  const selected = routeState.selectedRegion;
  // A stable sort keeps name order among equal scores.
  const ranked = regionsByName
    .map((region) => ({ region, score: candidateScore(region) }))
    .sort((a, b) => b.score - a.score);
  const best = ranked.find((entry) => entry.region.code !== selected.code) ?? ranked[0]!;
  const country = best.region;
  const risk = routeRisk(connected);
  const rerouteNow = connected && country.code !== selected.code && risk >= rerouteTriggerThreshold();
  const reason: RerouteReason =
    country.secureCore && relay()
      ? "extra privacy headroom"
      : country.load < selected.load
        ? "lighter traffic"
        : "better stability";
  return { country, score: Math.round(clamp(best.score, 12, 99)), reason, risk, rerouteNow };
}
