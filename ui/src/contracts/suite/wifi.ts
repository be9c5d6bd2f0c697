// Wi-Fi security and vulnerability management.
import type { Json, RefreshOperation } from "./shared";

export interface WifiSecurityState {
  controlPlane: Json | null;
  policy: Json | null;
  posture: Json | null;
  networks: Json[];
}

/** A finding's history reply as the agent sent it. */
export type VulnerabilityHistory = Json;

export interface VulnerabilityState {
  summary: Json | null;
  findings: Json[];
  queue: Json[];
  /** The history of the first finding. */
  history: VulnerabilityHistory | null;
}

export type WifiTrustState = "trusted" | "guest" | "untrusted";

export interface WifiSuiteMembers {
  loadWifiSecurityState(): Promise<WifiSecurityState>;
  setWifiSecurityEnabled(enabled: boolean): Promise<WifiSecurityState>;
  toggleWifiSecurityAutoProtect(): Promise<WifiSecurityState>;
  toggleWifiSecurityVpnOnUntrusted(): Promise<WifiSecurityState>;
  toggleWifiSecurityVpnOnCaptivePortal(): Promise<WifiSecurityState>;
  toggleWifiSecurityRiskNotifications(): Promise<WifiSecurityState>;
  cycleWifiSecurityMinimumSecurity(): Promise<WifiSecurityState>;
  /** A name that is empty once trimmed only reloads. */
  setWifiSecurityTrustState(ssid: string, trust: WifiTrustState): Promise<WifiSecurityState>;
  loadVulnerabilityManagementState(): Promise<VulnerabilityState>;
  loadVulnerabilityHistory(findingId: string): Promise<VulnerabilityHistory>;
}

export interface WifiRefreshes {
  refreshWifiSecurity: RefreshOperation;
  refreshVulnerabilityManagement: RefreshOperation;
}

export type WifiAction =
  | "wifi-refresh"
  | "wifi-toggle-enabled"
  | "wifi-toggle-auto-protect"
  | "wifi-toggle-vpn-untrusted"
  | "wifi-toggle-vpn-captive"
  | "wifi-toggle-notify"
  | "wifi-cycle-minimum"
  | "wifi-set-trust"
  | "vulnerability-refresh"
  | "vulnerability-select-finding";
