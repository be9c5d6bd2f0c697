// The four route options behind the feature buttons: their card, options and guide, and the two
// sidebar check boxes tied to them. Options change page state only; Traffic lock and DNS
// protection travel with the next connect.
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { desktopPreferences as prefs, savePreferences, type DesktopPreferences } from "../frame/preferences";
import { isConnected } from "../frame/state";
import { setOverlayPoints } from "../frame/views";

export type FeatureId = DesktopPreferences["activeFeature"];
export type RampartMode = DesktopPreferences["netrampartMode"];

export interface FeatureCard {
  title: string;
  description: string;
}

export const featureLearnLabel = "How it works";

export const featureCards: Readonly<Record<FeatureId, FeatureCard>> = {
  "secure-core": {
    title: "Hardened Relay",
    description:
      "Send traffic through a protected relay before the exit region when privacy matters more than raw speed.",
  },
  netrampart: {
    title: "Threat Rampart",
    description: "Block malicious destinations before they load and cut down noisy tracking domains on the way.",
  },
  "kill-switch": {
    title: "Traffic Lock",
    description:
      "Pause external traffic if the protected route drops so the device never falls back to an exposed connection.",
  },
  "port-forward": {
    title: "Port Access",
    description:
      "Open a dedicated inbound port for trusted apps that need direct peer connectivity while protected routing stays active.",
  },
};

export const featureGuide: Readonly<Record<FeatureId, readonly string[]>> = {
  "secure-core": [
    "Adds a protected relay hop before the exit region to reduce direct exposure.",
    "Best used on untrusted networks or whenever privacy matters more than raw latency.",
    "Region selection, smart reroute, and traffic lock stay aligned automatically.",
  ],
  netrampart: [
    "Applies DNS filtering before requests leave the device, reducing exposure to malicious hosts.",
    "Malware-only mode keeps blocking focused while full mode also suppresses ads and trackers.",
    "Protection state is reflected across live status and diagnostics exports.",
  ],
  "kill-switch": [
    "Blocks external traffic when the tunnel drops so the device does not fall back to a direct connection.",
    "Pairs best with smart reroute when you want both protection guarantees and automatic recovery.",
    "Route stop and restore events stay visible in activity history and diagnostics.",
  ],
  "port-forward": [
    "Reserves an inbound port for apps that need peer connectivity while the protected route stays active.",
    "Use it only for apps you trust, since inbound reachability expands the device exposure surface.",
    "Port policy stays local to the current route profile and can be reviewed from diagnostics.",
  ],
};

export interface FeatureOption {
  label: string;
  value: string;
}

export interface FeatureOptions {
  main: FeatureOption;
  alt: FeatureOption;
  /** The third button's label; only the Threat Rampart card has one. */
  third: string | null;
}

function onOff(on: boolean, onLabel: string, offLabel: string): FeatureOptions {
  const enabled = { label: onLabel, value: "on" };
  const disabled = { label: offLabel, value: "off" };
  return on ? { main: enabled, alt: disabled, third: null } : { main: disabled, alt: enabled, third: null };
}

/** The current choice first, the other one second. */
export function featureOptions(feature: FeatureId): FeatureOptions {
  switch (feature) {
    case "secure-core":
      return onOff(prefs.secureCore, "Relay on", "Relay off");
    case "kill-switch":
      return onOff(prefs.enableKillswitch, "Traffic lock on", "Traffic lock off");
    case "port-forward":
      return onOff(prefs.portForward, "Port access on", "Port access off");
    case "netrampart": {
      const off = { label: "Rampart off", value: "off" };
      const malware = { label: "Block malware", value: "malware" };
      if (prefs.netrampartMode === "full") {
        return {
          main: { label: "Block malware, ads, trackers", value: "full" },
          alt: malware,
          third: "Use standard mode",
        };
      }
      if (prefs.netrampartMode === "malware") return { main: malware, alt: off, third: "Max filter" };
      return { main: off, alt: malware, third: "Max filter" };
    }
  }
}

export function highlightActiveFeature(): void {
  for (const button of document.querySelectorAll<HTMLElement>(".feature-btn")) {
    button.classList.toggle("active", button.dataset.feature === prefs.activeFeature);
  }
}

export function renderFeatureCard(): void {
  const panel = requireElement("panel-countries");
  const card = requireElement("feature-card");
  if (!prefs.featurePanelOpen) {
    panel.classList.remove("feature-open");
    card.hidden = true;
    return;
  }
  const feature = prefs.activeFeature;
  const { title, description } = featureCards[feature];
  requireElement("feature-title").textContent = title;
  requireElement("feature-desc").textContent = description;
  requireElement("feature-learn").textContent = featureLearnLabel;
  const options = featureOptions(feature);
  for (const [id, option] of [
    ["feature-toggle-main", options.main],
    ["feature-toggle-alt", options.alt],
  ] as const) {
    const button = requireElement(id);
    button.textContent = option.label;
    button.dataset.value = option.value;
  }
  const third = requireElement("feature-upgrade");
  third.hidden = options.third === null;
  third.textContent = options.third ?? "";
  panel.classList.add("feature-open");
  card.hidden = false;
}

const stateWord = (on: boolean) => (on ? "enabled" : "disabled");

function setDnsBox(checked: boolean): void {
  requireElement<HTMLInputElement>("dns").checked = checked;
}

function setRampartMode(mode: RampartMode): void {
  prefs.netrampartMode = mode;
  prefs.enableDns = mode !== "off";
  setDnsBox(prefs.enableDns);
}

const rampartDetails: Readonly<Record<RampartMode, [string, "warn" | "success"]>> = {
  off: ["Filtering disabled.", "warn"],
  malware: ["Malware blocking active.", "success"],
  full: ["Malware, ads, and trackers blocked.", "success"],
};

export function applyFeatureOption(feature: string, value: string): void {
  const on = value === "on";
  switch (feature) {
    case "secure-core":
      prefs.secureCore = on;
      savePreferences();
      renderFeatureCard();
      hooks.renderRegionList?.();
      hooks.renderRoutePath?.();
      hooks.renderRouteIntel?.();
      hooks.logRouteEvent?.(
        `Hardened relay ${stateWord(on)}`,
        on ? "Traffic will route through an extra protected hop." : "Traffic now uses a direct route profile.",
        on ? "success" : "warn",
      );
      return;
    case "kill-switch":
      prefs.enableKillswitch = on;
      requireElement<HTMLInputElement>("killswitch").checked = on;
      savePreferences();
      renderFeatureCard();
      hooks.renderRouteIntel?.();
      hooks.logRouteEvent?.(
        `Traffic lock ${stateWord(on)}`,
        on ? "Traffic lock is armed on tunnel failure." : "Traffic lock is disabled.",
        on ? "success" : "warn",
      );
      return;
    case "port-forward":
      prefs.portForward = on;
      savePreferences();
      renderFeatureCard();
      hooks.renderRoutePath?.();
      hooks.renderRouteIntel?.();
      hooks.logRouteEvent?.(
        `Port access ${stateWord(on)}`,
        on ? "Inbound connectivity is available for selected apps." : "Inbound connectivity is closed.",
        on ? "warn" : "info",
      );
      return;
    case "netrampart": {
      if (value !== "off" && value !== "malware" && value !== "full") return;
      setRampartMode(value);
      savePreferences();
      renderFeatureCard();
      hooks.renderRouteIntel?.();
      const [detail, tone] = rampartDetails[value];
      hooks.logRouteEvent?.("Threat Rampart updated", detail, tone);
      return;
    }
  }
}

/** The Threat Rampart card's third button: full filtering, or back to malware-only from full. */
export function toggleRampartDepth(): void {
  const toFull = prefs.netrampartMode !== "full";
  prefs.netrampartMode = toFull ? "full" : "malware";
  prefs.enableDns = true;
  setDnsBox(true);
  savePreferences();
  renderFeatureCard();
  hooks.logRouteEvent?.(
    "Threat Rampart updated",
    toFull ? "Policy set to full blocking mode." : "Policy set to malware-only blocking.",
    toFull ? "success" : "info",
  );
}

export function selectFeature(feature: FeatureId): void {
  if (feature === prefs.activeFeature) prefs.featurePanelOpen = !prefs.featurePanelOpen;
  else {
    prefs.activeFeature = feature;
    prefs.featurePanelOpen = true;
  }
  savePreferences();
  highlightActiveFeature();
  renderFeatureCard();
}

export function showFeatureGuide(): void {
  const feature = prefs.activeFeature;
  const { title, description } = featureCards[feature];
  hooks.showOverlay?.(isConnected() ? "connected" : "disconnected", `${title} guide`, description, "Close", title);
  setOverlayPoints([...featureGuide[feature]]);
}

const featureIds = Object.keys(featureCards) as FeatureId[];

provide({ highlightActiveFeature, renderFeatureCard, applyFeatureOption });

onWire(() => {
  for (const button of document.querySelectorAll<HTMLElement>(".feature-btn")) {
    button.addEventListener("click", () => {
      const feature = button.dataset.feature as FeatureId;
      if (featureIds.includes(feature)) selectFeature(feature);
    });
  }
  for (const id of ["feature-toggle-main", "feature-toggle-alt"]) {
    const button = requireElement(id);
    button.addEventListener("click", () => {
      const value = button.dataset.value ?? "";
      if (value) applyFeatureOption(prefs.activeFeature, value);
    });
  }
  requireElement("feature-upgrade").addEventListener("click", toggleRampartDepth);
  requireElement("feature-learn").addEventListener("click", showFeatureGuide);
  const killswitch = requireElement<HTMLInputElement>("killswitch");
  killswitch.addEventListener("change", () => {
    prefs.enableKillswitch = killswitch.checked;
    savePreferences();
    renderFeatureCard();
    hooks.renderRouteIntel?.();
  });
  const dns = requireElement<HTMLInputElement>("dns");
  dns.addEventListener("change", () => {
    prefs.enableDns = dns.checked;
    prefs.netrampartMode = dns.checked ? "malware" : "off";
    savePreferences();
    renderFeatureCard();
    hooks.renderRouteIntel?.();
  });
});
