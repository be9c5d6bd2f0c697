// Start-up of the interface by build mode, the first render from the preferences, the frame's
// own listeners and the periodic refreshes.
import { appShell, requireElement } from "./elements";
import { dispatchDashboardKey, hooks, runWirers } from "./hooks";
import { wakeHud } from "./hud";
import { isEditableTarget } from "./input-guards";
import { layerHoldsPageKeys } from "./modal-layers";
import {
  desktopPreferences,
  isAuthGateOpen,
  isInstallerBuild,
  isProtectedAuthMethod,
  isUninstallerBuild,
  loadPreferences,
} from "./preferences";
import { findRegion, routeModeLabel } from "./regions";
import { followSetupProfile } from "./setup-profile";
import {
  applyAutostartSetting,
  loadAppConfig,
  refreshAutostartStatus,
  refreshGatewayHealth,
  refreshPlatformStatus,
} from "./refreshes";
import { frameState, routeState } from "./state";
import { buildSuiteApi } from "./suite-api";
import { listenTrayActions } from "./tray-actions";
import {
  dropPrebootClass,
  followPageVisibility,
  lockedStatus,
  setAuthError,
  setAuthGateVisible,
  setAuthStage,
  setAuthStatus,
  setRightView,
} from "./views";

export type SuiteModule = typeof import("../suite/index");

export function applyPreferencesToView(): void {
  const prefs = desktopPreferences;
  requireElement<HTMLSelectElement>("expertise-level").value = prefs.expertiseLevel;
  requireElement<HTMLInputElement>("expertise-reset-recommended").checked = false;
  requireElement<HTMLInputElement>("killswitch").checked = prefs.enableKillswitch;
  requireElement<HTMLInputElement>("dns").checked = prefs.enableDns;
  requireElement<HTMLInputElement>("auto-reroute").checked = prefs.autoReroute;
  requireElement<HTMLSelectElement>("reroute-threshold").value = prefs.rerouteThreshold;
  requireElement<HTMLInputElement>("country-search").value = "";

  hooks.resetMapView?.(false);
  frameState.compactMapVisible = false;
  hooks.applyLayoutMode?.(false);
  hooks.applyHudCardOffsets?.();
  hooks.setSecondaryView?.(prefs.showSecondaryView, false);
  hooks.setActiveTab?.(prefs.activeTab);
  hooks.applyRouteModeTheme?.();

  const stored = findRegion(prefs.lastCountry);
  if (stored) routeState.selectedRegion = stored;

  hooks.renderRouteIntel?.();
  hooks.setSessionLogLine?.(
    `Ready to protect in ${routeState.selectedRegion.name} • ${routeModeLabel(prefs.routeMode)} profile`,
  );
  hooks.updateLinkMetrics?.(false);
  setRightView(prefs.rightView, false);

  hooks.setStoredSessionAvailable?.(isProtectedAuthMethod(prefs.authMethod));
  hooks.resetSetupWizard?.();
  hooks.setModuleSelection?.(prefs.businessModules);

  const locked = !prefs.authGatePassed || prefs.authMethod === "locked";
  setAuthStage("welcome");
  setAuthGateVisible(locked);
  setAuthStatus(locked ? lockedStatus : "Session active.");
  setAuthError(null);
  requireElement<HTMLInputElement>("auth-email").value = prefs.email || "";
  const password = requireElement<HTMLInputElement>("auth-password");
  password.value = "";
  password.type = "password";
  requireElement("auth-password-toggle").textContent = "Show Password";

  hooks.renderExpertisePanel?.();
  hooks.renderOpsDeck?.();
}

export async function restoreAuthGate(): Promise<void> {
  if (isAuthGateOpen()) {
    hooks.setStoredSessionAvailable?.(true);
    setAuthGateVisible(false);
    return;
  }
  const valid = hooks.validateExistingSession
    ? await hooks.validateExistingSession({ silent: true, showNotice: false })
    : false;
  if (valid) return;
  hooks.setStoredSessionAvailable?.(false);
  setAuthStage("welcome");
  setAuthStatus(lockedStatus);
  setAuthError(null);
  setAuthGateVisible(true);
}

function handleKeyDown(event: KeyboardEvent): void {
  // The gate or a modal over the page has the keys; the page behind it does not act on them.
  if (frameState.suiteController?.isOpen() || layerHoldsPageKeys()) return;
  if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "k") {
    event.preventDefault();
    const search = requireElement<HTMLInputElement>("country-search");
    search.focus();
    search.select();
    return;
  }
  if (event.altKey || event.metaKey || event.ctrlKey || isEditableTarget(event.target)) return;
  dispatchDashboardKey(event);
}

export function wireDashboardEvents(): void {
  hooks.wireSetupWizard?.();
  // Whatever the sign-in feature does with it, the form never navigates the page away.
  requireElement("auth-form").addEventListener("submit", (event) => event.preventDefault());
  requireElement("autostart").addEventListener("change", () => void applyAutostartSetting());
  runWirers();
  const stage = requireElement("map-stage");
  stage.addEventListener("pointermove", wakeHud);
  stage.addEventListener("pointerdown", wakeHud);
  stage.addEventListener("wheel", wakeHud, { passive: true });
  window.addEventListener("resize", () => {
    hooks.applyMapTransform?.();
    hooks.resizeMeshCanvas?.();
    hooks.applyLayoutMode?.(false);
  });
  document.addEventListener("keydown", handleKeyDown);
}

export function openSuiteFromHash(suite: SuiteModule): void {
  const hash = window.location.hash;
  if (!hash.startsWith("#/suite/")) return;
  const page = suite.resolveSuitePageFromHash(hash) ?? "home";
  const controller = frameState.suiteController;
  const stage = document.getElementById("suite-stage");
  const layout = document.getElementById("legacy-layout");
  if (!stage || !layout || !controller) return;
  stage.hidden = false;
  layout.hidden = true;
  requireElement("top-status").hidden = true;
  controller.open(page);
}

/** The signal that start-up has finished, for tests that drive the page from outside. */
function markBooted(): void {
  document.documentElement.dataset.booted = "true";
}

/** The installer build before its screens exist: the bare installer card, nothing else. */
function showInstallerShell(): void {
  dropPrebootClass();
  document.body.classList.add("installer-body");
  appShell().classList.add("installer-variant");
  requireElement("auth-gate").hidden = true;
  requireElement("top-status").hidden = true;
  requireElement("legacy-layout").hidden = true;
  requireElement("installer-app-shell").hidden = false;
}

const refreshIntervalMs = 15000;

export async function bootApp(): Promise<void> {
  followPageVisibility();
  if (isUninstallerBuild) {
    if (hooks.bootUninstaller) await hooks.bootUninstaller();
    else showInstallerShell();
    markBooted();
    return;
  }
  if (isInstallerBuild) {
    if (hooks.bootInstaller) await hooks.bootInstaller();
    else showInstallerShell();
    markBooted();
    return;
  }

  // Dynamic, so that the suite is a chunk of its own that only the desktop start loads.
  const suite = await import("../suite/index");

  loadPreferences();
  await followSetupProfile();
  applyPreferencesToView();
  hooks.initHudCardStacking?.();
  hooks.applyHudCardOffsets?.();
  hooks.renderRouteLedger?.();
  hooks.buildMesh?.();
  void hooks.loadWorldMap?.();
  hooks.clearStaticPins?.();
  hooks.renderMapPins?.();
  hooks.renderRegionList?.();
  hooks.renderRouteProfiles?.();
  hooks.highlightActiveFeature?.();
  hooks.renderFeatureCard?.();
  hooks.applyRouteModeTheme?.();
  hooks.renderConnectionCard?.();
  wireDashboardEvents();

  await restoreAuthGate();
  dropPrebootClass();

  frameState.suiteController = suite.initUmbravelleSuite(buildSuiteApi());
  openSuiteFromHash(suite);
  setTimeout(() => openSuiteFromHash(suite), 0);
  const lastAddressCheck = new Promise<void>((resolve) =>
    setTimeout(() => {
      openSuiteFromHash(suite);
      resolve();
    }, 120),
  );

  wakeHud();
  hooks.resizeMeshCanvas?.();
  hooks.startMeshAnimation?.();
  hooks.startLinkMetricsTimer?.();
  hooks.startStatusCountdown?.();
  hooks.logRouteEvent?.("Desktop ready", "Desktop protections and route controls are ready.", "info");

  const configLoaded = loadAppConfig();
  void refreshAutostartStatus();
  void listenTrayActions();
  void hooks.refreshAgentStatus?.();
  void refreshGatewayHealth();
  void refreshPlatformStatus();
  void hooks.runBackendSync?.();

  setInterval(() => {
    void refreshGatewayHealth();
    void refreshPlatformStatus();
    void hooks.runBackendSync?.();
  }, refreshIntervalMs);

  // Boot counts as finished once the configuration has answered (or fallen back) and the last
  // delayed address check has run, so tests see the endpoints and version the page will show
  // and nothing of start-up reopens a page after them.
  void Promise.all([configLoaded, lastAddressCheck]).then(markBooted);
}
