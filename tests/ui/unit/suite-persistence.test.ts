import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshModules } from "./support/page";
import { removeSuiteListeners, startSuite, suiteStorageKey } from "./suite-harness";

const persistence = () => import("../../../ui/src/suite/persistence");
const restore = async (stored: Record<string, unknown>, source = {}) =>
  (await persistence()).restoredSuiteState(stored, source);

beforeEach(() => freshModules());
afterEach(() => removeSuiteListeners());

const initialToggleKeys = [
  "scam_protection_sms",
  "antivirus_auto_protect",
  "antivirus_pua",
  "antivirus_tools",
  "antivirus_external_drive",
  "file_cleanup_auto",
  "startup_notion",
  "settings_menu_bar",
  "settings_open_at_startup",
  "settings_notifications_focus",
  "settings_notifications_fullscreen",
  "settings_vpn_toggle",
  "settings_vpn_public",
  "settings_community_watch",
  "settings_usage_data",
  "settings_discounts",
];

describe("restoring the stored subset", () => {
  test("nothing stored: home, the seed lists and the app version from the suite API", async () => {
    const state = await restore({}, { getAppVersion: () => " 2.4.1 " });
    expect(state.page).toBe("home");
    expect(state.inbox.map((entry) => [entry.title, entry.tone, entry.ctaLabel, entry.ctaPage])).toEqual([
      ["Browser extension rollout incomplete", "warn", "Finish setup", "browser-extensions"],
      ["LiveUpdate ready", "info", "Open", "security-liveupdate"],
      ["Cloud backup not configured", "warn", "Configure", "cloud-backup"],
    ]);
    expect(state.inbox.every((entry) => /^inbox-[0-9a-z]{1,6}$/.test(entry.id))).toBe(true);
    expect(state.activity.map((entry) => [entry.title, entry.ctaPage])).toEqual([
      ["Protection Center ready", "security"],
    ]);
    expect(state.activity[0]!.id).toMatch(/^activity-/);
    expect(state.liveUpdateVersion).toBe("2.4.1");
    expect((await restore({}, { getAppVersion: () => "" })).liveUpdateVersion).toBe("unknown");
    expect(Object.keys(state.toggles)).toEqual(initialToggleKeys);
    expect(state.darkWebMessage).toBe("Add a watch target to start dark web monitoring.");
  });

  // rule, key, a stored value that is taken and what it gives, a stored value that is refused and what it gives
  test.each([
    ["A", "page", "security-scans", "security-scans", "settings/help-center", "home"],
    ["A", "page", "community", "community", "Community", "home"],
    ["B", "homePanelTab", "inbox", "inbox", "Inbox", "control"],
    ["B", "fileCleanupTab", "settings", "settings", "exclusions", "files"],
    ["B", "antivirusTab", "exclusions", "exclusions", null, "realtime"],
    ["B", "scansTab", "custom", "custom", "preset-2", "preset"],
    ["B", "scamDeviceTab", "exclusions", "exclusions", 2, "overview"],
    ["B", "settingsTab", "privacy", "privacy", "Privacy", "features"],
    ["C", "lastSmartScanLabel", "Mar 3, 9:41 AM", "Mar 3, 9:41 AM", "", "No desktop scan recorded yet"],
    ["C", "diagnosticsReference", "diag-77", "diag-77", 77, null],
    ["C", "liveUpdateVersion", "3.0.0", "3.0.0", ["3.0.0"], "unknown"],
    ["D", "smartScanProgress", 42.5, 42.5, "42", 0],
    ["D", "idsIpsThreshold", 9, 9, null, 16],
    ["E", "storeSlide", 7, 7, -3, 0],
    ["E", "storeSlide", 2, 2, "2", 0],
    ["E", "cleanupScheduleIndex", 1, 1, 9, 2],
    ["E", "cleanupScheduleIndex", 2, 2, -4, 0],
    ["F", "smartScanPhase", "quick-clean-offer", "quick-clean-offer", "running", "idle"],
    ["F", "activeScanPreset", "targeted", "targeted", "QUICK", null],
    ["F", "smartFirewallMode", "lockdown", "lockdown", "strict", "balanced"],
    ["F", "idsIpsMode", "detect", "detect", "block", "prevent"],
    ["G", "safeCallEnabled", true, true, "true", false],
    ["G", "backupEnabled", true, true, 1, false],
    ["H", "smartFirewallAutoBlockUnknownApps", false, false, null, true],
    ["H", "idsIpsEnabled", true, true, "on", false],
    ["I", "antivirusExclusions", [{ id: "ex-1" }], [{ id: "ex-1" }], { id: "ex-1" }, []],
    ["I", "darkWebAlerts", [], [], "none", []],
    ["J", "idsIpsBlockSeverities", ["low"], ["low"], [], ["high", "critical"]],
    ["J", "smartFirewallRules", [{ id: "r" }], [{ id: "r" }], "rules", []],
    [
      "M",
      "supportReport",
      { status: "sent", reference: "WRD-9" },
      { status: "sent", reference: "WRD-9" },
      { status: "closed", reference: "" },
      { status: "idle", reference: null },
    ],
    [
      "M",
      "supportReport",
      { status: "draft", reference: null },
      { status: "draft", reference: null },
      "sent",
      { status: "idle", reference: null },
    ],
    ["O", "safeEmailPolicy", { mode: "monitor" }, { mode: "monitor" }, "policy", null],
    ["O", "phishingProtectionAssessments", [{ id: "a" }], [{ id: "a" }], { id: "a" }, []],
    ["O", "safeEmailMessage", "Mailbox synced.", "Mailbox synced.", 5, "Ready to refresh mailbox protection activity."],
    ["O", "startupReady", true, true, "yes", false],
  ])("rule %s: %s", async (_rule, key, valid, fromValid, invalid, fromInvalid) => {
    expect(((await restore({ [key]: valid })) as Record<string, unknown>)[key]).toEqual(fromValid);
    expect(((await restore({ [key]: invalid })) as Record<string, unknown>)[key]).toEqual(fromInvalid);
  });

  test("rule J: an emptied inbox comes back as the three seed entries; filled lists keep their entries", async () => {
    expect((await restore({ inbox: [] })).inbox.map((entry) => entry.title)).toHaveLength(3);
    const kept = { id: "activity-abc123", title: "Kept", detail: "d", tone: "success", timestamp: "Jan 2, 3:04 PM" };
    const state = await restore({ inbox: [kept], activity: [kept, kept] });
    expect(state.inbox).toEqual([kept]);
    expect(state.activity).toHaveLength(2);
  });

  test("malformed list entries are repaired or left out, never fatal", async () => {
    const state = await restore({
      inbox: [
        null,
        "text",
        { title: 7, detail: "d", tone: "danger", ctaLabel: "Open", ctaPage: "no-such-page" },
        { id: "x1", title: "Has a page", tone: "warn", ctaPage: "settings" },
      ],
    });
    expect(state.inbox).toHaveLength(2);
    const [first, second] = state.inbox;
    expect([first!.title, first!.detail, first!.tone, first!.ctaPage, first!.ctaLabel]).toEqual([
      "",
      "d",
      "info",
      undefined,
      undefined,
    ]);
    expect(first!.id).toMatch(/^activity-/);
    expect(second).toEqual({
      id: "x1",
      title: "Has a page",
      detail: "",
      tone: "warn",
      timestamp: "",
      ctaPage: "settings",
      ctaLabel: "Open",
    });
    // Nothing usable left: the seed returns.
    expect((await restore({ activity: [1, 2] })).activity[0]!.title).toBe("Protection Center ready");
  });

  test("rule K: the toggles map keeps its sixteen keys plus a stored expert_mode; other keys and types are dropped", async () => {
    const state = await restore({
      toggles: { expert_mode: true, antivirus_pua: false, injected_flag: true, settings_discounts: "no" },
    });
    expect(Object.keys(state.toggles)).toEqual([...initialToggleKeys, "expert_mode"]);
    expect([state.toggles.expert_mode, state.toggles.antivirus_pua, state.toggles.settings_discounts]).toEqual([
      true,
      false,
      true,
    ]);
    expect((await restore({ toggles: ["expert_mode"] })).toggles).not.toHaveProperty("expert_mode");
  });

  test("rule L: exactly the three browser flags, each a stored boolean or its initial value", async () => {
    const state = await restore({ browserExtensions: { chrome: true, safari: false, edge: true } });
    expect(state.browserExtensions).toEqual({ safari: false, chrome: true, firefox: false });
    expect((await restore({ browserExtensions: { chrome: 1, firefox: "yes" } })).browserExtensions).toEqual({
      safari: true,
      chrome: false,
      firefox: false,
    });
    expect((await restore({ browserExtensions: "all" })).browserExtensions).toEqual({
      safari: true,
      chrome: false,
      firefox: false,
    });
  });

  test("rule N: the former placeholder diagnostics are replaced only when they match exactly", async () => {
    const legacySummary = "No diagnostics bundle has been generated.";
    const legacyDetails = [
      "VPN deck status has not been re-polled yet.",
      "Gateway status has not been refreshed from this Mac yet.",
      "No support case has been opened.",
    ];
    const legacy = await restore({ diagnosticsSummary: legacySummary, diagnosticsDetails: legacyDetails });
    expect([legacy.diagnosticsSummary, legacy.diagnosticsDetails]).toEqual([
      "Run diagnostics to prepare a live desktop snapshot for support.",
      [],
    ]);
    const partial = await restore({ diagnosticsSummary: legacySummary, diagnosticsDetails: legacyDetails.slice(0, 2) });
    expect([partial.diagnosticsSummary, partial.diagnosticsDetails]).toEqual([
      legacySummary,
      legacyDetails.slice(0, 2),
    ]);
    const withRun = await restore({
      diagnosticsReference: "diag-1",
      diagnosticsSummary: legacySummary,
      diagnosticsDetails: legacyDetails,
    });
    expect(withRun.diagnosticsSummary).toBe(legacySummary);
    const lines = await restore({ diagnosticsSummary: "", diagnosticsDetails: ["Route ok", "", 4, "Gateway ok"] });
    expect([lines.diagnosticsSummary, lines.diagnosticsDetails]).toEqual([
      "Run diagnostics to prepare a live desktop snapshot for support.",
      ["Route ok", "Gateway ok"],
    ]);
  });

  test("an empty watch list never keeps stored alerts or message", async () => {
    const emptied = await restore({
      darkWebWatchTargets: [],
      darkWebAlerts: [{ id: "al" }],
      darkWebMessage: "2 alerts",
    });
    expect([emptied.darkWebWatchTargets, emptied.darkWebAlerts, emptied.darkWebMessage]).toEqual([
      [],
      [],
      "Add a watch target to start dark web monitoring.",
    ]);
    const watched = await restore({
      darkWebWatchTargets: [{ id: "t" }],
      darkWebAlerts: [{ id: "al" }],
      darkWebMessage: "2 alerts",
    });
    expect([watched.darkWebAlerts, watched.darkWebMessage]).toEqual([[{ id: "al" }], "2 alerts"]);
  });

  test("only stored keys come back, and no loading or busy flag survives a restart", async () => {
    const state = await restore({
      isOpen: true,
      feedbackModalOpen: true,
      ransomwareMessage: "edited",
      smartFirewallSyncing: true,
      antivirusActiveJob: { id: "job" },
      cleanupLoading: true,
      safeEmailLoading: true,
      phishingProtectionLoading: true,
      madeUpKey: 1,
    });
    expect(state.isOpen).toBe(false);
    expect(state.feedbackModalOpen).toBe(false);
    expect(state.ransomwareMessage).toBe("Ready to refresh ransomware monitoring for this account.");
    expect([
      state.smartFirewallSyncing,
      state.cleanupLoading,
      state.safeEmailLoading,
      state.phishingProtectionLoading,
    ]).toEqual([false, false, false, false]);
    expect(state.antivirusActiveJob).toBeNull();
    expect(state).not.toHaveProperty("madeUpKey");
  });

  test.each([
    ["not JSON", "{"],
    ["a list", "[1,2]"],
    ["a text", '"home"'],
    ["null", "null"],
  ])("stored text that is %s is read as nothing", async (_what, text) => {
    window.localStorage.setItem(suiteStorageKey, text);
    expect((await persistence()).readStoredSuiteState()).toEqual({});
  });
});

// The stored keys as the product writes them, written out so that a wrong list fails.
const storedKeysInOrder = [
  "page",
  "homePanelTab",
  "scansTab",
  "fileCleanupTab",
  "scamDeviceTab",
  "settingsTab",
  "antivirusTab",
  "selectedScamDevice",
  "storeSlide",
  "activeScanPreset",
  "smartScanPhase",
  "smartScanProgress",
  "smartScanStep3Progress",
  "lastSmartScanLabel",
  "startupReady",
  "privateBrowserInstalled",
  "darkWebMessage",
  "darkWebWatchTargets",
  "darkWebAlerts",
  "toggles",
  "browserExtensions",
  "safeCallEnabled",
  "safeEmailEnabled",
  "safeEmailPolicy",
  "safeEmailAssessments",
  "safeEmailLatestAnalysis",
  "safeEmailMessage",
  "safeEmailLoading",
  "phishingProtectionPolicy",
  "phishingProtectionAssessments",
  "phishingProtectionLatestEvaluation",
  "phishingProtectionMessage",
  "phishingProtectionLoading",
  "scamSupportEnabled",
  "scamReimbursementEnabled",
  "backupEnabled",
  "backupFiles",
  "backupLastRunLabel",
  "antivirusExclusions",
  "quarantineItems",
  "liveUpdateLabel",
  "liveUpdateVersion",
  "liveUpdateMessage",
  "cleanupScheduleIndex",
  "antitrackEnabled",
  "passwordVaultEnabled",
  "smartFirewallEnabled",
  "smartFirewallMode",
  "smartFirewallAutoBlockUnknownApps",
  "smartFirewallNotifyOnNewApp",
  "smartFirewallRules",
  "smartFirewallEvents",
  "smartFirewallBlockedCount",
  "smartFirewallEventCount",
  "smartFirewallPolicyVersions",
  "smartFirewallCurrentVersion",
  "smartFirewallLastSyncLabel",
  "idsIpsEnabled",
  "idsIpsMode",
  "idsIpsCreateIncidents",
  "idsIpsThreshold",
  "idsIpsBlockSeverities",
  "idsIpsAlerts",
  "idsIpsRecentEvents",
  "idsIpsBlockedCount",
  "idsIpsOpenAlertCount",
  "idsIpsPolicyVersions",
  "idsIpsCurrentVersion",
  "idsIpsLastSyncLabel",
  "lastScamInvestigation",
  "supportReport",
  "diagnosticsReference",
  "diagnosticsLabel",
  "diagnosticsSummary",
  "diagnosticsDetails",
  "inbox",
  "activity",
];

describe("writing the stored subset", () => {
  test("every render writes the 77 stored keys in order, and a restart reads them back", async () => {
    const first = await startSuite();
    first.state.safeCallEnabled = true;
    first.state.settingsTab = "privacy";
    first.state.toggles.expert_mode = true;
    first.state.ransomwareMessage = "not stored";
    first.frame.renderSuite();
    const stored = first.stored();
    expect(Object.keys(stored)).toEqual(storedKeysInOrder);
    expect(stored).not.toHaveProperty("ransomwareMessage");
    removeSuiteListeners();

    const second = await startSuite({ stored });
    expect([second.state.safeCallEnabled, second.state.settingsTab, second.state.toggles.expert_mode]).toEqual([
      true,
      "privacy",
      true,
    ]);
    expect(second.state.inbox.map((entry) => entry.id)).toEqual(first.state.inbox.map((entry) => entry.id));
    // The stored expert flag is in force at once, not only after the next toggle.
    expect(document.body.classList.contains("expert-mode-enabled")).toBe(true);
  });

  test("a storage that refuses reads and writes leaves the suite working", async () => {
    const getItem = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    try {
      const suite = await startSuite();
      suite.controller.open("settings");
      expect(suite.host.querySelector("h2")?.textContent).toBe("Settings");
      expect(setItem).toHaveBeenCalled();
    } finally {
      getItem.mockRestore();
      setItem.mockRestore();
    }
  });
});
