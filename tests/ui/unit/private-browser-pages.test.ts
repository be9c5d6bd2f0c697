// The Private Browser modal, the Privacy hub, AntiTrack and Browser Extensions: what they show
// for each state, and the modal's actions in the running suite against a fake secure browser.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { PrivateBrowserState } from "../../../ui/src/contracts/suite/private-browser";
import { antitrackPageHtml } from "../../../ui/src/suite/general/toggle-workflow";
import { homePageHtml } from "../../../ui/src/suite/general/home";
import { privateBrowserModalHtml } from "../../../ui/src/suite/private-browser/modal";
import { browserExtensionsPageHtml, privacyPageHtml } from "../../../ui/src/suite/private-browser/pages";
import type { SuiteState } from "../../../ui/src/suite/state";
import { expertState, pageState, pageView, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite, type StartedSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const deviceId = "desktop-webkit-1111-this-mac";
const installation = { device_id: deviceId, browser_family: "webkit", status: "ready" };
const session = {
  id: "pbs-1",
  device_id: deviceId,
  browser_family: "webkit",
  status: "active",
  policy_mode: "hardened",
  privacy_actions_applied: 3,
  blocked_events: 1,
};
const policyReply = {
  version: 4,
  policy: {
    enabled: true,
    mode: "balanced",
    session: { private_mode_required: true, clear_data_on_exit: false },
    privacy: { tracker_blocking: "strict" },
  },
};
const controlPlane = { defaults: { mode: "lockdown" }, supported_browser_families: ["webkit", "gecko"] };
const event = (domain: string, decision: string) => ({
  device_id: deviceId,
  browser_family: "webkit",
  domain,
  verdict: "known_tracker",
  risk_score: 86,
  decision,
});

const modal = (overrides: Partial<SuiteState>) =>
  renderPage(() => privateBrowserModalHtml(pageState({ privateBrowserModalOpen: true, ...overrides })));

const facts = (root: ParentNode) => texts(root, ".suite-card-list .suite-list-row.compact strong");

/** Each modal button's label and whether it can be pressed. */
const buttons = (root: ParentNode): Record<string, [string | null, boolean]> =>
  Object.fromEntries(
    [...root.querySelectorAll<HTMLButtonElement>(".suite-modal-actions button")].map((button) => [
      button.dataset.suiteAction,
      [button.textContent, !button.disabled],
    ]),
  );

describe("the Private Browser modal", () => {
  test("draws nothing while closed", () => {
    expect(privateBrowserModalHtml(pageState({ privateBrowserInstallations: [installation] }))).toBe("");
  });

  test.each([
    ["nothing loaded", {}, ["Not prepared", "Idle", "--", "0", "0"], ["Prepare", true], false, false],
    [
      "an installation without a session",
      { privateBrowserInstallations: [installation] },
      ["ready", "Idle", "webkit", "0", "0"],
      ["Re-prepare", true],
      true,
      false,
    ],
    [
      "an active session",
      {
        privateBrowserInstallations: [installation],
        privateBrowserSessions: [{ ...session, status: "ended", policy_mode: "lockdown" }, session],
        privateBrowserEvents: [event("a.example", "block"), event("b.example", "allow"), event("c", "block")],
      },
      ["ready", "Active (Hardened)", "webkit", "2", "3"],
      ["Re-prepare", true],
      false,
      true,
    ],
  ])("%s: its facts and which of the session buttons can be pressed", (_, state, shown, prepare, start, end) => {
    const root = modal({ privateBrowserDeviceId: deviceId, privateBrowserBrowserFamily: "", ...state });
    expect(facts(root)).toEqual(shown);
    const pressable = buttons(root);
    expect(pressable["private-browser-prepare"]).toEqual(prepare);
    expect(pressable["private-browser-start"]![1]).toBe(start);
    expect(pressable["private-browser-end"]![1]).toBe(end);
  });

  test("the policy buttons and summary read the policy, with the control plane's mode as the fallback", () => {
    const policy = { ...policyReply.policy, enabled: undefined, mode: undefined };
    const root = modal({ privateBrowserPolicy: { version: 4, policy }, privateBrowserControlPlane: controlPlane });
    expect(texts(root, ".suite-private-browser-summary p")).toEqual([
      "Private Browser is available for managed risky browsing on this Mac.",
      "Mode Lockdown \u2022 Strict tracker blocking",
      "Private mode required \u2022 clear on exit disabled",
      "Supported browsers: webkit, gecko",
    ]);
    expect(buttons(root)).toMatchObject({
      "private-browser-toggle-enabled": ["Pause", true],
      "private-browser-cycle-mode": ["Mode: Unknown", true],
      "private-browser-toggle-private-mode": ["Private mode: on", true],
      "private-browser-toggle-clear-on-exit": ["Clear on exit: off", true],
    });
    const paused = modal({ privateBrowserPolicy: { version: 4, policy: { ...policyReply.policy, enabled: false } } });
    expect(buttons(paused)["private-browser-toggle-enabled"]).toEqual(["Enable", true]);
    expect(texts(paused, ".suite-private-browser-summary p").slice(1)).toEqual([
      "Mode Balanced \u2022 Strict tracker blocking",
      "Private mode required \u2022 clear on exit disabled",
      "Supported browsers: Unavailable",
    ]);
  });

  test("while loading only Close can be pressed; without a policy its four buttons cannot", () => {
    const loading = buttons(
      modal({
        privateBrowserInstalling: true,
        privateBrowserInstallations: [installation],
        privateBrowserSessions: [session],
        privateBrowserPolicy: policyReply,
      }),
    );
    expect(Object.entries(loading).filter(([, [, pressable]]) => pressable)).toEqual([
      ["close-private-browser-modal", ["Close", true]],
    ]);
    const noPolicy = buttons(modal({ privateBrowserPolicy: { version: 4, policy: "none" } }));
    expect(
      [
        "private-browser-toggle-enabled",
        "private-browser-cycle-mode",
        "private-browser-toggle-private-mode",
        "private-browser-toggle-clear-on-exit",
      ].map((action) => noPolicy[action]![1]),
    ).toEqual([false, false, false, false]);
    expect(noPolicy["private-browser-refresh"]).toEqual(["Refresh", true]);
  });

  test("recent events: the first six with their verdict, risk and decision, or the empty line", () => {
    const events = Array.from({ length: 8 }, (_, index) => event(`site-${index}.example`, "block"));
    const root = modal({ privateBrowserEvents: events });
    const rows = [...root.querySelectorAll(".suite-private-browser-events .suite-list-row")];
    expect(rows).toHaveLength(6);
    expect(texts(rows[0]!, "strong")).toEqual(["site-0.example", "BLOCK"]);
    expect(texts(rows[0]!, "p")).toEqual(["Known Tracker \u2022 risk 86"]);
    expect(modal({}).textContent).toContain("No Private Browser events have been recorded for this Mac yet.");
  });

  test("agent texts are shown as text", () => {
    const marked = {
      device_id: deviceId,
      browser_family: "webkit",
      status: hostile,
      domain: hostile,
      verdict: hostile,
      decision: hostile,
      policy_mode: hostile,
    };
    const root = modal({
      privateBrowserDeviceId: deviceId,
      privateBrowserInstallations: [marked],
      privateBrowserSessions: [{ ...marked, status: "active" }],
      privateBrowserEvents: [marked],
      privateBrowserControlPlane: { supported_browser_families: [hostile] },
      privateBrowserPolicy: { version: 1, policy: { mode: hostile, privacy: { tracker_blocking: hostile } } },
      privateBrowserMessage: hostile,
    });
    expect(injectedNodes(root)).toEqual([]);
    expect(root.textContent).toContain(hostile);
  });
});

/** A secure browser that answers every member with its state, which a test may change. */
function secureBrowser(initial: Partial<PrivateBrowserState> = {}) {
  const service = {
    state: {
      deviceId,
      browserFamily: "webkit",
      controlPlane,
      policy: structuredClone(policyReply),
      installations: [],
      sessions: [],
      events: [],
      ...initial,
    } as PrivateBrowserState,
    calls: [] as unknown[][],
    failing: new Set<string>(),
  };
  const member =
    (name: string, change: (...args: never[]) => void = () => {}) =>
    async (...args: never[]) => {
      service.calls.push([name, ...args]);
      if (service.failing.has(name)) throw "local-agent unavailable";
      change(...args);
      return structuredClone(service.state);
    };
  const api = {
    loadPrivateBrowserState: member("load"),
    preparePrivateBrowser: member("prepare", () => void (service.state.installations = [installation])),
    startPrivateBrowserSession: member("start", () => void (service.state.sessions = [session])),
    endPrivateBrowserSession: member("end", () => void (service.state.sessions = [{ ...session, status: "ended" }])),
    setPrivateBrowserEnabled: member("enabled"),
    cyclePrivateBrowserMode: member("mode"),
    togglePrivateBrowserPrivateMode: member("private-mode"),
    togglePrivateBrowserClearOnExit: member("clear-on-exit"),
  };
  return { service, api };
}

type OpenedSuite = StartedSuite & { service: ReturnType<typeof secureBrowser>["service"] };

/** The suite open on `page` with the modal opened from the Privacy hub's button and its loads done. */
async function openModal(initial?: Partial<PrivateBrowserState>, page = "privacy"): Promise<OpenedSuite> {
  const { service, api } = secureBrowser(initial);
  const suite = await startSuite({ api });
  suite.controller.open("privacy");
  await suite.click("[data-suite-action='open-private-browser-modal']");
  if (page !== "privacy") suite.frame.navigateSuite(page);
  service.calls.length = 0;
  return Object.assign(suite, { service });
}

const line = (suite: StartedSuite) => suite.state.privateBrowserMessage;
const logged = (suite: StartedSuite) =>
  suite.state.activity.map((entry) => [entry.title, entry.detail, entry.tone, entry.ctaPage]);

describe("the session life cycle in the running suite", () => {
  test("prepare, start and end: each applies the new state, says so and is logged for the Privacy page", async () => {
    const suite = await openModal();
    expect(suite.state.privateBrowserModalOpen).toBe(true);
    expect(line(suite)).toBe("Private Browser is available for managed risky browsing on this Mac.");
    await suite.click("[data-suite-action='private-browser-prepare']");
    expect([line(suite), suite.state.privateBrowserInstalled]).toEqual([
      "Private Browser prepared for this Mac.",
      true,
    ]);
    await suite.click("[data-suite-action='private-browser-start']");
    expect(line(suite)).toBe("Private Browser session started.");
    expect(facts(suite.host)[1]).toBe("Active (Hardened)");
    await suite.click("[data-suite-action='private-browser-end']");
    expect(line(suite)).toBe("Private Browser session ended.");
    expect(suite.service.calls).toEqual([["prepare"], ["start"], ["end", "pbs-1"]]);
    expect(facts(suite.host)[1]).toBe("Idle");
    expect(logged(suite).slice(0, 3)).toEqual([
      ["Private Browser session ended", "Managed browsing was closed on this Mac.", "info", "privacy"],
      ["Private Browser session started", "Managed browsing is active on this Mac.", "success", "privacy"],
      ["Private Browser prepared", "Desktop protected browsing is ready for managed sessions.", "success", "privacy"],
    ]);
    expect(suite.stored().privateBrowserInstalled).toBe(true);
  });

  test.each([
    [
      "prepare",
      "private-browser-prepare",
      "Private Browser could not be prepared. Check your connection and try again.",
    ],
    [
      "start",
      "private-browser-start",
      "Private Browser could not start that session. Check your connection and try again.",
    ],
    ["end", "private-browser-end", "Private Browser could not end that session. Check your connection and try again."],
    [
      "enabled",
      "private-browser-toggle-enabled",
      "Private Browser could not save that update. Check your connection and try again.",
    ],
  ])("a failed %s shows its sentence, keeps the state and logs nothing", async (member, action, sentence) => {
    const suite = await openModal({ installations: [installation], sessions: member === "end" ? [session] : [] });
    if (member === "start") suite.state.privateBrowserSessions = [];
    const activity = suite.state.activity.length;
    const before = [suite.state.privateBrowserInstallations, suite.state.privateBrowserSessions];
    suite.service.failing.add(member);
    await suite.click(`[data-suite-action='${action}']`);
    expect(line(suite)).toBe(sentence);
    expect([suite.state.privateBrowserInstallations, suite.state.privateBrowserSessions]).toEqual(before);
    expect([suite.state.activity.length, suite.state.privateBrowserInstalling]).toEqual([activity, false]);
  });

  test("End without an active session says so and sends nothing", async () => {
    const suite = await openModal({ installations: [installation] });
    // The button is disabled then; the action is reached all the same by a render in between.
    await suite.registry.actionHandlers["private-browser-end"]!({}, document.body);
    expect(line(suite)).toBe("No active Private Browser session is running on this Mac.");
    expect(suite.service.calls).toEqual([]);
  });

  test("the status line prefers the active session, then the installation's family", async () => {
    const suite = await openModal({ installations: [{ ...installation, browser_family: "" }] });
    expect(line(suite)).toBe("Private Browser prepared for this Mac.");
    suite.service.state.sessions = [session];
    await suite.click("[data-suite-action='private-browser-refresh']");
    expect(line(suite)).toBe("Session active in Hardened mode.");
  });

  test("a failed refresh keeps the state and the line it had", async () => {
    const suite = await openModal({ installations: [installation] });
    suite.service.failing.add("load");
    await suite.click("[data-suite-action='private-browser-refresh']");
    expect([line(suite), suite.state.privateBrowserInstallations]).toEqual([
      "Private Browser prepared for webkit.",
      [installation],
    ]);
    expect(suite.state.privateBrowserInstalling).toBe(false);
  });
});

describe("the policy buttons in the running suite", () => {
  const policyWith = (policy: Record<string, unknown>) => ({
    version: 4,
    policy: { ...policyReply.policy, ...policy },
  });

  test.each([
    // A policy that does not say whether it is enabled reads "Pause", and pressing it pauses.
    [{ enabled: undefined }, false, "Private Browser protection paused.", "Private Browser paused", "info"],
    [{ enabled: true }, false, "Private Browser protection paused.", "Private Browser paused", "info"],
    [{ enabled: false }, true, "Private Browser protection enabled.", "Private Browser enabled", "success"],
  ])("enabled %j: the button sends %s", async (policy, sent, message, title, tone) => {
    const suite = await openModal({ policy: policyWith(policy) });
    const button = suite.host.querySelector("[data-suite-action='private-browser-toggle-enabled']")!;
    expect(button.textContent).toBe(sent ? "Enable" : "Pause");
    await suite.click("[data-suite-action='private-browser-toggle-enabled']");
    expect(suite.service.calls).toEqual([["enabled", sent]]);
    expect([line(suite), logged(suite)[0]!.slice(0, 1), logged(suite)[0]![2]]).toEqual([message, [title], tone]);
  });

  test.each([
    [
      "private-browser-cycle-mode",
      { mode: "lockdown" },
      "Private Browser mode set to Balanced.",
      "Managed browsing now defaults to Balanced mode on this Mac.",
      "success",
    ],
    [
      "private-browser-cycle-mode",
      { mode: "odd" },
      "Private Browser mode set to Balanced.",
      "Managed browsing now defaults to Balanced mode on this Mac.",
      "success",
    ],
    [
      "private-browser-cycle-mode",
      { mode: "hardened" },
      "Private Browser mode set to Lockdown.",
      "Managed browsing now defaults to Lockdown mode on this Mac.",
      "success",
    ],
    [
      "private-browser-toggle-private-mode",
      {},
      "Private mode requirement disabled.",
      "Managed browsing no longer requires private windows by default.",
      "info",
    ],
    [
      "private-browser-toggle-private-mode",
      { session: {} },
      "Private mode requirement enabled.",
      "Managed browsing now requires private windows by default.",
      "success",
    ],
    [
      "private-browser-toggle-clear-on-exit",
      {},
      "Clear-on-exit enabled.",
      "Private Browser now clears local data automatically on exit.",
      "success",
    ],
    [
      "private-browser-toggle-clear-on-exit",
      { session: { clear_data_on_exit: true } },
      "Clear-on-exit disabled.",
      "Private Browser no longer clears local data automatically on exit.",
      "info",
    ],
  ])("%s with %j says what changed", async (action, policy, message, detail, tone) => {
    const suite = await openModal({ policy: policyWith(policy) });
    await suite.click(`[data-suite-action='${action}']`);
    expect(line(suite)).toBe(message);
    expect(logged(suite)[0]!.slice(1)).toEqual([detail, tone, "privacy"]);
  });
});

describe("the Privacy hub", () => {
  const cards = (root: ParentNode) =>
    [...root.querySelectorAll(".suite-three-col .suite-card")].map((card) => [
      card.querySelector("p")?.textContent,
      card.querySelector("button")?.textContent,
      card.querySelector(".suite-muted-row")?.textContent,
      card.querySelector(".suite-muted-row")?.className,
    ]);

  test("the VPN and AntiTrack cards follow the route and the flag", () => {
    const off = cards(renderPage(privacyPageHtml, pageState(), pageView({ connected: false, region: "Japan" })));
    expect(off.slice(0, 2)).toEqual([
      ["Launch the VPN deck to secure the current route.", "Open VPN Deck", "VPN is off", "suite-muted-row warn"],
      [
        "Reduce fingerprinting and tracker visibility across the web.",
        "Install",
        "Not installed",
        "suite-muted-row warn",
      ],
    ]);
    const on = cards(
      renderPage(
        privacyPageHtml,
        pageState({ antitrackEnabled: true }),
        pageView({ connected: true, region: "Japan" }),
      ),
    );
    expect(on.slice(0, 2)).toEqual([
      ["Connected through Japan.", "Open VPN Deck", "VPN is on", "suite-muted-row ok"],
      ["Tracker-deflection workflow is active.", "Manage", "Installed", "suite-muted-row ok"],
    ]);
  });

  test.each([
    [
      "nothing",
      {},
      [
        "Prepare a managed browser session before opening risky sites.",
        "Prepare",
        "Not prepared",
        "suite-muted-row warn",
      ],
    ],
    [
      "an installation",
      { privateBrowserInstallations: [installation], privateBrowserPolicy: policyReply },
      ["Prepared with Strict tracker blocking.", "Manage", "State ready", "suite-muted-row ok"],
    ],
    [
      "a session",
      { privateBrowserInstallations: [installation], privateBrowserSessions: [session] },
      ["Session active in Hardened mode.", "Manage", "1 blocked events", "suite-muted-row ok"],
    ],
  ])("the Private Browser card with %s", (_, state, card) => {
    const root = renderPage(privacyPageHtml, pageState({ privateBrowserDeviceId: deviceId, ...state }));
    expect(cards(root)[2]).toEqual(card);
  });

  test("the Privacy hub's button opens the modal over it and loads the private browser", async () => {
    const suite = await openModal({ installations: [installation] });
    expect(suite.host.querySelector(".suite-private-browser-modal h3")?.textContent).toBe("Private Browser");
    expect(cards(suite.host)[2]!.slice(0, 3)).toEqual([
      "Prepared with Strict tracker blocking.",
      "Manage",
      "State ready",
    ]);
    await suite.click("[data-suite-action='close-private-browser-modal']");
    expect(suite.host.querySelector(".suite-private-browser-modal")).toBeNull();
  });
});

describe("AntiTrack and Browser Extensions", () => {
  test("AntiTrack pressed twice ends where it started, with an enabled and a paused entry", async () => {
    const suite = await startSuite();
    suite.controller.open("antitrack");
    const button = () => suite.host.querySelector("[data-suite-action='toggle-antitrack']")!.textContent;
    expect(button()).toBe("Install AntiTrack");
    await suite.click("[data-suite-action='toggle-antitrack']");
    expect([suite.state.antitrackEnabled, button(), suite.stored().antitrackEnabled]).toEqual([
      true,
      "Pause AntiTrack",
      true,
    ]);
    await suite.click("[data-suite-action='toggle-antitrack']");
    expect(suite.state.antitrackEnabled).toBe(false);
    expect(logged(suite).slice(0, 2)).toEqual([
      ["AntiTrack paused", "AntiTrack workflow was paused and logged to security history.", "warn", "antitrack"],
      [
        "AntiTrack enabled",
        "AntiTrack workflow is now active and available from Protection Center.",
        "success",
        "antitrack",
      ],
    ]);
    expect(texts(renderPage(antitrackPageHtml, pageState({ antitrackEnabled: true })), "h3")).toContain(
      "Protection enabled",
    );
  });

  test("each browser's card, and installing Chrome raises Home's count by one", async () => {
    const extensionCards = (root: ParentNode) =>
      [...root.querySelectorAll(".suite-card")].map((card) => [
        card.querySelector(".suite-feature-icon")?.textContent,
        card.querySelector("h3")?.textContent,
        card.querySelector("button")?.textContent,
        card.querySelector(".suite-muted-row")?.textContent,
      ]);
    expect(extensionCards(renderPage(browserExtensionsPageHtml))).toEqual([
      ["SAF", "Safari", "Reinstall", "Protected"],
      ["CHR", "Chrome", "Install", "Pending"],
      ["FIR", "Firefox", "Install", "Pending"],
    ]);
    const suite = await startSuite();
    suite.controller.open("browser-extensions");
    await suite.click("[data-suite-action='browser-extension-install'][data-browser='chrome']");
    expect(suite.state.browserExtensions).toEqual({ safari: true, chrome: true, firefox: false });
    expect(extensionCards(suite.host)[1]).toEqual(["CHR", "Chrome", "Reinstall", "Protected"]);
    expect(
      renderPage(homePageHtml, expertState({ browserExtensions: suite.state.browserExtensions })).textContent,
    ).toContain("2 of 3 browser protections installed");
  });
});
