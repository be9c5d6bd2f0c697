// The Wi-Fi Security page.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { WifiNetwork } from "../../contracts/suite/wifi";
import { numberOf, recordOf, textOf, textsOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml } from "../helpers";
import {
  badge,
  emptyCard,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
} from "../page-parts";
import { riskLevelLabel, trustStateLabel, wifiActionLabel, wifiSecurityLevelLabel } from "./labels";
import {
  flaggedWifiNetworks,
  latestWifiAssessment,
  recentWifiNetworks,
  trustedWifiNetworks,
  wifiPolicyOf,
} from "./wifi-security";

const isHighRisk = (level: unknown) => level === "high" || level === "critical";

/** The minimum the page names: the policy's, else the posture's, else the agent's default. */
function shownMinimum(state: PageState, policy: Json): string {
  const candidates = [
    policy.minimum_security,
    recordOf(recordOf(state.wifiSecurityPosture).summary).minimum_security,
    recordOf(recordOf(state.wifiSecurityControlPlane).defaults).minimum_security,
  ];
  return wifiSecurityLevelLabel(candidates.find((value) => typeof value === "string" && value !== "") ?? "wpa2");
}

function statusCards(state: PageState, policy: Json, assessment: Json | null): string {
  const summary = recordOf(recordOf(state.wifiSecurityPosture).summary);
  const counted = (member: string, fallback: number) =>
    typeof summary[member] === "number" ? numberOf(summary[member]) : fallback;
  const known = counted("known_networks", state.wifiSecurityNetworks.length);
  const trusted = counted("trusted_networks", trustedWifiNetworks(state).length);
  const risky = counted("risky_networks", flaggedWifiNetworks(state).length);
  const limit = recordOf(recordOf(state.wifiSecurityControlPlane).limits).max_trusted_networks;
  return `<div class="suite-three-col">
    ${postureCard(
      "Current network",
      textOf(assessment?.ssid) || "Awaiting the latest Wi-Fi assessment.",
      assessment
        ? mutedRow(
            `${riskLevelLabel(assessment.risk_level)} risk · ${wifiActionLabel(assessment.recommended_action)}`,
            isHighRisk(assessment.risk_level) ? "warn" : "ok",
          )
        : mutedRow("Refresh to load current roaming posture.", "ok"),
    )}
    ${postureCard(
      "Known networks",
      `${known} known · ${trusted} trusted · ${risky} risky`,
      mutedRow(`Trusted limit ${typeof limit === "number" ? limit : "--"} networks`),
    )}
    ${postureCard(
      "VPN enforcement",
      policy.vpn_required_on_untrusted === true
        ? "Untrusted Wi-Fi requires VPN."
        : "Untrusted Wi-Fi can connect without VPN.",
      assessment?.requires_vpn === true
        ? mutedRow("Latest network should stay under VPN.", "warn")
        : mutedRow("Latest network does not currently require VPN.", "ok"),
    )}
  </div>`;
}

function policyControls(policy: Json, locked: boolean): string {
  const setting = (title: string, text: string, action: string, member: string) =>
    listRow(
      title,
      [text],
      actionButtonHtml(action, policy[member] === true ? "Disable" : "Enable", "suite-mini-btn", {}, locked),
    );
  const minimum = policy.minimum_security;
  return listCard(
    "Policy controls",
    "Account-level defaults",
    setting(
      "Auto Protect",
      "Score new networks automatically and enforce the current roaming policy.",
      "wifi-toggle-auto-protect",
      "auto_protect_enabled",
    ) +
      setting(
        "VPN on untrusted Wi-Fi",
        "Require the VPN whenever the trust state is not explicitly trusted.",
        "wifi-toggle-vpn-untrusted",
        "vpn_required_on_untrusted",
      ) +
      setting(
        "VPN on captive portals",
        "Keep captive-portal flows pinned to VPN protection after sign-in.",
        "wifi-toggle-vpn-captive",
        "vpn_required_on_captive_portal",
      ) +
      setting(
        "Risk notifications",
        "Send alerts when a network falls below the current Wi-Fi hardening bar.",
        "wifi-toggle-notify",
        "notify_on_risky_network",
      ) +
      listRow(
        "Minimum security level",
        [`Current minimum is ${wifiSecurityLevelLabel(minimum)}.`],
        actionButtonHtml(
          "wifi-cycle-minimum",
          `Switch to ${minimum === "wpa3" ? "WPA2" : "WPA3"}`,
          "suite-mini-btn",
          {},
          locked,
        ),
      ),
  );
}

function assessmentCard(assessment: Json | null): string {
  if (!assessment) {
    return listCard(
      "Current assessment",
      "Latest rampart verdict",
      emptyCard(
        "WIFI",
        "No current assessment",
        "Refresh Wi-Fi Security after the next roaming change to load live posture.",
      ),
    );
  }
  const reasons = textsOf(assessment.reasons);
  const row = listRow(
    textOf(assessment.ssid) || "Unknown network",
    [
      `${trustStateLabel(assessment.trust_state)} · ${textOf(assessment.security_type).toUpperCase()} · score ${numberOf(assessment.risk_score)}`,
      `${wifiActionLabel(assessment.recommended_action)} · observed ${dateLabel(assessment.observed_at)}`,
    ],
    badge(riskLevelLabel(assessment.risk_level), !isHighRisk(assessment.risk_level)),
  );
  const reasonLine = reasons.length > 0 ? `<p class="suite-muted">${escapeHtml(reasons.join(" • "))}</p>` : "";
  return listCard("Current assessment", "Latest rampart verdict", row + reasonLine);
}

const trustButtons: [string, string][] = [
  ["Trusted", "trusted"],
  ["Guest", "guest"],
  ["Blocklist", "untrusted"],
];

function networkRow(network: WifiNetwork): string {
  const name = network.ssid.trim();
  const shown = name || "Unknown network";
  // Trust buttons stay usable during a refresh: each one changes only its own entry.
  const buttons = trustButtons
    .map(([label, trust]) =>
      actionButtonHtml(
        "wifi-set-trust",
        label,
        "suite-mini-btn",
        { ssid: shown, trust },
        name === "" || network.trust_state === trust,
      ),
    )
    .join("");
  return listRow(
    shown,
    [
      `${trustStateLabel(network.trust_state)} · ${network.security_type.toUpperCase()} · seen ${network.times_seen}x`,
      `${riskLevelLabel(network.last_risk_level)} risk · ${wifiActionLabel(network.last_recommended_action)} · last seen ${dateLabel(network.last_seen_at)}`,
    ],
    buttons,
  );
}

function networkGroup(title: string, note: string, empty: string, networks: WifiNetwork[]): string {
  const body =
    networks.length === 0
      ? emptyCard("CLR", "Nothing to review", empty)
      : networks.slice(0, 6).map(networkRow).join("");
  return listCard(title, note, body);
}

export function wifiSecurityPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "wifiSecurityLoading");
  const loading = state.wifiSecurityLoading;
  const policy = wifiPolicyOf(state);
  const locked = loading || state.wifiSecurityPolicy === null;
  const enabled = policy.enabled === true;
  const assessment = latestWifiAssessment(state);
  const buttons =
    actionButtonHtml(
      "wifi-toggle-enabled",
      enabled ? "Pause protection" : "Enable protection",
      "suite-cta",
      {},
      locked,
    ) + actionButtonHtml("wifi-refresh", "Refresh", "suite-mini-btn", {}, loading);
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Wi-Fi Security",
      "Review roaming posture, tighten network policy, and promote trusted SSIDs directly from this Mac.",
      buttons,
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${enabled ? pill("Wi-Fi policy active", "on") : pill("Wi-Fi policy paused", "off")}
      ${pill(`Minimum ${shownMinimum(state, policy)}`, "on")}
      <span class="suite-search-pill">${escapeHtml(loading ? "Syncing Wi-Fi telemetry..." : state.wifiSecurityMessage)}</span>
    </div>
    ${statusCards(state, policy, assessment)}
    <div class="suite-two-col">
      ${policyControls(policy, locked)}
      ${assessmentCard(assessment)}
    </div>
    <div class="suite-three-col">
      ${networkGroup("Flagged networks", "Review or avoid", "No flagged networks currently require intervention.", flaggedWifiNetworks(state))}
      ${networkGroup("Trusted networks", "Approved for safer roaming defaults", "No trusted networks are currently pinned in policy.", trustedWifiNetworks(state))}
      ${networkGroup("Recent networks", "Observed and monitored", "No additional known networks are available yet.", recentWifiNetworks(state))}
    </div>
  </section>`;
}
