import { afterEach, describe, expect, test } from "vitest";
import {
  accountBillingPageHtml,
  accountDevicesPageHtml,
  accountPageHtml,
  accountSettingsPageHtml,
  accountSubscriptionPageHtml,
} from "../../../ui/src/suite/account/account-pages";
import { storePageHtml } from "../../../ui/src/suite/account/store";
import { pageState, pageView, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const profile = {
  name: "Jane Doe",
  email: "jane.doe@example.com",
  planName: "Warderlyn Deluxe",
  planStatus: "Active",
  seatsLabel: "1 protected Mac • Japan",
  syncProvider: "iCloud",
  creditBalanceText: "$12.34 credit balance",
};

const storeCards = (root: ParentNode) => texts(root, ".suite-store-carousel .suite-store-card h4");

describe("store page", () => {
  test.each([
    [0, ["Priority Support Desk", "Warderlyn Plus", "Identity Advisor"], [true, false], [true, false]],
    [1, ["Privacy Monitor", "Remote Tune-up", "Home Title Watch"], [false, true], [false, true]],
  ])("slide %i shows its three offers; the arrows stop at the ends", (slide, titles, [prevOff, nextOff], dots) => {
    const page = renderPage(storePageHtml, pageState({ storeSlide: slide }));
    expect(storeCards(page)).toEqual(titles);
    const arrow = (action: string) =>
      page.querySelector<HTMLButtonElement>(`[data-suite-action='${action}']`)!.disabled;
    expect([arrow("store-prev"), arrow("store-next")]).toEqual([prevOff, nextOff]);
    const dotButtons = [...page.querySelectorAll<HTMLElement>(".suite-dots button")];
    expect(dotButtons.map((dot) => dot.classList.contains("active"))).toEqual(dots);
    expect(dotButtons.map((dot) => [dot.dataset.index, dot.getAttribute("aria-label")])).toEqual([
      ["0", "Slide 1"],
      ["1", "Slide 2"],
    ]);
  });

  test("offers carry their request buttons; only Identity Advisor has a badge", () => {
    const page = renderPage(storePageHtml);
    expect(
      [...page.querySelectorAll<HTMLElement>(".suite-store-card button")].map((button) => [
        button.dataset.suiteAction,
        button.dataset.item,
        button.textContent,
      ]),
    ).toEqual([
      ["store-request", "support-desk", "Start request"],
      ["store-request", "upgrade-offer", "Review upgrade"],
      ["store-request", "identity-advisor", "Enabled"],
    ]);
    expect(texts(page, ".suite-store-card .suite-badge.subscribed")).toEqual(["subscribed"]);
    const hero = page.querySelector(".suite-store-hero")!;
    expect([hero.querySelector("h3")?.textContent, hero.querySelector(".suite-hero-icon")?.textContent]).toEqual([
      "Warderlyn Plus",
      "ADD",
    ]);
    expect(hero.querySelector<HTMLElement>(".suite-cta")!.dataset.item).toBe("upgrade-offer");
  });

  test("the carousel moves within its slides, and a dot that is no number does nothing", async () => {
    const suite = await startSuite();
    suite.controller.open("store");
    await suite.click("[data-suite-action='store-dot'][data-index='1']");
    expect([suite.state.storeSlide, storeCards(suite.host)[0]]).toEqual([1, "Privacy Monitor"]);
    suite.host.querySelector<HTMLButtonElement>("[data-suite-action='store-next']")!.disabled = false;
    await suite.click("[data-suite-action='store-next']");
    expect(suite.state.storeSlide).toBe(1);
    await suite.click("[data-suite-action='store-prev']");
    expect(suite.state.storeSlide).toBe(0);
    suite.host.querySelector<HTMLElement>("[data-suite-action='store-dot']")!.dataset.index = "two";
    await suite.click("[data-suite-action='store-dot']");
    expect(suite.state.storeSlide).toBe(0);
    await suite.click("[data-suite-action='store-next']");
    expect(suite.stored().storeSlide).toBe(1);
  });
});

describe("store requests", () => {
  test("Privacy Monitor turns AntiTrack on; Remote Tune-up is only queued", async () => {
    const suite = await startSuite();
    suite.controller.open("store");
    await suite.click("[data-suite-action='store-next']");
    await suite.click("[data-item='privacy-monitor']");
    expect(suite.state.antitrackEnabled).toBe(true);
    expect(suite.state.inbox[0]).toMatchObject({
      title: "Privacy Monitor enabled",
      detail: "AntiTrack and privacy monitoring were activated together.",
      tone: "success",
      ctaPage: "antitrack",
    });
    await suite.click("[data-item='remote-tuneup']");
    expect(suite.state.inbox[0]).toMatchObject({
      title: "Store action queued",
      detail: "Remote Tune-up was routed into your workflow inbox.",
      tone: "info",
      ctaPage: "store",
    });
    expect([suite.state.page, suite.state.activity[0]!.title]).toEqual(["store", "Store action queued"]);
  });

  test.each([
    ["the hero's Continue", "store", ".suite-store-hero [data-item='upgrade-offer']"],
    ["Review Plus on the Subscription page", "account-subscription", "[data-item='upgrade-offer']"],
  ])("%s logs the upgrade review and lands on the Subscription page", async (_case, start, selector) => {
    const suite = await startSuite();
    suite.controller.open(start);
    await suite.click(selector);
    expect(suite.state.page).toBe("account-subscription");
    expect(suite.host.querySelector("h2")?.textContent).toBe("Subscription");
    expect(suite.state.inbox[0]).toMatchObject({
      title: "Upgrade review opened",
      detail: "Warderlyn Plus benefits were added to your account workflow queue.",
      ctaPage: "account-subscription",
    });
  });

  test("an unknown offer is queued as the selected offer", async () => {
    const suite = await startSuite();
    suite.controller.open("store");
    suite.host.querySelector<HTMLElement>("[data-item='support-desk']")!.dataset.item = "gift-card";
    await suite.click("[data-item='gift-card']");
    expect(suite.state.inbox[0]!.detail).toBe("Selected offer was routed into your workflow inbox.");
  });
});

describe("account pages", () => {
  const rows = (root: ParentNode, selector: string) =>
    [...root.querySelectorAll(selector)].map((row) =>
      [...row.children].map((cell) => cell.textContent?.trim().replace(/\s+/g, " ")),
    );

  test("the overview shows the profile and leads to each account page", () => {
    const page = renderPage(accountPageHtml, pageState(), pageView({ account: profile }));
    expect([
      texts(page, ".suite-page-head h2"),
      texts(page, ".suite-page-head p"),
      texts(page, ".suite-badge.subscribed"),
    ]).toEqual([["Jane Doe"], ["jane.doe@example.com"], ["Active"]]);
    expect(texts(page, ".account-hero p")).toEqual(["Warderlyn Deluxe • Active"]);
    expect(rows(page, ".suite-table-row")).toEqual([
      ["Subscription", "Open"],
      ["Profile settings", "Open"],
      ["Billing information", "See more"],
      ["Manage devices", "Open"],
      ["Credits", "$12.34 credit balance"],
      ["Sign out", "Sign out"],
    ]);
    expect(
      [...page.querySelectorAll<HTMLElement>(".suite-table-row button")].map(
        (button) => button.dataset.page ?? button.dataset.suiteAction,
      ),
    ).toEqual(["account-subscription", "account-settings", "account-billing", "account-devices", "sign-out"]);
  });

  test.each([
    [
      accountSubscriptionPageHtml,
      [
        ["Plan", "Warderlyn Deluxe"],
        ["Status", "Active"],
        ["Seat usage", "1 protected Mac • Japan"],
        ["Upgrade path", "Review Plus"],
      ],
    ],
    [
      accountSettingsPageHtml,
      [
        ["Name", "Jane Doe"],
        ["Email", "jane.doe@example.com"],
        ["Device connection", "iCloud"],
        ["Support handoff", "Open diagnostics"],
      ],
    ],
    [
      accountBillingPageHtml,
      [
        ["Plan", "Warderlyn Deluxe"],
        ["Status", "Active"],
        ["Credit balance", "$12.34 credit balance"],
        ["Support case", "No active case"],
      ],
    ],
  ])("%o lists the profile", (renderer, shown) => {
    expect(rows(renderPage(renderer, pageState(), pageView({ account: profile })), ".suite-list-row")).toEqual(shown);
  });

  test("billing names an open support case; both refresh buttons refresh the account", () => {
    const state = pageState({ supportReport: { status: "sent", reference: "WRD-2026-0042" } });
    const billing = renderPage(accountBillingPageHtml, state, pageView({ account: profile }));
    expect(rows(billing, ".suite-list-row").at(-1)).toEqual(["Support case", "WRD-2026-0042"]);
    for (const renderer of [accountBillingPageHtml, accountSubscriptionPageHtml]) {
      const head = renderPage(renderer).querySelector(".suite-page-head.inline [data-suite-action]");
      expect(head?.getAttribute("data-suite-action")).toBe("refresh-account");
    }
  });

  test("devices: the focused one leads to its Safe Web page, the others to Safe Web", () => {
    const page = renderPage(accountDevicesPageHtml, pageState({ selectedScamDevice: "Warderlyn Travel MacBook" }));
    expect(
      [...page.querySelectorAll(".suite-list-row")].map((row) => [
        row.querySelector("strong")?.textContent,
        row.querySelector("p")?.textContent,
        row.querySelector<HTMLElement>("button")?.dataset.page,
      ]),
    ).toEqual([
      ["Dovrins MacBook Pro", "Linked device profile", "safe-web"],
      ["Warderlyn Travel MacBook", "Current device focus", "safe-web-device"],
      ["Elswyths iPhone", "Linked device profile", "safe-web"],
    ]);
  });

  test("profile texts with markup stay text on every account page", () => {
    const account = Object.fromEntries(Object.keys(profile).map((key) => [key, `${hostile}${key}`])) as typeof profile;
    const state = pageState({ supportReport: { status: "sent", reference: hostile } });
    for (const renderer of [
      accountPageHtml,
      accountSubscriptionPageHtml,
      accountSettingsPageHtml,
      accountBillingPageHtml,
    ]) {
      const page = renderPage(renderer, state, pageView({ account }));
      expect(injectedNodes(page)).toEqual([]);
      expect(page.textContent).toContain(hostile);
    }
  });

  test("the profile follows the main page at each render, and Refresh runs one account refresh", async () => {
    let current = { ...profile };
    const refreshed: string[] = [];
    const suite = await startSuite({
      api: {
        getAccountProfile: () => current,
        onRefreshAccount: async () => {
          refreshed.push("sync");
          current = { ...current, seatsLabel: "Session locked" };
        },
      },
    });
    suite.controller.open("account-subscription");
    expect(suite.host.textContent).toContain("1 protected Mac • Japan");
    await suite.click("[data-suite-action='refresh-account']");
    expect(refreshed).toEqual(["sync"]);
    expect(suite.host.textContent).toContain("Session locked");
    expect(suite.state.inbox[0]!.title).toBe("Account refreshed");
  });
});
