// Wi-Fi Security and Vulnerability Management.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import {
  refreshVulnerabilityBacklog,
  refreshVulnerabilityManagement,
  selectVulnerabilityFinding,
} from "./vulnerability";
import { vulnerabilityPageHtml } from "./vulnerability-page";
import {
  cycleWifiMinimum,
  refreshWifiSecurity,
  setWifiTrust,
  settingToggles,
  toggleWifiSecurity,
  toggleWifiSetting,
} from "./wifi-security";
import { wifiSecurityPageHtml } from "./wifi-security-page";

registerPages({ "wifi-security": wifiSecurityPageHtml, "vulnerability-management": vulnerabilityPageHtml });
provideRefreshes({ refreshWifiSecurity, refreshVulnerabilityManagement });

registerActions({
  "wifi-refresh": async () => {
    await refreshWifiSecurity();
  },
  "wifi-toggle-enabled": toggleWifiSecurity,
  "wifi-toggle-auto-protect": () => toggleWifiSetting(settingToggles["wifi-toggle-auto-protect"]),
  "wifi-toggle-vpn-untrusted": () => toggleWifiSetting(settingToggles["wifi-toggle-vpn-untrusted"]),
  "wifi-toggle-vpn-captive": () => toggleWifiSetting(settingToggles["wifi-toggle-vpn-captive"]),
  "wifi-toggle-notify": () => toggleWifiSetting(settingToggles["wifi-toggle-notify"]),
  "wifi-cycle-minimum": cycleWifiMinimum,
  "wifi-set-trust": ({ ssid, trust }) => setWifiTrust(ssid, trust),
  "vulnerability-refresh": refreshVulnerabilityBacklog,
  "vulnerability-select-finding": ({ id }) => selectVulnerabilityFinding(id),
});
