// Smart Firewall and Intrusion Prevention.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import {
  cycleIdsIpsMode,
  refreshIdsIps,
  rollbackIdsIps,
  syncIdsIpsPolicy,
  toggleIntrusionPrevention,
  updateAlertStatus,
} from "./intrusion-prevention";
import { intrusionPreventionPageHtml } from "./intrusion-prevention-page";
import {
  allowFirewallDestination,
  cycleSmartFirewallMode,
  flipFirewallRuleAction,
  refreshSmartFirewall,
  rollbackSmartFirewall,
  syncSmartFirewallPolicy,
  toggleAutoBlockUnknownApps,
  toggleFirewallRule,
  toggleNewAppNotifications,
  toggleSmartFirewall,
} from "./smart-firewall";
import { smartFirewallPageHtml } from "./smart-firewall-page";

registerPages({ "smart-firewall": smartFirewallPageHtml, "intrusion-prevention": intrusionPreventionPageHtml });
provideRefreshes({ refreshSmartFirewall, refreshIdsIps });

registerActions({
  "toggle-smart-firewall": toggleSmartFirewall,
  "firewall-sync-policy": syncSmartFirewallPolicy,
  "firewall-cycle-mode": cycleSmartFirewallMode,
  "firewall-toggle-auto-block": toggleAutoBlockUnknownApps,
  "firewall-toggle-notifications": toggleNewAppNotifications,
  "firewall-toggle-rule": ({ id }) => toggleFirewallRule(id),
  "firewall-flip-rule-action": ({ id }) => flipFirewallRuleAction(id),
  "firewall-allow-destination": ({ id }) => allowFirewallDestination(id),
  "firewall-rollback": ({ version }) => rollbackSmartFirewall(version),
  "toggle-intrusion-prevention": toggleIntrusionPrevention,
  "idsips-sync-policy": syncIdsIpsPolicy,
  "idsips-cycle-mode": cycleIdsIpsMode,
  "idsips-alert-status": ({ id, status }) => updateAlertStatus(id, status),
  "idsips-rollback": ({ version }) => rollbackIdsIps(version),
});
