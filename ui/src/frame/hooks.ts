// Where the dashboard features, the installer screens and the suite adapters plug into the frame.
//
// A feature module (any module under src/dashboard/, src/installer/ or src/adapters/; the main
// module imports them all before start-up) calls, at its top level:
//   provide({ connectRoute, renderOpsDeck, ... })  the named operations the frame's start-up,
//                                                  refreshes and menu-bar actions call;
//   onWire(() => { ...attach listeners... })       run once by wireDashboardEvents;
//   onDashboardKey((event) => { ... })             dashboard keys, after the frame's guards;
//   provideSuiteApi({ loadAntivirusState, ... })   members of the suite API object.
// An operation nobody provided is skipped, so the frame boots with any subset of features.
import type { DesktopPreferences } from "./preferences";

export type RouteEventTone = "info" | "success" | "warn";

export interface FrameHooks {
  // Route deck
  connectRoute(): Promise<void>;
  disconnectRoute(): Promise<void>;
  refreshAgentStatus(): Promise<void>;
  setActiveTab(tab: DesktopPreferences["activeTab"]): void;
  applyRouteModeTheme(): void;
  renderRouteLedger(): void;
  renderRegionList(): void;
  renderRouteProfiles(): void;
  renderConnectionCard(): void;
  startStatusCountdown(): void;
  logRouteEvent(title: string, detail: string, tone?: RouteEventTone): void;
  setSessionLogLine(text: string): void;
  // Link metrics, layout and HUD
  resetMapView(persist?: boolean): void;
  applyMapTransform(): void;
  applyLayoutMode(persist?: boolean): void;
  applyHudCardOffsets(): void;
  initHudCardStacking(): void;
  setSecondaryView(shown: boolean, persist?: boolean): void;
  renderRouteIntel(): void;
  updateLinkMetrics(connected: boolean): void;
  startLinkMetricsTimer(): void;
  isCompactWidth(): boolean;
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
  setStoredSessionAvailable(available: boolean): void;
  validateExistingSession(options?: { silent?: boolean; showNotice?: boolean }): Promise<boolean>;
  // Expertise, route options
  renderExpertisePanel(): void;
  highlightActiveFeature(): void;
  renderFeatureCard(): void;
  // Installer screens
  bootInstaller(): Promise<void>;
  bootUninstaller(): Promise<void>;
  wireSetupWizard(): void;
  resetSetupWizard(): void;
  setModuleSelection(ids: string[]): void;
}

export const hooks: Partial<FrameHooks> = {};

export function provide(operations: Partial<FrameHooks>): void {
  Object.assign(hooks, operations);
}

const wirers: (() => void)[] = [];
const keyHandlers: ((event: KeyboardEvent) => void)[] = [];

export function onWire(wire: () => void): void {
  wirers.push(wire);
}

export function onDashboardKey(handler: (event: KeyboardEvent) => void): void {
  keyHandlers.push(handler);
}

export function runWirers(): void {
  for (const wire of wirers) wire();
}

export function dispatchDashboardKey(event: KeyboardEvent): void {
  for (const handler of keyHandlers) handler(event);
}

export type SuiteApiMember = (...args: any[]) => unknown;

export const suiteApiMembers: Record<string, SuiteApiMember> = {};

export function provideSuiteApi(members: Record<string, SuiteApiMember>): void {
  Object.assign(suiteApiMembers, members);
}
