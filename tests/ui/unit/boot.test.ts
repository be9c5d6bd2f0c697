import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { loadDashboard } from "./dashboard-harness";
import { freshModules, installBridge, mountSkeleton, settle } from "./support/page";

const $ = (id: string) => document.getElementById(id)!;
const storageKey = "warderlyn.desktop.preferences.v2";

beforeEach(() => {
  freshModules();
  mountSkeleton();
  window.location.hash = "";
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start-up without any feature", () => {
  test("boots in browser mode, fills the configuration and locks the gate", async () => {
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    await settle();
    // The boot signal waits for start-up's last delayed address check.
    await vi.waitFor(() => expect(document.documentElement.dataset.booted).toBe("true"));
    expect($("auth-gate").hidden).toBe(false);
    expect($("auth-status").textContent).toBe("Authenticate to unlock Warderlyn.");
    expect($("agent-endpoint").textContent).toBe("http://127.0.0.1:4004");
    expect($("gateway-status").textContent).toBe("Healthy");
    expect($("platform-services").children).toHaveLength(3);
    expect(window.localStorage.getItem(storageKey)).toBeNull();
  });

  test("stored preferences reach the controls and the right view", async () => {
    window.localStorage.setItem(
      storageKey,
      JSON.stringify({
        shellLayoutVersion: 2,
        authGatePassed: true,
        authMethod: "credentials",
        email: "ops@warderlyn.test",
        enableKillswitch: false,
        enableDns: false,
        autoReroute: false,
        rerouteThreshold: "strict",
        expertiseLevel: "expert",
        rightView: "ops",
      }),
    );
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    const checked = (id: string) => ($(id) as HTMLInputElement).checked;
    const value = (id: string) => ($(id) as HTMLInputElement).value;
    expect([checked("killswitch"), checked("dns"), checked("auto-reroute")]).toEqual([false, false, false]);
    expect([value("reroute-threshold"), value("expertise-level"), value("auth-email")]).toEqual([
      "strict",
      "expert",
      "ops@warderlyn.test",
    ]);
    expect([$("auth-gate").hidden, $("auth-status").textContent]).toEqual([true, "Session active."]);
    expect([$("map-stage").hidden, $("ops-stage").hidden]).toEqual([true, false]);
    expect(($("auth-password") as HTMLInputElement).type).toBe("password");
  });
});

describe("start-up when the browser storage refuses writes", () => {
  test("the refused writes are ignored: the suite, the tray listener and the refreshes all start", async () => {
    const page = await loadDashboard({}, { preferences: { authGatePassed: true, authMethod: "credentials" } });
    const refused = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    await vi.waitFor(() => expect(document.documentElement.dataset.booted).toBe("true"));
    // The first render did try to write, so the start went past a refused write.
    expect(refused).toHaveBeenCalled();
    expect(page.state.frameState.suiteController).not.toBeNull();
    await vi.waitFor(() => expect(Object.keys(page.bridge.listeners)).toContain("tray-action"));
    await vi.waitFor(() => expect(page.bridge.names()).toContain("agent_status"));
    expect($("auth-gate").hidden).toBe(true);
  });
});

describe("the installer's setup profile at start", () => {
  const stored = {
    shellLayoutVersion: 2,
    authGatePassed: true,
    authMethod: "credentials",
    email: "ops@warderlyn.test",
    region: "ch",
    businessModules: ["vpn_core"],
    // Both unlike their defaults, so a member dropped as invalid shows.
    autoReroute: false,
    secureCore: true,
  };

  async function bootWith(profile: unknown) {
    window.localStorage.setItem(storageKey, JSON.stringify(stored));
    const bridge = installBridge({ watch_setup_profile: null, take_setup_profile: profile });
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    return { bridge, prefs: desktopPreferences, saved: JSON.parse(window.localStorage.getItem(storageKey)!) };
  }

  test("its members replace the stored ones, are stored, and reach the controls", async () => {
    const { bridge, prefs, saved } = await bootWith({
      businessModules: ["privacy_guard", "identity_monitor"],
      autoReroute: true,
      secureCore: false,
      // Not a member the wizard sets: left as stored.
      authMethod: "locked",
    });
    // Watched first, so none saved before the watch begins waits for the next start.
    // (A refresh the previous start-up left running may still reach this bridge on a busy machine.)
    expect(bridge.names().filter((name) => name.endsWith("_setup_profile"))).toEqual([
      "watch_setup_profile",
      "take_setup_profile",
    ]);
    for (const seen of [prefs, saved]) {
      expect(seen).toMatchObject({
        businessModules: ["privacy_guard", "identity_monitor", "vpn_core"],
        autoReroute: true,
        secureCore: false,
        authMethod: "credentials",
        region: "ch",
      });
    }
    expect(($("auto-reroute") as HTMLInputElement).checked).toBe(true);
  });

  test.each([
    ["no profile", null],
    ["a list", ["privacy_guard"]],
    ["members of the wrong kind", { autoReroute: "no", secureCore: 1 }],
  ])("%s changes nothing", async (_name, profile) => {
    const { prefs } = await bootWith(profile);
    expect(prefs).toMatchObject({ businessModules: ["vpn_core"], autoReroute: false, secureCore: true });
  });

  test("one saved while the program runs is taken at once, stored and shown", async () => {
    const { bridge } = await bootWith(null);
    bridge.replies.take_setup_profile = { businessModules: ["privacy_guard"], autoReroute: true, secureCore: false };
    bridge.listeners["setup-profile-saved"]?.(null);
    await settle();
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    const saved = JSON.parse(window.localStorage.getItem(storageKey)!);
    for (const seen of [desktopPreferences, saved]) {
      expect(seen).toMatchObject({
        businessModules: ["privacy_guard", "vpn_core"],
        autoReroute: true,
        secureCore: false,
        region: "ch",
      });
    }
    expect(($("auto-reroute") as HTMLInputElement).checked).toBe(true);
  });

  test("a start whose bridge has no such command starts as before", async () => {
    window.localStorage.setItem(storageKey, JSON.stringify(stored));
    installBridge({});
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    expect(desktopPreferences).toMatchObject({ businessModules: ["vpn_core"], region: "ch" });
  });
});

describe("start-up with features", () => {
  test("calls the provided operations in start-up order and wires each feature once", async () => {
    const hooks = await import("../../../ui/src/frame/hooks");
    const log: string[] = [];
    const op =
      (name: string) =>
      (..._args: unknown[]) => {
        log.push(name);
      };
    const names = [
      "resetMapView",
      "applyLayoutMode",
      "applyHudCardOffsets",
      "setSecondaryView",
      "setActiveTab",
      "applyRouteModeTheme",
      "renderRouteIntel",
      "setSessionLogLine",
      "updateLinkMetrics",
      "setStoredSessionAvailable",
      "resetSetupWizard",
      "setModuleSelection",
      "renderExpertisePanel",
      "renderOpsDeck",
      "initHudCardStacking",
      "renderRouteLedger",
      "buildMesh",
      "clearStaticPins",
      "renderMapPins",
      "renderRegionList",
      "renderRouteProfiles",
      "highlightActiveFeature",
      "renderFeatureCard",
      "renderConnectionCard",
      "wireSetupWizard",
      "resizeMeshCanvas",
      "startMeshAnimation",
      "startLinkMetricsTimer",
      "startStatusCountdown",
      "logRouteEvent",
      "emitHealthPing",
    ] as const;
    hooks.provide(Object.fromEntries(names.map((name) => [name, op(name)])));
    hooks.provide({
      loadWorldMap: async () => void log.push("loadWorldMap"),
      refreshAgentStatus: async () => void log.push("refreshAgentStatus"),
      runBackendSync: async () => void log.push("runBackendSync"),
      validateExistingSession: async () => {
        log.push("validateExistingSession");
        return true;
      },
    });
    hooks.onWire(() => log.push("wire route deck"));
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    const startUp = log.slice(0, log.indexOf("logRouteEvent") + 1);
    expect(startUp).toEqual([
      "resetMapView",
      "applyLayoutMode",
      "applyHudCardOffsets",
      "setSecondaryView",
      "setActiveTab",
      "applyRouteModeTheme",
      "renderRouteIntel",
      "setSessionLogLine",
      "updateLinkMetrics",
      "setStoredSessionAvailable",
      "resetSetupWizard",
      "setModuleSelection",
      "renderExpertisePanel",
      "renderOpsDeck",
      "initHudCardStacking",
      "applyHudCardOffsets",
      "renderRouteLedger",
      "buildMesh",
      "loadWorldMap",
      "clearStaticPins",
      "renderMapPins",
      "renderRegionList",
      "renderRouteProfiles",
      "highlightActiveFeature",
      "renderFeatureCard",
      "applyRouteModeTheme",
      "renderConnectionCard",
      "wireSetupWizard",
      "wire route deck",
      "validateExistingSession",
      "resizeMeshCanvas",
      "startMeshAnimation",
      "startLinkMetricsTimer",
      "startStatusCountdown",
      "logRouteEvent",
    ]);
    await settle();
    expect(log.filter((name) => name === "refreshAgentStatus" || name === "runBackendSync")).toEqual([
      "refreshAgentStatus",
      "runBackendSync",
    ]);
    expect(log.filter((name) => name === "wire route deck")).toHaveLength(1);
    // A valid agent session keeps the gate as the session check left it.
    expect($("auth-status").textContent).toBe("Authenticate to unlock Warderlyn.");
  });

  test("the 15-second round refreshes gateway, platform and sync without waiting", async () => {
    vi.useFakeTimers();
    const hooks = await import("../../../ui/src/frame/hooks");
    let syncs = 0;
    hooks.provide({ runBackendSync: () => new Promise<void>(() => void syncs++) });
    const { bootApp } = await import("../../../ui/src/frame/boot");
    await bootApp();
    expect(syncs).toBe(1);
    await vi.advanceTimersByTimeAsync(15000 * 3);
    expect(syncs).toBe(4);
  });
});

describe("gate at start", () => {
  test.each([
    [
      "an open stored gate hides it without asking the agent",
      { authGatePassed: true, authMethod: "social" },
      true,
      false,
      [],
    ],
    [
      "a locked record asks the agent silently and shows the gate on false",
      { authMethod: "locked" },
      false,
      true,
      [{ silent: true, showNotice: false }],
    ],
    [
      "a locked record stays hidden when the agent session is valid",
      { authMethod: "locked" },
      true,
      false,
      [{ silent: true, showNotice: false }],
    ],
  ])("%s", async (_, stored, agentSays, gateShown, asked) => {
    window.localStorage.setItem(storageKey, JSON.stringify({ shellLayoutVersion: 2, ...stored }));
    const hooks = await import("../../../ui/src/frame/hooks");
    const questions: unknown[] = [];
    const available: boolean[] = [];
    hooks.provide({
      validateExistingSession: async (options) => {
        questions.push(options);
        if (agentSays) (await import("../../../ui/src/frame/views")).setAuthGateVisible(false);
        return agentSays;
      },
      setStoredSessionAvailable: (value) => void available.push(value),
    });
    const { loadPreferences } = await import("../../../ui/src/frame/preferences");
    const { applyPreferencesToView, restoreAuthGate } = await import("../../../ui/src/frame/boot");
    loadPreferences();
    applyPreferencesToView();
    await restoreAuthGate();
    expect(questions).toEqual(asked);
    expect($("auth-gate").hidden).toBe(!gateShown);
    if (gateShown) expect(available.at(-1)).toBe(false);
  });
});

describe("suite hand-off", () => {
  const fakeSuite = (opened: string[]) => ({
    initUmbravelleSuite: () => ({
      open: (page?: string) => void opened.push(page ?? ""),
      close() {},
      toggle() {},
      refresh() {},
      runLiveUpdate: async () => {},
      runDiagnostics: async () => {},
      isOpen: () => false,
    }),
    resolveSuitePageFromHash: (hash: string) => (hash === "#/suite/settings/help-center" ? "help-center" : null),
  });

  test.each([
    ["#/suite/settings/help-center", ["help-center"]],
    ["#/suite/no/such/page", ["home"]],
    ["#/settings", []],
  ])("address %s opens %j", async (hash, expected) => {
    const { openSuiteFromHash } = await import("../../../ui/src/frame/boot");
    const { frameState } = await import("../../../ui/src/frame/state");
    const opened: string[] = [];
    const suite = fakeSuite(opened);
    frameState.suiteController = suite.initUmbravelleSuite();
    window.location.hash = hash;
    openSuiteFromHash(suite);
    expect(opened).toEqual(expected);
    const shown = expected.length > 0;
    expect([$("suite-stage").hidden, $("legacy-layout").hidden, $("top-status").hidden]).toEqual([
      !shown,
      shown,
      shown,
    ]);
  });

  test("the frame's suite members read the shared state and report the suite opening", async () => {
    const { buildSuiteApi } = await import("../../../ui/src/frame/suite-api");
    const { frameState, routeState } = await import("../../../ui/src/frame/state");
    const { provideSuiteApi } = await import("../../../ui/src/frame/hooks");
    const { findRegion } = await import("../../../ui/src/frame/regions");
    const seen: unknown[] = [];
    const reloaded = { policy: null, versions: [], incidents: [] };
    provideSuiteApi({
      updateDlpIncidentStatus: async (...args) => {
        seen.push(args);
        return reloaded;
      },
    });
    const api = buildSuiteApi();
    routeState.selectedRegion = findRegion("jp")!;
    routeState.agentStatusSnapshot = { connected: true };
    frameState.currentAppVersion = "";
    expect([api.getSelectedRegion!(), api.getVpnConnected!(), api.getAppVersion!()]).toEqual([
      "Japan",
      true,
      "unknown",
    ]);
    expect(await api.updateDlpIncidentStatus!("dlp-7", "resolved", "fixed")).toBe(reloaded);
    expect(seen).toEqual([["dlp-7", "resolved", "fixed"]]);
    const { showToast } = await import("../../../ui/src/frame/notice");
    showToast("visible");
    api.onOpenStateChange!(true);
    expect([$("top-status").hidden, $("notice").hidden]).toEqual([true, true]);
    api.onOpenStateChange!(false);
    expect($("top-status").hidden).toBe(false);
    $("top-status").hidden = true;
    api.onBackToVpn!();
    expect([$("top-status").hidden, $("map-stage").hidden]).toEqual([false, false]);
  });

  test("a support case needs a diagnostics reference and reports the case reference", async () => {
    const { installBridge } = await import("./support/page");
    const bridge = installBridge({
      agent_device_diagnostics_support_case_create: { case: { case_reference: "WRD-2026-0042" } },
    });
    const { buildSuiteApi } = await import("../../../ui/src/frame/suite-api");
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    const api = buildSuiteApi();
    // The refresh timers of an earlier boot in this file may still query the gateway meanwhile.
    const caseCalls = () => bridge.calls.filter((call) => call.cmd === "agent_device_diagnostics_support_case_create");
    await expect(
      api.onSendDiagnostics!({ summary: "s", details: [], page: "diagnostics", reference: "  " }),
    ).rejects.toThrow("Run diagnostics before opening a support case.");
    expect(caseCalls()).toEqual([]);
    desktopPreferences.email = "";
    const sent = await api.onSendDiagnostics!({
      summary: "Slow",
      details: ["d"],
      page: "diagnostics",
      reference: " run-7 ",
    });
    expect(sent).toEqual({ status: "sent", reference: "WRD-2026-0042" });
    expect(caseCalls()).toEqual([
      {
        cmd: "agent_device_diagnostics_support_case_create",
        args: {
          runId: "run-7",
          request: {
            idempotency_key: "desktop.support-case.run-7",
            summary: "Slow",
            details: ["d"],
            page: "diagnostics",
            contact_email: null,
          },
        },
      },
    ]);
    // A reply that opened no case is no hand-off, whatever else it holds.
    bridge.replies.agent_device_diagnostics_support_case_create = { status: "accepted" };
    await expect(
      api.onSendDiagnostics!({ summary: "Slow", details: ["d"], page: "diagnostics", reference: "run-7" }),
    ).rejects.toThrow();
  });
});
