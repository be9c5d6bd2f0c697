// The HUD's route cards, the session dock's live figures and the smart reroute, which may move
// a connected route to a healthier region by itself on a metrics tick.
import { writeText } from "../frame/element-text";
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { dashboardOutOfSight, drawWhenSeen } from "../frame/page-sight";
import { easeFigure, writeWithNextFrame } from "../frame/stage-clock";
import { desktopPreferences as prefs, savePreferences } from "../frame/preferences";
import { hopCount, routeModeLabel } from "../frame/regions";
import { isConnected, routeState } from "../frame/state";
import { clampNumber as clamp } from "../frame/text";
import { stageState } from "./map-stage-state";
import { deckState } from "./route-deck-state";
import {
  protectionHealth,
  rerouteRecommendation,
  routeConditions,
  routeScore,
  sampleLink,
  stabilityOutlook,
} from "./route-figures";

export const metricsIntervalMs = 1200;
export const rerouteCooldownMs = 30000;

function setText(id: string, text: string): void {
  writeText(requireElement(id), text);
}

function markRouteState(id: string, connected: boolean): HTMLElement {
  const card = requireElement(id);
  card.classList.toggle("connected", connected);
  card.classList.toggle("routing", routeState.routingInProgress);
  return card;
}

const modeLabel = () => routeModeLabel(prefs.routeMode);

type ChipState = "off" | "armed" | "live";

function setChip(id: string, state: ChipState): void {
  const chip = requireElement(id);
  for (const name of ["off", "armed", "live"] as const) chip.classList.toggle(name, name === state);
}

/**
 * Whether the dashboard is out of sight (the window minimised or hidden, or the suite over it).
 * The figures that change every second are not written then: each change still costs WebKit a
 * rendering pass, and they are drawn afresh the moment the dashboard shows again.
 */
const outOfSight = dashboardOutOfSight;

export function renderFlightDeck(): void {
  drawWhenSeen(drawFlightDeck);
}

function drawFlightDeck(): void {
  const connected = isConnected();
  const routing = routeState.routingInProgress;
  const active = routing || connected;
  setText("deck-state", routing ? "Routing" : connected ? "Locked" : "Standby");
  setText("deck-health", `Health ${routeScore(connected)}%`);
  setText("deck-window", `Sync in ${deckState.statusCountdown}s`);
  setChip("phase-entry", active ? "live" : "armed");
  setChip("phase-relay", prefs.secureCore || prefs.netrampartMode !== "off" ? (active ? "live" : "armed") : "off");
  setChip("phase-exit", connected ? "live" : routing ? "armed" : "off");
  markRouteState("flight-deck", connected);
}

export function renderMeshPulse(): void {
  const connected = isConnected();
  const health = protectionHealth(connected);
  setText("mesh-state", routeState.routingInProgress ? "Negotiating" : connected ? `${modeLabel()} live` : "Idle");
  setText("mesh-threat", `${health.label} (${health.climate})`);
  setText("mesh-variance", `${health.variance.toFixed(1)} ms`);
  setText("mesh-trust", `${health.trust}%`);
  easeFigure(requireElement("mesh-band-fill"), "width", health.trust);
  markRouteState("mesh-pulse", connected);
}

const weatherLabels = { clear: "Clear", turbulent: "Turbulent", storm: "Storm" } as const;

export function renderEdgeWeather(): void {
  const connected = isConnected();
  const weather = routeConditions(connected);
  setText("weather-state", weatherLabels[weather.state]);
  setText("weather-congestion", `Congestion ${weather.congestion}%`);
  setText("weather-interference", `Interference ${weather.interference}%`);
  setText("weather-confidence", `Confidence ${weather.confidence}%`);
  easeFigure(requireElement("weather-ribbon-fill"), "width", weather.confidence);
  markRouteState("edge-weather", connected).dataset.state = weather.state;
}

const forecastLabels = { stable: "Stable", watch: "Watch", rough: "Rough" } as const;

function bars(id: string): HTMLElement[] {
  return [...requireElement(id).children] as HTMLElement[];
}

export function renderSignalForecast(): void {
  const connected = isConnected();
  const routing = routeState.routingInProgress;
  const outlook = stabilityOutlook(connected);
  const tick = stageState.metricsTick;
  bars("forecast-bars").forEach((bar, i) => {
    const wave = Math.sin((tick + i * 0.85) * 0.48) * 0.5 + 0.5;
    const height = Math.round(
      clamp((outlook.base + wave * 0.35 + Math.random() * 0.18 - outlook.drift / 180) * 100, 10, 96),
    );
    easeFigure(bar, "height", height);
    const active = connected ? height > 44 : routing ? height > 52 : i % 5 === tick % 5;
    bar.classList.toggle("active", active);
  });
  setText("forecast-state", forecastLabels[outlook.state]);
  setText("forecast-latency", `Latency drift ${outlook.drift}%`);
  setText(
    "forecast-window",
    connected
      ? `Confidence ${outlook.readiness}%`
      : routing
        ? "Window calibrating"
        : `Ready score ${outlook.readiness}%`,
  );
  markRouteState("signal-forecast", connected).dataset.state = outlook.state;
}

export function renderShortcutStatus(): void {
  const connected = isConnected();
  const routing = routeState.routingInProgress;
  const online = deckState.bridgeOnline;
  let status = "Desktop offline";
  if (online) {
    status = routing ? "Securing connection" : connected ? "Protected" : "Ready to protect";
    if (!prefs.showSecondaryView) status = "Focus mode";
  }
  setText("ops-hint-status", status);
  markRouteState("ops-hints", connected).classList.toggle("offline", !online);
}

export function renderRerouteRecommendation(connected: boolean): void {
  const recommendation = rerouteRecommendation(connected);
  const line = requireElement("session-recommendation");
  line.dataset.state = recommendation.rerouteNow ? "alert" : connected ? "ready" : "idle";
  const kind = prefs.autoReroute ? "Automatic" : "Manual";
  let text =
    `${kind} recommendation: ${recommendation.country.name} • score ${recommendation.score} • ` +
    `${recommendation.reason} • risk ${recommendation.risk}%`;
  const cooldown = Math.ceil((stageState.rerouteCooldownUntil - Date.now()) / 1000);
  if (prefs.autoReroute && cooldown > 0) text += ` • cooldown ${cooldown}s`;
  writeText(line, text);
}

export function renderRouteIntel(): void {
  drawWhenSeen(drawRouteIntel);
}

function drawRouteIntel(): void {
  const connected = isConnected();
  const score = routeScore(connected);
  setText("intel-region", routeState.selectedRegion.name);
  setText("intel-mode", modeLabel());
  setText(
    "intel-security",
    [
      prefs.secureCore ? "Relay on" : "Direct exit",
      connected ? `${hopCount(true)} hops` : "idle",
      prefs.enableKillswitch ? "Traffic lock on" : "Traffic lock off",
    ].join(" | "),
  );
  setText("intel-score", String(score));
  easeFigure(requireElement("intel-fill"), "width", score);
  renderFlightDeck();
  renderMeshPulse();
  renderEdgeWeather();
  renderSignalForecast();
  renderShortcutStatus();
  renderRerouteRecommendation(connected);
}

/** The dock's bars at `level` (0..1) while a route is up, or their idle sweep; then the tick moves. */
function renderThroughputBars(level: number | null): void {
  const tick = stageState.metricsTick;
  bars("throughput-bars").forEach((bar, i) => {
    let height: number;
    let active: boolean;
    if (level === null) {
      height = 10 + ((i + tick) % 3) * 5;
      active = i === tick % 14;
    } else {
      const wave = Math.sin((tick + i) * 0.65) * 0.5 + 0.5;
      height = Math.round(clamp(level * (0.38 + wave * 0.62 + Math.random() * 0.18) * 100, 9, 100));
      active = height > 36;
    }
    easeFigure(bar, "height", height);
    bar.classList.toggle("active", active);
  });
  stageState.metricsTick += 1;
}

export function updateLinkMetrics(connected: boolean): void {
  if (outOfSight()) {
    // Nothing to show, but a degrading route is still moved.
    if (connected) void attemptSmartReroute(true);
  }
  drawWhenSeen(drawCurrentFigures);
}

// Every caller passes the route's state of the moment, which is what a waiting draw reads too.
const drawCurrentFigures = () => drawFigures(isConnected());

function drawFigures(connected: boolean): void {
  if (!connected) {
    for (const id of ["metric-latency", "metric-jitter", "metric-loss"]) setText(id, "--");
    setText("metric-down", "Down: --");
    setText("metric-up", "Up: --");
    renderThroughputBars(null);
    renderSignalForecast();
    renderRerouteRecommendation(false);
    return;
  }
  const link = sampleLink();
  setText("metric-latency", `${link.latency}ms`);
  setText("metric-jitter", `${link.jitter}ms`);
  setText("metric-loss", `${link.loss.toFixed(2)}%`);
  setText("metric-down", `Down: ${link.down.toFixed(1)} Mbps`);
  setText("metric-up", `Up: ${link.up.toFixed(1)} Mbps`);
  renderThroughputBars(clamp(link.down / 170, 0.2, 1));
  renderSignalForecast();
  renderRerouteRecommendation(true);
  void attemptSmartReroute(true);
}

/** Moves a degrading connected route to the best other region, at most once per cooldown. */
export async function attemptSmartReroute(connected: boolean): Promise<void> {
  if (routeState.routingInProgress || !prefs.autoReroute || stageState.rerouteInProgress) return;
  if (Date.now() < stageState.rerouteCooldownUntil) return;
  const recommendation = rerouteRecommendation(connected);
  const target = recommendation.country;
  if (!recommendation.rerouteNow || target.code === routeState.selectedRegion.code) return;
  stageState.rerouteInProgress = true;
  // Set before connecting, so that a failed attempt waits out the cooldown too.
  stageState.rerouteCooldownUntil = Date.now() + rerouteCooldownMs;
  try {
    hooks.logRouteEvent?.(
      "Auto reroute",
      `Connection quality dipped. Moving to ${target.name} for ${recommendation.reason}.`,
      "warn",
    );
    hooks.setSessionLogLine?.(`Smart reroute moved protection to ${target.name}`);
    hooks.selectRegion?.(target.code);
    await hooks.connectRoute?.();
  } catch {
    // The connect reports its own failures; the cooldown stands either way.
  } finally {
    stageState.rerouteInProgress = false;
  }
}

let metricsTimer: ReturnType<typeof setInterval> | null = null;

/** A tick of the figures: drawn with the stage clock's next frame while it runs. */
function metricsTick(): void {
  updateLinkMetrics(isConnected());
}

export function startLinkMetricsTimer(): void {
  if (metricsTimer !== null) return;
  metricsTimer = setInterval(() => {
    // Out of sight only the reroute check runs, and at once.
    if (outOfSight()) metricsTick();
    else writeWithNextFrame(metricsTick);
  }, metricsIntervalMs);
}

const rerouteTriggers = ["strict", "normal", "relaxed"] as const;

provide({ renderRouteIntel, renderFlightDeck, renderShortcutStatus, updateLinkMetrics, startLinkMetricsTimer });

onWire(() => {
  const auto = requireElement<HTMLInputElement>("auto-reroute");
  auto.addEventListener("change", () => {
    prefs.autoReroute = auto.checked;
    savePreferences();
    renderRerouteRecommendation(isConnected());
    hooks.logRouteEvent?.(
      `Auto reroute ${auto.checked ? "enabled" : "disabled"}`,
      auto.checked
        ? "Degraded sessions will auto-switch to healthier edges."
        : "Recommendation remains visible, but switching is manual.",
      "info",
    );
  });
  const trigger = requireElement<HTMLSelectElement>("reroute-threshold");
  trigger.addEventListener("change", () => {
    const value = rerouteTriggers.find((name) => name === trigger.value);
    if (!value) return;
    prefs.rerouteThreshold = value;
    savePreferences();
    renderRerouteRecommendation(isConnected());
    hooks.logRouteEvent?.("Route guard updated", `Auto reroute trigger set to ${value}.`, "info");
  });
});
