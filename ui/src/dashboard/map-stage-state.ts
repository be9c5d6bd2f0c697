// Page state of the map stage that several of its features read: the metrics tick (the phase of
// the bar animations and of the connected halo on the map), the automatic reroute's guard, the
// overlay's kind and the HUD's stacking and layout memory. Written by the feature named beside it.
import type { OverlayKind } from "../contracts/frame-hooks";

export const stageState = {
  /** Link metrics: advanced by one at every throughput-bar render. */
  metricsTick: 0,
  /** Link metrics: an automatic reroute is running. */
  rerouteInProgress: false,
  /** Link metrics: no automatic reroute starts before this time (ms since the epoch). */
  rerouteCooldownUntil: 0,
  /** Overlay: what it shows, also its data-kind. */
  overlayKind: "none" as OverlayKind,
  /** Overlay: phase counter of the connecting overlay. */
  connectPhaseIndex: 0,
  /** HUD cards: the last z-index handed out. */
  hudCardZIndex: 40,
  /** Layout: the previous layout was compact. */
  wasCompact: false,
};
