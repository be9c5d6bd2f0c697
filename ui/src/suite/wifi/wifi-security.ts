// Wi-Fi Security: the loaded views in the suite's keys, the network groups, and the page's
// actions, each one change of the agent's Wi-Fi policy.
import type { PageState, SuiteApi } from "../../contracts/suite";
import type { WifiNetwork, WifiSecurityState, WifiTrustState } from "../../contracts/suite/wifi";
import { listOf, recordOf, recordOrNull, textOf, type Json } from "../../frame/json-fields";
import { suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { riskLevelLabel, trustStateLabel, wifiSecurityLevelLabel } from "./labels";

/** The policy itself (the `policy` member of the policy reply), or an empty object. */
export const wifiPolicyOf = (state: PageState): Json => recordOf(recordOf(state.wifiSecurityPolicy).policy);

export const latestWifiAssessment = (state: PageState): Json | null =>
  recordOrNull(recordOf(state.wifiSecurityPosture).latest_assessment);

function wifiStatusLine(state: PageState): string {
  if (state.wifiSecurityPolicy === null || wifiPolicyOf(state).enabled !== true)
    return "Wi-Fi Security policy is paused for this account.";
  const assessment = latestWifiAssessment(state);
  if (assessment)
    return `${riskLevelLabel(assessment.risk_level)} risk on ${textOf(assessment.ssid) || "the latest network"}.`;
  const known = state.wifiSecurityNetworks.length;
  if (known > 0) return `${known} known network(s) are synced for roaming protection.`;
  return "Wi-Fi Security is ready to assess new networks on this account.";
}

export function applyWifiSecurityState(loaded: WifiSecurityState, message?: string): void {
  suiteState.wifiSecurityControlPlane = loaded.controlPlane;
  suiteState.wifiSecurityPolicy = loaded.policy;
  suiteState.wifiSecurityPosture = loaded.posture;
  suiteState.wifiSecurityNetworks = listOf(loaded.networks);
  suiteState.wifiSecurityMessage = message || wifiStatusLine(suiteState);
}

const wifiModule: ProtectionModule<WifiSecurityState> = {
  busyKey: "wifiSecurityLoading",
  messageKey: "wifiSecurityMessage",
  page: "wifi-security",
  unavailable: unavailableMessage("Wi-Fi Security"),
  couldNotSave: "Wi-Fi Security could not save that update. Check your connection and try again.",
  apply: applyWifiSecurityState,
};

export const refreshWifiSecurity = () => refreshModule(wifiModule, () => suiteMember("loadWifiSecurityState")());

const seenTime = (network: WifiNetwork) => {
  const time = Date.parse(network.last_seen_at);
  return Number.isNaN(time) ? -Infinity : time;
};
const recentFirst = (left: WifiNetwork, right: WifiNetwork) => seenTime(right) - seenTime(left) || 0;

export const isFlaggedNetwork = (network: WifiNetwork) =>
  network.last_risk_level === "high" ||
  network.last_risk_level === "critical" ||
  network.last_recommended_action === "avoid_network";

export function flaggedWifiNetworks(state: PageState): WifiNetwork[] {
  return state.wifiSecurityNetworks
    .filter(isFlaggedNetwork)
    .sort((left, right) => right.last_risk_score - left.last_risk_score);
}

/** A trusted network that is also flagged is listed in both groups. */
export function trustedWifiNetworks(state: PageState): WifiNetwork[] {
  return state.wifiSecurityNetworks.filter((network) => network.trust_state === "trusted").sort(recentFirst);
}

export function recentWifiNetworks(state: PageState): WifiNetwork[] {
  return state.wifiSecurityNetworks
    .filter((network) => network.trust_state !== "trusted" && !isFlaggedNetwork(network))
    .sort(recentFirst);
}

const runWifiUpdate = (operation: () => Promise<WifiSecurityState>, outcome: ChangeOutcome) =>
  changeModule(wifiModule, operation, outcome);

/** A setting of the policy as loaded; without a policy every setting counts as off. */
const settingOn = (member: string) => wifiPolicyOf(suiteState)[member] === true;

export function toggleWifiSecurity() {
  const wasEnabled = settingOn("enabled");
  return runWifiUpdate(
    () => suiteMember("setWifiSecurityEnabled")(!wasEnabled),
    wasEnabled
      ? {
          message: "Wi-Fi Security protection paused.",
          title: "Wi-Fi Security paused",
          detail: "Network hardening was paused for this account.",
          tone: "info",
        }
      : {
          message: "Wi-Fi Security protection enabled.",
          title: "Wi-Fi Security enabled",
          detail: "Network hardening is now active for this account.",
        },
  );
}

interface SettingToggle {
  member: string;
  operation: keyof Pick<
    SuiteApi,
    | "toggleWifiSecurityAutoProtect"
    | "toggleWifiSecurityVpnOnUntrusted"
    | "toggleWifiSecurityVpnOnCaptivePortal"
    | "toggleWifiSecurityRiskNotifications"
  >;
  title: string;
  /** Message and detail when the setting was on, then when it was off. */
  texts: [[string, string], [string, string]];
}

export const settingToggles = {
  "wifi-toggle-auto-protect": {
    member: "auto_protect_enabled",
    operation: "toggleWifiSecurityAutoProtect",
    title: "Wi-Fi Security Auto Protect updated",
    texts: [
      ["Auto Protect disabled for Wi-Fi Security.", "Automatic Wi-Fi hardening was disabled for new networks."],
      ["Auto Protect enabled for Wi-Fi Security.", "Automatic Wi-Fi hardening is now enabled for new networks."],
    ],
  },
  "wifi-toggle-vpn-untrusted": {
    member: "vpn_required_on_untrusted",
    operation: "toggleWifiSecurityVpnOnUntrusted",
    title: "Wi-Fi Security VPN requirement updated",
    texts: [
      ["VPN requirement removed for untrusted Wi-Fi.", "Untrusted networks no longer force VPN usage by default."],
      ["VPN requirement enabled for untrusted Wi-Fi.", "Untrusted networks now require VPN protection by default."],
    ],
  },
  "wifi-toggle-vpn-captive": {
    member: "vpn_required_on_captive_portal",
    operation: "toggleWifiSecurityVpnOnCaptivePortal",
    title: "Wi-Fi Security captive-portal policy updated",
    texts: [
      ["Captive-portal VPN requirement disabled.", "Captive portals no longer force VPN protection by default."],
      ["Captive-portal VPN requirement enabled.", "Captive portals now require VPN protection by default."],
    ],
  },
  "wifi-toggle-notify": {
    member: "notify_on_risky_network",
    operation: "toggleWifiSecurityRiskNotifications",
    title: "Wi-Fi Security notifications updated",
    texts: [
      ["Risky-network notifications disabled.", "Risky-network notifications were disabled for this account."],
      ["Risky-network notifications enabled.", "Risky-network notifications are now active for this account."],
    ],
  },
} satisfies Record<string, SettingToggle>;

export function toggleWifiSetting(toggle: SettingToggle) {
  const wasOn = settingOn(toggle.member);
  const [message, detail] = toggle.texts[wasOn ? 0 : 1];
  return runWifiUpdate(() => suiteMember(toggle.operation)(), {
    message,
    title: toggle.title,
    detail,
    tone: wasOn ? "info" : "success",
  });
}

export function cycleWifiMinimum() {
  const level = wifiSecurityLevelLabel(wifiPolicyOf(suiteState).minimum_security === "wpa3" ? "wpa2" : "wpa3");
  return runWifiUpdate(() => suiteMember("cycleWifiSecurityMinimumSecurity")(), {
    message: `Minimum network security set to ${level}.`,
    title: "Wi-Fi Security minimum updated",
    detail: `New policy minimum is ${level}.`,
    tone: "info",
  });
}

const trustStates: readonly string[] = ["trusted", "guest", "untrusted"] satisfies WifiTrustState[];

export function setWifiTrust(ssid: string | undefined, trust: string | undefined) {
  if (!ssid || trust === undefined || !trustStates.includes(trust)) return;
  const label = trustStateLabel(trust);
  return runWifiUpdate(() => suiteMember("setWifiSecurityTrustState")(ssid, trust as WifiTrustState), {
    message: `${ssid} marked as ${label}.`,
    title: "Wi-Fi network trust updated",
    detail: `${ssid} is now treated as ${label.toLowerCase()} by Wi-Fi Security.`,
    tone: trust === "trusted" ? "success" : "info",
  });
}
