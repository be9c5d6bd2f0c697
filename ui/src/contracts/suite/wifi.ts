// Wi-Fi security and vulnerability management.
import type { Json, RefreshOperation } from "./shared";

/** A network the agent has seen; texts default to "", numbers to 0. */
export type WifiNetwork = {
  /** May be empty: a hidden network. */
  ssid: string;
  trust_state: string;
  security_type: string;
  times_seen: number;
  last_risk_level: string;
  last_risk_score: number;
  last_recommended_action: string;
  last_seen_at: string;
};

export interface WifiSecurityState {
  /** Each the agent's reply, or null when it sent none. */
  controlPlane: Json | null;
  /** The policy reply; its `policy` member is the policy. */
  policy: Json | null;
  posture: Json | null;
  networks: WifiNetwork[];
}

/** A finding's history reply as the agent sent it. */
export type VulnerabilityHistory = Json;

export type VulnerabilityAsset = { hostname: string; ip: string; id: string };

export type VulnerabilityFinding = {
  id: string;
  title: string;
  severity: string;
  status: string;
  /** A short code such as "p3"; "" when the agent gave none. */
  remediation_priority: string;
  sla_breached: boolean;
  cve: string;
  description: string;
  asset: VulnerabilityAsset;
  patch_available: boolean;
  exploit_known: boolean;
  internet_exposed: boolean;
  first_seen_at: string;
  last_seen_at: string;
  references: string[];
};

export type RemediationQueueItem = {
  id: string;
  title: string;
  remediation_priority: string;
  severity: string;
  priority_score: number;
  asset: VulnerabilityAsset;
  due_at: string;
  sla_breached: boolean;
};

export interface VulnerabilityState {
  /** The posture summary reply; its `summary` member holds the counts. */
  summary: Json | null;
  findings: VulnerabilityFinding[];
  queue: RemediationQueueItem[];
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
