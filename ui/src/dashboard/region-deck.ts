// The sidebar's region side: the searchable region list, the route profiles, the two tabs, the
// selected region and the quick actions of the map HUD.
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { drawWhenSeen } from "../frame/page-sight";
import { refreshSuiteWhenSeen } from "../frame/suite-refresh";
import { desktopPreferences as prefs, savePreferences, type DesktopPreferences } from "../frame/preferences";
import {
  findRegion,
  lowestLoadRegion,
  randomOtherRegion,
  regionFlag,
  regionGroupLabel,
  regionsByName,
  routeModeLabel,
  type Region,
} from "../frame/regions";
import { isConnected, routeState } from "../frame/state";

/** Regions whose name contains the trimmed, case-folded query, in name order. */
export function matchRegions(query: string): Region[] {
  const needle = String(query ?? "")
    .trim()
    .toLowerCase();
  return regionsByName.filter((region) => region.name.toLowerCase().includes(needle));
}

export function selectRegion(code: string): void {
  const region = findRegion(code);
  if (!region) return;
  const previous = routeState.selectedRegion.code;
  routeState.selectedRegion = region;
  prefs.lastCountry = region.code;
  prefs.region = region.region;
  savePreferences();
  renderRegionList();
  hooks.renderMapPins?.();
  hooks.renderRoutePath?.();
  hooks.renderTopStatus?.(isConnected());
  hooks.renderRouteIntel?.();
  refreshSuiteWhenSeen();
  if (!isConnected())
    hooks.setSessionLogLine?.(`Region selected: ${region.name} • ${routeModeLabel(prefs.routeMode)} profile`);
  if (region.code !== previous)
    hooks.logRouteEvent?.("Region targeted", `${region.name} is ready for the next secure route.`, "info");
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/**
 * One region: a list item whose two buttons are its controls (a row that were a control itself
 * would hold one control inside another). The selected region's main button says it is current.
 */
function regionRow(region: Region, connected: boolean): HTMLElement {
  const selected = region.code === routeState.selectedRegion.code;
  const live = selected && connected;
  const row = element("div", "country-row");
  row.classList.toggle("active", selected);
  row.classList.toggle("connected", live);
  row.setAttribute("role", "listitem");
  row.dataset.code = region.code;

  const main = element("button", "country-main");
  main.type = "button";
  if (selected) main.setAttribute("aria-current", "true");
  const flag = element("span", "flag", regionFlag(region.code));
  flag.title = region.code.toUpperCase();
  const stack = element("span", "country-stack");
  stack.append(
    element("span", "country-name", region.name),
    element("span", "country-meta", `${regionGroupLabel(region.region)} • ${region.protocol}`),
    element("span", "country-icons", `${region.secureCore ? "relay option" : "direct exit"} • ${region.load}% load`),
  );
  main.append(flag, stack);
  main.addEventListener("click", () => selectRegion(region.code));

  const action = element("button", "row-action", live ? "active" : "connect");
  action.type = "button";
  action.classList.toggle("live", live);
  action.title = live ? `${region.name} is active` : `Connect to ${region.name}`;
  action.addEventListener("click", () => {
    selectRegion(region.code);
    void hooks.connectRoute?.();
  });

  row.append(main, action);
  return row;
}

/** The focused button of the list, as its row's region and its place in the row, or null. */
function focusedRowButton(list: HTMLElement): string | null {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !list.contains(focused)) return null;
  const code = focused.closest<HTMLElement>(".country-row")?.dataset.code;
  if (!code) return null;
  return `.country-row[data-code="${code}"] ${focused.classList.contains("row-action") ? ".row-action" : ".country-main"}`;
}

/** What each list's rows were built from: the matching regions, the selected one and the route. */
const builtFrom = new WeakMap<Element, string>();

/**
 * Redrawn on every status refresh, but rebuilt only when its rows would differ (a row shows only
 * its catalogue region, whether it is selected and whether the route is live), since dropped rows
 * pile up in the web process. After a rebuild a keyboard user's focus moves to the same button of
 * the new row.
 */
export function renderRegionList(): void {
  drawWhenSeen(drawRegionList);
}

function drawRegionList(): void {
  const list = requireElement("country-list");
  const rows = matchRegions(requireElement<HTMLInputElement>("country-search").value);
  const connected = isConnected();
  const source = [connected, routeState.selectedRegion.code, ...rows.map((region) => region.code)].join(" ");
  if (builtFrom.get(list) === source) return;
  builtFrom.set(list, source);
  const focused = focusedRowButton(list);
  if (rows.length === 0) {
    const empty = element("div", "empty-state", "No regions match your search.");
    empty.setAttribute("role", "listitem");
    list.replaceChildren(empty);
    return;
  }
  list.replaceChildren(...rows.map((region) => regionRow(region, connected)));
  if (focused) list.querySelector<HTMLElement>(focused)?.focus({ preventScroll: true });
}

const routeProfiles: readonly { key: DesktopPreferences["activeProfile"]; title: string; meta: string }[] = [
  { key: "fastest", title: "Best Available", meta: "Choose the lowest-load region automatically" },
  { key: "random", title: "Fresh Region", meta: "Start each connection from a different region" },
];

export function renderRouteProfiles(): void {
  requireElement("profile-list").replaceChildren(
    ...routeProfiles.map((profile) => {
      const item = element("button", "profile-item");
      item.type = "button";
      item.classList.toggle("active", prefs.activeProfile === profile.key);
      item.append(element("span", "profile-title", profile.title), element("span", "profile-meta", profile.meta));
      item.addEventListener("click", () => {
        prefs.activeProfile = profile.key;
        const target =
          profile.key === "fastest" ? lowestLoadRegion() : randomOtherRegion(routeState.selectedRegion.code);
        selectRegion(target.code);
        savePreferences();
        renderRouteProfiles();
      });
      return item;
    }),
  );
}

export function setActiveTab(tab: DesktopPreferences["activeTab"]): void {
  prefs.activeTab = tab;
  if (tab !== "countries") prefs.featurePanelOpen = false;
  savePreferences();
  for (const [id, key] of [
    ["tab-countries", "countries"],
    ["tab-profiles", "profiles"],
  ] as const) {
    const button = requireElement(id);
    button.classList.toggle("active", tab === key);
    button.setAttribute("aria-selected", String(tab === key));
  }
  requireElement("panel-countries").hidden = tab !== "countries";
  requireElement("panel-profiles").hidden = tab === "countries";
  hooks.renderFeatureCard?.();
}

export function selectBestSpeedRegion(): void {
  const region = lowestLoadRegion();
  if (region.code !== routeState.selectedRegion.code) selectRegion(region.code);
  hooks.setSessionLogLine?.(`Best-speed shortcut selected ${region.name}`);
}

export function selectFreshRegion(): void {
  const region = randomOtherRegion(routeState.selectedRegion.code);
  selectRegion(region.code);
  hooks.setSessionLogLine?.(`Fresh-region shortcut selected ${region.name}`);
}

export function applyPrivacyFirstShortcut(): void {
  if (!prefs.secureCore) hooks.applyFeatureOption?.("secure-core", "on");
  if (prefs.routeMode !== "stealth") hooks.setRouteMode?.("stealth");
  hooks.setSessionLogLine?.("Privacy-first shortcut enabled the protected relay");
}

provide({
  selectRegion,
  renderRegionList,
  renderRouteProfiles,
  setActiveTab,
  selectBestSpeedRegion,
  selectFreshRegion,
  applyPrivacyFirstShortcut,
});

onWire(() => {
  requireElement("tab-countries").addEventListener("click", () => setActiveTab("countries"));
  requireElement("tab-profiles").addEventListener("click", () => setActiveTab("profiles"));
  requireElement("macro-fastest").addEventListener("click", selectBestSpeedRegion);
  requireElement("macro-random").addEventListener("click", selectFreshRegion);
  requireElement("macro-relay").addEventListener("click", applyPrivacyFirstShortcut);
  requireElement("country-search").addEventListener("input", renderRegionList);
});
