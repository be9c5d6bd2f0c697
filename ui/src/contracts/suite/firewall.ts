// Smart firewall and intrusion prevention.
import type { Json, RefreshOperation } from "./shared";

export interface FirewallState {
  enabled: boolean;
  mode: "balanced" | "lockdown" | "monitor";
  /** Rule rows in ascending priority. */
  rules: Json[];
  events: Json[];
  blockedCount: number;
  totalCount: number;
  /** Highest version first. */
  policyVersions: Json[];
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
  alerts: Json[];
  recentEvents: Json[];
  blockedCount: number;
  openAlertCount: number;
  /** Highest version first. */
  policyVersions: Json[];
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
  allowSmartFirewallDestination(event: Json): Promise<FirewallState>;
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
