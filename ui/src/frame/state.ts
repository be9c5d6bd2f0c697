// Page state shared by the frame and the dashboard features. Plain objects, so that any feature
// module can read and write their members through one import.
import { findRegion, regionsByName, type Region, type RouteStatus } from "./regions";
import { defaultPreferences } from "./preferences";

export type AuthStage = "welcome" | "sign-in" | "installer";

export interface SuiteController {
  open(page?: string): void;
  close(): void;
  toggle(): void;
  refresh(): void;
  runLiveUpdate(): Promise<void>;
  runDiagnostics(): Promise<void>;
  isOpen(): boolean;
}

export interface GatewayHealth {
  online: boolean;
  detail: string;
  status_code?: number | null;
  latency_ms?: number | null;
}

export interface PlatformService {
  service: string;
  state: string;
  detail?: string | null;
  status_code?: number | null;
  latency_ms?: number | null;
  url?: string | null;
}

export interface PlatformStatus {
  status: string;
  updated_at?: string;
  summary?: { total?: number; online?: number; offline?: number };
  services?: PlatformService[];
}

export const offlineIpPlaceholder = "Assigned on connect";
export const supportMailAddress = "support@warderlyn.com";
export const hudIdleDelayMs = 5000;
export const configurationFallbacks = {
  agentUrl: "http://127.0.0.1:4004",
  gatewayUrl: "http://127.0.0.1:4000",
  appVersion: "0.1.0",
} as const;

export interface DragState {
  dragging: boolean;
  pointerId: number | null;
  startX: number;
  startY: number;
  originX: number;
  originY: number;
}

export const frameState = {
  currentAppVersion: configurationFallbacks.appVersion as string,
  agentBaseUrl: configurationFallbacks.agentUrl as string,
  trayGatewayLine: "Gateway: checking",
  lastTrayTooltip: "",
  suiteController: null as SuiteController | null,
  mapPanX: 0,
  mapPanY: 0,
  mapDrag: { dragging: false, pointerId: null, startX: 0, startY: 0, originX: 0, originY: 0 } as DragState,
  compactMapVisible: false,
  cardDrag: {
    card: null as HTMLElement | null,
    pointerId: null as number | null,
    startX: 0,
    startY: 0,
    originX: 0,
    originY: 0,
  },
  /** The window is widget-sized and the map is not enlarged (written by the layout code). */
  widgetMode: false,
  hudPinned: false,
  accountSummarySnapshot: null as Record<string, unknown> | null,
  /** The last account summary the agent gave in this session; kept while a later read fails. */
  sessionAccountSummary: null as Record<string, unknown> | null,
  /** The latest read of the account summary failed. */
  accountReadFailed: false,
  gatewayHealthSnapshot: null as GatewayHealth | null,
  platformStatusSnapshot: null as PlatformStatus | null,
  opsActionOutput: "No control action executed yet.",
  opsActionOutputReportsSync: false,
  authStage: "welcome" as AuthStage,
};

/** Route state: read by every dashboard feature, written only by the route deck. */
export const routeState = {
  agentStatusSnapshot: null as RouteStatus | null,
  /** The latest status refresh failed. */
  statusRefreshFailed: false,
  routingInProgress: false,
  /** Connects sent and disconnects asked for since the page loaded, whatever asked (button, key, menu). */
  connectRequests: 0,
  disconnectRequests: 0,
  selectedRegion: (findRegion(defaultPreferences.lastCountry) ?? regionsByName[0]) as Region,
};

export function isConnected(): boolean {
  return routeState.agentStatusSnapshot?.connected === true;
}

export function routeStateLabel(): "Routing" | "Online" | "Offline" {
  return routeState.routingInProgress ? "Routing" : isConnected() ? "Online" : "Offline";
}

export function platformStatusState(): "ok" | "degraded" | "unknown" {
  const status = frameState.platformStatusSnapshot?.status;
  const text = typeof status === "string" ? status.trim().toLowerCase() : "";
  return text === "ok" || text === "degraded" ? text : "unknown";
}
