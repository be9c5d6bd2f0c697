// Smart firewall and intrusion prevention.
import type { Json, RefreshOperation } from "./shared";

// Rows are plain type aliases so they fit the stored lists, which hold JSON objects.

export type FirewallRuleRow = {
  id: string;
  name: string;
  action: string;
  direction: string;
  /** The rule's applications, direction, destinations, ports and protocol in one line. */
  scope: string;
  hits: number;
  enabled: boolean;
};

export type FirewallEventRow = {
  id: string;
  app: string;
  destination: string;
  port: number;
  decision: string;
  reason: string;
  timestamp: string;
};

/** One version of a policy as the version history lists it. */
export type PolicyVersionRow = {
  version: number;
  createdAt: string;
  summary: string;
  enabled: boolean;
  mode: string;
};

export type IdsIpsAlertRow = {
  id: string;
  status: string;
  severity: string;
  title: string;
  detail: string;
  updatedAt: string;
};

export type IdsIpsDecisionRow = {
  id: string;
  destination: string;
  action: string;
  severity: string;
  protocol: string;
  timestamp: string;
};

export type FirewallMode = "balanced" | "lockdown" | "monitor";

export interface FirewallState {
  enabled: boolean;
  mode: FirewallMode;
  /** Rule rows in ascending priority. */
  rules: FirewallRuleRow[];
  events: FirewallEventRow[];
  blockedCount: number;
  totalCount: number;
  /** Highest version first. */
  policyVersions: PolicyVersionRow[];
  lastSyncLabel: string;
  currentVersion: number;
  message: string;
}

export interface IdsIpsState {
  enabled: boolean;
  mode: "detect" | "prevent";
  createIncidents: boolean;
  threshold: number;
  blockSeverities: string[];
  alerts: IdsIpsAlertRow[];
  recentEvents: IdsIpsDecisionRow[];
  blockedCount: number;
  openAlertCount: number;
  /** Highest version first. */
  policyVersions: PolicyVersionRow[];
  lastSyncLabel: string;
  currentVersion: number;
  message: string;
}

export interface FirewallSuiteMembers {
  loadSmartFirewallState(): Promise<FirewallState>;
  setSmartFirewallEnabled(enabled: boolean): Promise<FirewallState>;
  cycleSmartFirewallMode(): Promise<FirewallState>;
  toggleSmartFirewallRule(ruleId: string): Promise<FirewallState>;
  flipSmartFirewallRuleAction(ruleId: string): Promise<FirewallState>;
  /** An event row of the firewall state; an empty destination only reloads. */
  allowSmartFirewallDestination(event: FirewallEventRow | Json): Promise<FirewallState>;
  rollbackSmartFirewallPolicy(version: number): Promise<FirewallState>;
  loadIdsIpsState(): Promise<IdsIpsState>;
  setIdsIpsEnabled(enabled: boolean): Promise<IdsIpsState>;
  cycleIdsIpsMode(): Promise<IdsIpsState>;
  updateIdsIpsAlertStatus(alertId: string, status: "acknowledged" | "resolved"): Promise<IdsIpsState>;
  rollbackIdsIpsPolicy(version: number): Promise<IdsIpsState>;
}

export interface FirewallRefreshes {
  refreshSmartFirewall: RefreshOperation;
  refreshIdsIps: RefreshOperation;
}

export type FirewallAction =
  | "toggle-smart-firewall"
  | "firewall-sync-policy"
  | "firewall-cycle-mode"
  | "firewall-toggle-auto-block"
  | "firewall-toggle-notifications"
  | "firewall-toggle-rule"
  | "firewall-flip-rule-action"
  | "firewall-allow-destination"
  | "firewall-rollback"
  | "toggle-intrusion-prevention"
  | "idsips-sync-policy"
  | "idsips-cycle-mode"
  | "idsips-alert-status"
  | "idsips-rollback";
