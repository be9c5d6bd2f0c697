import { afterEach, describe, expect, test, vi } from "vitest";
import { settle } from "./support/page";
import { removeSuiteListeners, startSuite, type StartedSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

// A page of a later family with form fields, registered the way such a family does it.
const formPage = (value = "", stamp = 0, record = "") => `<section class="suite-page-block" data-stamp="${stamp}">
  <div data-edits="${record}"><input id="probe-text" value="${value}"></div>
  <textarea name="notes"></textarea>
  <select id="probe-choice"><option value="a">A</option><option value="b">B</option></select>
  <input type="checkbox" id="probe-check">
  <div class="suite-side-scroll" style="height:40px;overflow:auto"><p>long</p></div>
  <div style="height:4000px"></div>
</section>`;

async function withFormPage(): Promise<StartedSuite & { markup: { value: string; stamp: number; record: string } }> {
  const markup = { value: "", stamp: 0, record: "" };
  const suite = await startSuite({
    before: ({ registerPages }) =>
      registerPages({ "smart-firewall": () => formPage(markup.value, markup.stamp, markup.record) }),
  });
  suite.controller.open("smart-firewall");
  return Object.assign(suite, { markup });
}

describe("a re-render keeps what the user is doing on the same page", () => {
  test("typed text, choices, focus, selection and scroll survive a refresh", async () => {
    const suite = await withFormPage();
    const text = document.getElementById("probe-text") as HTMLInputElement;
    text.value = "blocked.example";
    text.focus();
    text.setSelectionRange(2, 7);
    (suite.host.querySelector("textarea") as HTMLTextAreaElement).value = "second field";
    (document.getElementById("probe-choice") as HTMLSelectElement).value = "b";
    (document.getElementById("probe-check") as HTMLInputElement).checked = true;
    suite.host.scrollTop = 320;
    (suite.host.querySelector(".suite-side-scroll") as HTMLElement).scrollTop = 15;

    suite.controller.refresh();
    // Something else on the page changed: its markup is rebuilt.
    suite.markup.stamp = 1;
    suite.frame.renderSuite();

    const again = document.getElementById("probe-text") as HTMLInputElement;
    expect(again).not.toBe(text);
    expect([again.value, document.activeElement === again, again.selectionStart, again.selectionEnd]).toEqual([
      "blocked.example",
      true,
      2,
      7,
    ]);
    expect((suite.host.querySelector("textarea") as HTMLTextAreaElement).value).toBe("second field");
    expect((document.getElementById("probe-choice") as HTMLSelectElement).value).toBe("b");
    expect((document.getElementById("probe-check") as HTMLInputElement).checked).toBe(true);
    expect(suite.host.scrollTop).toBe(320);
    expect((suite.host.querySelector(".suite-side-scroll") as HTMLElement).scrollTop).toBe(15);
  });

  test("unchanged markup keeps its elements; any change rebuilds them", async () => {
    const suite = await withFormPage();
    const text = document.getElementById("probe-text") as HTMLInputElement;
    text.value = "typed";
    suite.frame.renderSuite();
    expect(document.getElementById("probe-text")).toBe(text);
    expect(text.value).toBe("typed");
    suite.markup.stamp = 2;
    suite.frame.renderSuite();
    expect(document.getElementById("probe-text")).not.toBe(text);
    expect((document.getElementById("probe-text") as HTMLInputElement).value).toBe("typed");
  });

  test("while the suite is closed, the dashboard's refreshes leave an unchanged page and its trail in place", async () => {
    const suite = await withFormPage();
    suite.controller.close();
    suite.frame.renderSuite();
    const page = suite.host.firstElementChild;
    const crumb = document.getElementById("suite-breadcrumb")!.firstElementChild;
    for (let refresh = 0; refresh < 3; refresh += 1) suite.controller.refresh();
    expect(suite.host.firstElementChild).toBe(page);
    expect(document.getElementById("suite-breadcrumb")!.firstElementChild).toBe(crumb);
    suite.markup.stamp = 3;
    suite.controller.refresh();
    expect(suite.host.firstElementChild).not.toBe(page);
    expect(suite.host.firstElementChild?.getAttribute("data-stamp")).toBe("3");
  });

  test("a render with the same state changes nothing in the suite; a new page changes only what it shows", async () => {
    const suite = await withFormPage();
    const stage = document.getElementById("suite-stage")!;
    const observer = new MutationObserver(() => {});
    observer.observe(stage, { subtree: true, childList: true, attributes: true, characterData: true });
    const changes = () =>
      [
        ...new Set(
          observer.takeRecords().map((record) => {
            const target = record.target instanceof Element ? record.target : record.target.parentElement!;
            const name = target.id || `nav ${(target as HTMLElement).dataset.suiteNav}`;
            return `${name} ${record.type === "attributes" ? `@${record.attributeName}` : record.type}`;
          }),
        ),
      ].sort();

    for (let refresh = 0; refresh < 3; refresh += 1) suite.controller.refresh();
    suite.frame.renderSuite();
    expect(changes()).toEqual([]);

    suite.controller.open("help-center");
    expect(changes()).toEqual([
      "nav security @aria-current",
      "nav security @class",
      "nav settings @aria-current",
      "nav settings @class",
      "suite-breadcrumb childList",
      "suite-mobile-nav-current characterData",
      "suite-mobile-nav-toggle @aria-label",
      "suite-page-host childList",
    ]);
    observer.disconnect();
  });

  test("a value the page itself writes wins over the old one", async () => {
    const suite = await withFormPage();
    (document.getElementById("probe-text") as HTMLInputElement).value = "typed";
    suite.markup.value = "from the agent";
    suite.frame.renderSuite();
    expect((document.getElementById("probe-text") as HTMLInputElement).value).toBe("from the agent");
  });

  test.each([
    ["another record", "incident:a", "incident:b", ""],
    ["the same record", "incident:a", "incident:a", "typed"],
    ["a record where there was none yet", "", "incident:a", "typed"],
    ["no record any more", "incident:a", "", "typed"],
  ])("a field of a record's form, re-rendered for %s, holds %j", async (_case, before, after, held) => {
    const suite = await withFormPage();
    suite.markup.record = before;
    suite.frame.renderSuite();
    (document.getElementById("probe-text") as HTMLInputElement).value = "typed";
    (suite.host.querySelector("textarea") as HTMLTextAreaElement).value = "outside the record's form";
    suite.markup.record = after;
    suite.frame.renderSuite();
    expect((document.getElementById("probe-text") as HTMLInputElement).value).toBe(held);
    expect((suite.host.querySelector("textarea") as HTMLTextAreaElement).value).toBe("outside the record's form");
  });

  test("a change of page, or a new opening, starts at the top with the markup's values", async () => {
    const suite = await withFormPage();
    (document.getElementById("probe-text") as HTMLInputElement).value = "typed";
    suite.host.scrollTop = 200;
    suite.frame.navigateSuite("settings");
    expect(suite.host.scrollTop).toBe(0);
    suite.frame.navigateSuite("smart-firewall");
    expect((document.getElementById("probe-text") as HTMLInputElement).value).toBe("");

    (document.getElementById("probe-text") as HTMLInputElement).value = "typed again";
    suite.controller.close();
    suite.controller.open("smart-firewall");
    expect((document.getElementById("probe-text") as HTMLInputElement).value).toBe("");
  });
});

describe("the page switch and the loader table", () => {
  test("a page whose family is not built shows its unavailable state; an unknown key draws Home", async () => {
    const suite = await startSuite({ before: ({ pageRenderers }) => delete pageRenderers["wifi-security"] });
    suite.controller.open("wifi-security");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Wi-Fi Security");
    expect(suite.host.textContent).toContain(
      "Wi-Fi Security is temporarily unavailable. Refresh Desktop health and try again.",
    );
    const { homePageHtml } = await import("../../../ui/src/suite/general/home");
    suite.state.page = "no-such-page";
    const view = suite.frame.currentSuiteView();
    expect(suite.frame.currentPageHtml(suite.state, view)).toBe(homePageHtml(suite.state, view));
  });

  test.each([
    [
      "home",
      {},
      [
        "refreshAssistantLane",
        "refreshMlInbox",
        "refreshScamProtection",
        "refreshThreatIntel",
        "refreshDlp",
        "refreshCloudBackup",
        "refreshAntivirus",
        "refreshPerformanceModules",
      ],
    ],
    ["settings", {}, []],
    ["settings", { forcePrivateBrowser: true }, ["refreshPrivateBrowser"]],
    ["store", { hydrateColdCleanupWorkspace: true }, ["refreshPerformanceModules"]],
    ["phishing-protection", {}, ["refreshMlInbox", "refreshPhishingProtection"]],
  ])("%s with %j starts %j", async (page, options, expected) => {
    const { pageLoaderNames } = await import("../../../ui/src/suite/loaders");
    expect(pageLoaderNames(page, options)).toEqual(expected);
  });

  test("the Security hub starts 22 refreshes; the workspace counts as warm once its snapshots exist", async () => {
    const { pageLoaderNames } = await import("../../../ui/src/suite/loaders");
    expect(pageLoaderNames("security")).toHaveLength(22);
    expect(pageLoaderNames("security")).not.toContain("refreshPerformanceModules");
    const { suiteState, initialSuiteState } = await import("../../../ui/src/suite/state");
    Object.assign(suiteState, initialSuiteState(), {
      batteryOptimizerTelemetry: {},
      cleanupDeviceId: "mac-1",
      memoryCleanerSnapshot: {},
    });
    expect(pageLoaderNames("store", { hydrateColdCleanupWorkspace: true })).toEqual([]);
  });

  test("opening starts the page's refreshes; the controller's refresh adds the Private Browser only while its modal is open", async () => {
    const started: string[] = [];
    const suite = await startSuite({
      before: ({ provideRefreshes }) =>
        provideRefreshes({
          refreshPrivateBrowser: async () => void started.push("private-browser"),
          refreshPerformanceModules: async () => void started.push("performance"),
          refreshAntivirus: async () => void started.push("antivirus"),
        }),
    });
    suite.controller.open("quarantine");
    expect(started).toEqual(["private-browser", "antivirus", "performance"]);
    started.length = 0;
    suite.state.privateBrowserDeviceId = "device-1";
    suite.controller.refresh();
    expect(started).toEqual(["antivirus", "performance"]);
    started.length = 0;
    suite.state.privateBrowserModalOpen = true;
    suite.controller.refresh();
    expect(started).toEqual(["private-browser", "antivirus", "performance"]);
    started.length = 0;
    suite.frame.navigateSuite("store");
    expect(started).toEqual([]);
  });

  const everyRefresh = [
    "refreshBreachProtection",
    "refreshPasswordVault",
    "refreshPrivateBrowser",
    "refreshSafeEmail",
    "refreshAssistantLane",
    "refreshMlInbox",
    "refreshPhishingProtection",
    "refreshScamProtection",
    "refreshSafeWeb",
    "refreshSafeSms",
    "refreshThreatIntel",
    "refreshSecureCalendar",
    "refreshSecureFileEraser",
    "refreshDlp",
    "refreshRansomware",
    "refreshCloudBackup",
    "refreshIncidentResponse",
    "refreshWifiSecurity",
    "refreshVulnerabilityManagement",
    "refreshAntivirus",
    "refreshSmartFirewall",
    "refreshIdsIps",
    "refreshPerformanceModules",
  ] as const;

  // The account refresh repeats only the account-bound modules of the open page, Home's
  // performance refresh excepted, and the Private Browser wherever its modal is open.
  test.each([
    [
      "security",
      false,
      [
        "refreshBreachProtection",
        "refreshPrivateBrowser",
        "refreshSafeEmail",
        "refreshSafeWeb",
        "refreshSafeSms",
        "refreshSecureCalendar",
        "refreshSecureFileEraser",
        "refreshDlp",
        "refreshRansomware",
        "refreshCloudBackup",
        "refreshIncidentResponse",
        "refreshWifiSecurity",
        "refreshVulnerabilityManagement",
        "refreshSmartFirewall",
        "refreshIdsIps",
      ],
    ],
    ["home", false, ["refreshDlp", "refreshCloudBackup"]],
    ["performance-memory-cleaner", false, ["refreshPerformanceModules"]],
    ["identity", false, ["refreshBreachProtection"]],
    ["scam-protection", false, ["refreshPrivateBrowser", "refreshSafeEmail", "refreshSafeWeb", "refreshSafeSms"]],
    ["settings", false, []],
    ["settings", true, ["refreshPrivateBrowser"]],
    ["home", true, ["refreshPrivateBrowser", "refreshDlp", "refreshCloudBackup"]],
  ])(
    "an account refresh on %s (Private Browser modal open: %s) waits for %j in turn",
    async (page, modalOpen, expected) => {
      const suite = await startSuite();
      const done: string[] = [];
      let running = 0;
      let overlapped = false;
      suite.registry.provideRefreshes(
        Object.fromEntries(
          everyRefresh.map((name) => [
            name,
            async () => {
              overlapped ||= running > 0;
              running += 1;
              await new Promise((resolve) => setTimeout(resolve, 0));
              running -= 1;
              done.push(name);
            },
          ]),
        ),
      );
      suite.state.privateBrowserModalOpen = modalOpen;
      await (await import("../../../ui/src/suite/loaders")).refreshAccountModules(page);
      expect(done).toEqual(expected);
      expect(overlapped).toBe(false);
    },
  );
});

describe("the action dispatcher", () => {
  test("the nearest element with an action decides; disabled, unknown and plain clicks do nothing", async () => {
    const seen: [string, string | undefined][] = [];
    const suite = await startSuite();
    // Registered after the families, so the test page replaces the Store.
    const { registerPages, registerActions } = suite.registry;
    registerPages({
      store: () => `<section>
        <button type="button" data-suite-action="firewall-toggle-rule" data-id="outer" id="outer"><span id="inner">Go</span></button>
        <button type="button" data-suite-action="firewall-toggle-rule" data-id="off" disabled id="off">Off</button>
        <button type="button" data-suite-action="constructor" id="proto">x</button>
        <button type="button" data-suite-action="no-such-action" id="unknown">x</button>
        <p id="plain">text</p>
      </section>`,
    });
    registerActions({ "firewall-toggle-rule": async ({ id }) => void seen.push(["firewall-toggle-rule", id]) });
    suite.controller.open("store");
    await settle();
    const page = suite.host.firstElementChild;
    for (const id of ["inner", "off", "proto", "unknown", "plain"]) await suite.click(`#${id}`);
    expect(seen).toEqual([["firewall-toggle-rule", "outer"]]);
    // Nothing re-rendered the page.
    expect(suite.host.firstElementChild).toBe(page);
  });

  test("tabs and selections take only their listed values", async () => {
    const suite = await startSuite();
    suite.controller.open("settings");
    const act = async (action: string, data: Record<string, string>) => {
      const button = document.createElement("button");
      button.dataset.suiteAction = action;
      Object.assign(button.dataset, data);
      suite.host.append(button);
      button.click();
      await settle();
    };
    await act("settings-tab", { tab: "Privacy" });
    expect(suite.state.settingsTab).toBe("features");
    await act("settings-tab", { tab: "privacy" });
    expect(suite.host.querySelector(".suite-tab-row .active")?.textContent).toBe("Privacy");
    await act("home-panel", { tab: "inbox" });
    await act("antivirus-tab", { tab: "quarantine" });
    await act("browser-extension-install", { browser: "edge" });
    await act("browser-extension-install", { browser: "chrome" });
    expect([suite.state.homePanelTab, suite.state.antivirusTab, suite.state.browserExtensions.chrome]).toEqual([
      "inbox",
      "realtime",
      true,
    ]);
    expect(suite.state.inbox[0]!.detail).toBe("Chrome protection is now active.");
    await act("store-dot", { index: "x" });
    expect(suite.state.storeSlide).toBe(0);
    // Six offers make two slides.
    await act("store-next", {});
    await act("store-next", {});
    expect(suite.state.storeSlide).toBe(1);
    await act("swap-safe-web-device", {});
    await act("cleanup-cycle-schedule", {});
    await act("cleanup-cycle-schedule", {});
    await act("cleanup-cycle-schedule", {});
    expect([suite.state.selectedScamDevice, suite.state.cleanupScheduleIndex]).toEqual(["Warderlyn Travel MacBook", 0]);
    expect(suite.state.inbox[0]!.detail).toBe("New schedule: Weekly on Fridays at 10:32 AM.");
    await act("goto", { page: "Settings" });
    expect(suite.state.page).toBe("settings");
  });

  test("the store slides stop at the last slide the offers fill", async () => {
    const suite = await startSuite({
      before: ({ provideSuiteOperations }) => provideSuiteOperations({ storeOfferCount: () => 6 }),
    });
    suite.controller.open("store");
    const act = async (action: string, index?: string) => {
      const button = document.createElement("button");
      button.dataset.suiteAction = action;
      if (index !== undefined) button.dataset.index = index;
      suite.host.append(button);
      button.click();
      await settle();
    };
    await act("store-next");
    await act("store-next");
    expect(suite.state.storeSlide).toBe(1);
    await act("store-dot", "0");
    await act("store-dot", "5");
    expect(suite.state.storeSlide).toBe(1);
    await act("store-dot");
    await act("store-prev");
    expect(suite.state.storeSlide).toBe(0);
  });

  test("toggling expert mode switches the body class and Home at once, and logs the change", async () => {
    const suite = await startSuite();
    suite.state.settingsTab = "general";
    suite.controller.open("settings");
    await suite.click("[data-suite-action='toggle'][data-key='expert_mode']");
    expect([suite.state.toggles.expert_mode, document.body.classList.contains("expert-mode-enabled")]).toEqual([
      true,
      true,
    ]);
    expect([suite.state.inbox[0]!.title, suite.state.inbox[0]!.detail, suite.state.inbox[0]!.ctaPage]).toEqual([
      "Setting updated",
      "expert mode enabled.",
      "settings",
    ]);
    expect(suite.host.querySelector("[data-key='expert_mode']")?.getAttribute("aria-pressed")).toBe("true");
    await suite.click("[data-suite-nav='home']");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Protection Center");
    await suite.click("[data-suite-nav='settings']");
    await suite.click("[data-suite-action='toggle'][data-key='settings_menu_bar']");
    expect(suite.state.inbox[0]!.detail).toBe("settings menu bar disabled.");
  });

  test("the inbox keeps 8 entries and the activity list 18, newest first, sharing each entry", async () => {
    const suite = await startSuite();
    for (let index = 1; index <= 20; index++)
      suite.frame.logActivity(`Event ${index}`, "d", "info", index % 2 ? "settings" : undefined);
    expect(suite.state.inbox.map((entry) => entry.title)).toEqual(
      [20, 19, 18, 17, 16, 15, 14, 13].map((n) => `Event ${n}`),
    );
    expect(suite.state.activity).toHaveLength(18);
    expect(suite.state.activity.at(-1)!.title).toBe("Event 3");
    expect(suite.state.inbox[0]).toBe(suite.state.activity[0]);
    expect(suite.state.inbox[0]).not.toHaveProperty("ctaPage");
    expect([suite.state.inbox[1]!.ctaLabel, suite.state.inbox[1]!.ctaPage]).toEqual(["Open", "settings"]);
  });

  test("refresh-account waits for the account and the open page's refreshes; sign-out closes without the VPN hook", async () => {
    const order: string[] = [];
    const suite = await startSuite({
      api: {
        onRefreshAccount: async () => void order.push("account"),
        onSignOut: async () => void order.push("sign-out"),
      },
      before: ({ registerPages, provideRefreshes }) => {
        registerPages({
          performance: () =>
            `<button type="button" data-suite-action="refresh-account" id="refresh">R</button><button type="button" data-suite-action="sign-out" id="out">S</button>`,
        });
        provideRefreshes({
          refreshPerformanceModules: async () => void order.push("performance"),
          refreshSafeWeb: async () => void order.push("safe-web"),
        });
      },
    });
    suite.controller.open("performance");
    order.length = 0;
    await suite.click("#refresh");
    expect(order).toEqual(["account", "performance"]);
    expect(suite.state.inbox[0]!.title).toBe("Account refreshed");
    suite.calls.length = 0;
    await suite.click("#out");
    expect(order.at(-1)).toBe("sign-out");
    expect([suite.state.isOpen, window.location.hash]).toEqual([false, ""]);
    expect(suite.calls).toEqual(["onOpenStateChange(false)"]);
  });

  test("assistant-fill-brief fills and focuses the prompt without a render", async () => {
    const suite = await startSuite({
      before: ({ registerPages }) =>
        registerPages({
          diagnostics: () =>
            `<textarea id="suite-assistant-prompt"></textarea><button type="button" data-suite-action="assistant-fill-brief" id="fill">B</button>`,
        }),
    });
    suite.controller.open("diagnostics");
    await settle();
    // Every render stores the suite state, so a write is the trace of a render.
    const render = vi.spyOn(Storage.prototype, "setItem");
    try {
      await suite.click("#fill");
      const prompt = document.getElementById("suite-assistant-prompt") as HTMLTextAreaElement;
      expect(prompt.value).toMatch(/^Brief the current desktop protection posture/);
      expect([document.activeElement === prompt, prompt.selectionStart]).toEqual([true, prompt.value.length]);
      expect(render).not.toHaveBeenCalled();
    } finally {
      render.mockRestore();
    }
  });
});
