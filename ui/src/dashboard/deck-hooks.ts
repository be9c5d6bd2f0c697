// Operations the route deck, the sign-in gate and the route options call on the map, the HUD and
// the operations deck. Those features provide them with `provide`; until they do, the calls are
// skipped like every other unprovided operation.
import type { DesktopPreferences } from "../frame/preferences";

export type OverlayKind = "none" | "connecting" | "connected" | "disconnected";

declare module "../frame/hooks" {
  interface FrameHooks {
    showOverlay(kind: OverlayKind, title?: string, body?: string, action?: string, tag?: string): void;
    renderFlightDeck(): void;
    renderShortcutStatus(): void;
    renderWidgetPanel(): void;
    renderRoutePath(): void;
    renderMapCallout(): void;
    /** The settings event of a connection-style change; the operations deck builds its payload. */
    emitRouteModeChanged(previous: DesktopPreferences["routeMode"], mode: DesktopPreferences["routeMode"]): void;
  }
}

export {};
