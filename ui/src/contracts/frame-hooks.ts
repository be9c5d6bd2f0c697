// The named operations of the main page: the frame's start-up, refreshes and menu-bar actions
// call them, and the dashboard features reach one another only through them. A feature module
// provides the ones it owns (`provide` in frame/hooks.ts); a call to one nobody provided is
// skipped, so the frame boots with any subset of features.
import type { DesktopPreferences } from "../frame/preferences";
import type { AuthStage } from "../frame/state";

export type RouteEventTone = "info" | "success" | "warn";

export type OverlayKind = "none" | "connecting" | "connected" | "disconnected";

export type RouteMode = DesktopPreferences["routeMode"];

export interface FrameHooks {
  // Route deck
  connectRoute(): Promise<void>;
  disconnectRoute(): Promise<void>;
  refreshAgentStatus(): Promise<void>;
  renderConnectionCard(): void;
  renderTopStatus(connected: boolean): void;
  startStatusCountdown(): void;
  // Regions and route profiles
  selectRegion(code: string): void;
  renderRegionList(): void;
  renderRouteProfiles(): void;
  setActiveTab(tab: DesktopPreferences["activeTab"]): void;
  selectBestSpeedRegion(): void;
  selectFreshRegion(): void;
  applyPrivacyFirstShortcut(): void;
  // Connection style
  setRouteMode(mode: RouteMode): void;
  applyRouteModeTheme(): void;
  /** The settings event of a connection-style change; the operations deck builds its payload. */
  emitRouteModeChanged(previous: RouteMode, mode: RouteMode): void;
  // Route ledger and session dock
  renderRouteLedger(): void;
  logRouteEvent(title: string, detail: string, tone?: RouteEventTone): void;
  setSessionLogLine(text: string): void;
  // Link metrics, layout, HUD and overlay
  resetMapView(persist?: boolean): void;
  applyMapTransform(): void;
  applyLayoutMode(persist?: boolean): void;
  applyHudCardOffsets(): void;
  initHudCardStacking(): void;
  setSecondaryView(shown: boolean, persist?: boolean): void;
  renderRouteIntel(): void;
  renderRoutePath(): void;
  renderMapCallout(): void;
  renderFlightDeck(): void;
  renderShortcutStatus(): void;
  renderWidgetPanel(): void;
  updateLinkMetrics(connected: boolean): void;
  startLinkMetricsTimer(): void;
  isCompactWidth(): boolean;
  /** Whether the map is shown in the current layout (the callout and the gestures follow it). */
  isMapShown(): boolean;
  showOverlay(kind: OverlayKind, title?: string, body?: string, action?: string, tag?: string): void;
  // World map and mesh
  buildMesh(): void;
  loadWorldMap(): Promise<void>;
  clearStaticPins(): void;
  renderMapPins(): void;
  resizeMeshCanvas(): void;
  startMeshAnimation(): void;
  // Operations deck and back-end sync
  renderOpsDeck(): void;
  runBackendSync(): Promise<void>;
  emitHealthPing(source: string): void;
  // Sign-in gate
  openAuthGate(stage: AuthStage, status: string, error: string | null): void;
  setStoredSessionAvailable(available: boolean): void;
  validateExistingSession(options?: { silent?: boolean; showNotice?: boolean }): Promise<boolean>;
  // Expertise, route options
  renderExpertisePanel(): void;
  highlightActiveFeature(): void;
  renderFeatureCard(): void;
  applyFeatureOption(feature: string, value: string): void;
  // Installer screens
  bootInstaller(): Promise<void>;
  bootUninstaller(): Promise<void>;
  wireSetupWizard(): void;
  resetSetupWizard(): void;
  setModuleSelection(ids: string[]): void;
}
