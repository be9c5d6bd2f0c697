import { afterEach, describe, expect, test } from "vitest";
import { settle } from "./support/page";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const routes = () => import("../../../ui/src/suite/routes");

// Every page of the suite by its address; the expected keys are the product's, written out here.
const addresses: [string, string][] = [
  ["home", "home"],
  ["security", "security"],
  ["security/scam-protection", "scam-protection"],
  ["security/phishing-protection", "phishing-protection"],
  ["security/safe-web", "safe-web"],
  ["security/safe-web/device", "safe-web-device"],
  ["security/secure-file-eraser", "secure-file-eraser"],
  ["security/secure-calendar", "secure-calendar"],
  ["security/safe-sms", "safe-sms"],
  ["security/safe-call", "safe-call"],
  ["security/safe-email", "safe-email"],
  ["security/scam-support", "scam-support"],
  ["security/scam-reimbursement", "scam-reimbursement"],
  ["security/scans", "security-scans"],
  ["security/antivirus", "security-antivirus"],
  ["security/liveupdate", "security-liveupdate"],
  ["security/ransomware-protection", "ransomware-protection"],
  ["security/cloud-backup", "cloud-backup"],
  ["security/data-loss-prevention", "data-loss-prevention"],
  ["security/wifi-security", "wifi-security"],
  ["security/browser-extensions", "browser-extensions"],
  ["security/smart-firewall", "smart-firewall"],
  ["security/vulnerability-management", "vulnerability-management"],
  ["security/intrusion-prevention", "intrusion-prevention"],
  ["security/quarantine", "quarantine"],
  ["security/history", "security-history"],
  ["security/password-vault", "password-vault"],
  ["performance", "performance"],
  ["performance/battery-optimizer", "performance-battery-optimizer"],
  ["performance/memory-cleaner", "performance-memory-cleaner"],
  ["performance/file-cleanup", "performance-file-cleanup"],
  ["performance/startup", "performance-startup"],
  ["privacy", "privacy"],
  ["privacy/antitrack", "antitrack"],
  ["identity", "identity"],
  ["identity/dark-web-monitoring", "dark-web-monitoring"],
  ["store", "store"],
  ["settings", "settings"],
  ["settings/help-center", "help-center"],
  ["settings/diagnostics", "diagnostics"],
  ["settings/community", "community"],
  ["account", "account"],
  ["account/subscription", "account-subscription"],
  ["account/settings", "account-settings"],
  ["account/billing", "account-billing"],
  ["account/devices", "account-devices"],
];

describe("addresses", () => {
  test("each of the 46 pages has exactly one address, with or without trailing slashes", async () => {
    const { suitePageFromHash, suitePageHash, suitePageKeys } = await routes();
    expect([...suitePageKeys].sort()).toEqual(addresses.map(([, key]) => key).sort());
    for (const [path, key] of addresses) {
      expect(suitePageFromHash(`#/suite/${path}`), path).toBe(key);
      expect(suitePageFromHash(`#/suite/${path}/`), `${path}/`).toBe(key);
      expect(suitePageHash(key)).toBe(`#/suite/${path}`);
    }
  });

  test.each([
    ["#/suite/security/scans//", "security-scans"],
    ["#/suite/Security", null],
    ["#/suite/security/Scans", null],
    ["#/suite/", null],
    ["#/suite", null],
    ["#/suite/security-scans", null],
    ["/suite/home", null],
    ["", null],
    ["#/suite/home?x=1", null],
  ])("%j resolves to %j", async (hash, page) => {
    expect((await routes()).suitePageFromHash(hash)).toBe(page);
  });

  test("breadcrumbs lead to their section pages; the device trail ends in the selected device", async () => {
    const suite = await startSuite({ stored: { selectedScamDevice: "Elswyths iPhone" } });
    suite.controller.open("safe-web-device");
    const crumbs = [...document.querySelectorAll("#suite-breadcrumb > *")].map((node) => [
      node.className,
      node.textContent,
      (node as HTMLElement).dataset.page ?? null,
    ]);
    expect(crumbs).toEqual([
      ["suite-breadcrumb-btn", "Security", "security"],
      ["suite-crumb-sep", "\u203a", null],
      ["suite-breadcrumb-btn", "Safe Web", "safe-web"],
      ["suite-crumb-sep", "\u203a", null],
      ["suite-breadcrumb-current", "Elswyths iPhone", null],
    ]);
    await suite.click("#suite-breadcrumb [data-page='security']");
    expect(suite.state.page).toBe("security");
    expect(window.location.hash).toBe("#/suite/security");
  });
});

describe("opening, navigating and closing", () => {
  test("an address at start-up opens its page without a new history entry; an unknown one opens nothing", async () => {
    const entries = window.history.length;
    const known = await startSuite({ hash: "#/suite/settings/help-center/" });
    await settle();
    expect([known.state.isOpen, known.state.page, window.history.length]).toEqual([true, "help-center", entries]);
    expect(window.location.hash).toBe("#/suite/settings/help-center/");
    removeSuiteListeners();
    const unknown = await startSuite({ hash: "#/suite/no/such/page" });
    await settle();
    expect(unknown.state.isOpen).toBe(false);
    expect(unknown.suite.resolveSuitePageFromHash("#/suite/no/such/page")).toBeNull();
  });

  test("at start-up the frame opens Home for an unknown suite address", async () => {
    const suite = await startSuite({ hash: "#/suite/Settings" });
    const { frameState } = await import("../../../ui/src/frame/state");
    const { openSuiteFromHash } = await import("../../../ui/src/frame/boot");
    frameState.suiteController = suite.controller;
    openSuiteFromHash(suite.suite);
    expect([suite.state.isOpen, suite.state.page]).toEqual([true, "home"]);
    expect(window.location.hash).toBe("#/suite/home");
  });

  test("user navigation pushes history entries, closing replaces the entry and going back walks the pages", async () => {
    const suite = await startSuite();
    const start = window.history.length;
    await suite.click("#status-home-btn");
    expect([suite.state.isOpen, window.location.hash]).toEqual([true, "#/suite/home"]);
    await suite.click("[data-suite-nav='settings']");
    await suite.click("[data-suite-action='goto'][data-page='help-center']");
    expect(window.location.hash).toBe("#/suite/settings/help-center");
    expect(window.history.length).toBe(start + 3);
    expect(document.querySelector("[data-suite-nav='settings']")?.classList.contains("active")).toBe(true);

    window.history.back();
    await settle();
    expect([suite.state.isOpen, suite.state.page]).toEqual([true, "settings"]);

    await suite.click("#suite-back-to-vpn");
    expect([suite.state.isOpen, window.location.hash, window.history.length]).toEqual([false, "", start + 3]);
    expect(suite.calls.slice(-2)).toEqual(["onOpenStateChange(false)", "onBackToVpn"]);
    expect([document.getElementById("suite-stage")!.hidden, document.getElementById("legacy-layout")!.hidden]).toEqual([
      true,
      false,
    ]);
  });

  test("a later change to an address of no page closes the suite and leaves the address", async () => {
    const suite = await startSuite({ hash: "#/suite/settings/community" });
    expect(suite.state.isOpen).toBe(true);
    window.location.hash = "#/suite/settings/Community";
    await settle();
    expect([suite.state.isOpen, window.location.hash]).toEqual([false, "#/suite/settings/Community"]);
    expect(suite.calls.at(-1)).toBe("onBackToVpn");
    window.location.hash = "#/suite/security/history/";
    await settle();
    expect([suite.state.isOpen, suite.state.page]).toEqual([true, "security-history"]);
  });

  test("the suite opens where the user left it, and the controller toggles and refreshes", async () => {
    const ran: string[] = [];
    // Each operation finishes a tick later, so a controller that did not wait for it is caught.
    const later = (name: string) => async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
      ran.push(name);
    };
    const suite = await startSuite({
      stored: { page: "help-center" },
      before: ({ provideSuiteOperations }) =>
        provideSuiteOperations({ performDiagnostics: later("diagnostics"), performLiveUpdate: later("liveupdate") }),
    });
    expect(suite.state.isOpen).toBe(false);
    suite.controller.toggle();
    expect([suite.state.isOpen, suite.state.page, window.location.hash]).toEqual([
      true,
      "help-center",
      "#/suite/settings/help-center",
    ]);
    expect(suite.controller.isOpen()).toBe(true);
    suite.controller.toggle();
    expect(suite.controller.isOpen()).toBe(false);
    await suite.controller.runDiagnostics();
    expect(ran).toEqual(["diagnostics"]);
    await suite.controller.runLiveUpdate();
    expect(ran).toEqual(["diagnostics", "liveupdate"]);
  });

  test("without the suite host the controller is inert and nothing is stored", async () => {
    const { freshModules, mountSkeleton } = await import("./support/page");
    freshModules();
    mountSkeleton();
    document.getElementById("suite-breadcrumb")!.remove();
    const { initUmbravelleSuite } = await import("../../../ui/src/suite/index");
    const controller = initUmbravelleSuite({} as never);
    controller.open("settings");
    controller.toggle();
    expect([controller.isOpen(), document.getElementById("suite-stage")!.hidden]).toEqual([false, true]);
    await expect(controller.runDiagnostics()).resolves.toBeUndefined();
    expect(window.localStorage.length).toBe(0);
  });

  test("Escape closes the open modal first and the suite last, and does nothing while closed", async () => {
    const suite = await startSuite();
    const escape = () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    escape();
    expect(suite.calls).toEqual([]);
    suite.controller.open("settings");
    suite.state.privateBrowserModalOpen = true;
    suite.state.feedbackModalOpen = true;
    escape();
    expect([suite.state.privateBrowserModalOpen, suite.state.feedbackModalOpen, suite.state.isOpen]).toEqual([
      false,
      true,
      true,
    ]);
    escape();
    expect([suite.state.feedbackModalOpen, suite.state.isOpen]).toEqual([false, true]);
    escape();
    expect(suite.state.isOpen).toBe(false);
    expect(suite.calls.at(-1)).toBe("onBackToVpn");
  });

  test("the narrow layout unfolds the sections with the toggle and folds them on navigation", async () => {
    let narrow = true;
    window.matchMedia = ((query: string) => ({ matches: narrow && query === "(max-width: 920px)" })) as never;
    try {
      const suite = await startSuite();
      suite.controller.open("security");
      const shell = document.querySelector(".suite-shell")!;
      const toggle = document.getElementById("suite-mobile-nav-toggle")!;
      await suite.click("#suite-mobile-nav-toggle");
      expect([shell.classList.contains("mobile-nav-open"), toggle.getAttribute("aria-expanded")]).toEqual([
        true,
        "true",
      ]);
      expect(toggle.getAttribute("aria-label")).toBe("Hide sections. Current section: Security.");
      await suite.click("[data-suite-action='goto'][data-page='security-history']");
      expect(shell.classList.contains("mobile-nav-open")).toBe(false);
      await suite.click("#suite-mobile-nav-toggle");
      narrow = false;
      window.dispatchEvent(new Event("resize"));
      expect([shell.classList.contains("mobile-nav-open"), toggle.getAttribute("aria-label")]).toEqual([
        false,
        "Show sections. Current section: Security.",
      ]);
    } finally {
      delete (window as { matchMedia?: unknown }).matchMedia;
    }
  });
});
