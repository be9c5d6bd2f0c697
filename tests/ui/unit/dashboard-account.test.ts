import { afterEach, describe, expect, test, vi } from "vitest";
import { loadDashboard } from "./dashboard-harness";

afterEach(() => vi.restoreAllMocks());

describe("account helpers", () => {
  test.each([
    ["subscription tier with blanks", { subscription: { tier: "  Pro " }, plan: { tier: "free" } }, "pro"],
    [
      "plan tier when the subscription has none",
      { subscription: { tier: " " }, plan: { tier: "Enterprise", key: "x" } },
      "enterprise",
    ],
    ["plan key last", { plan: { key: "enterprise-annual" } }, "enterprise-annual"],
    ["nothing usable", { subscription: { tier: 3 }, plan: {} }, null],
  ])("accountPlanTier: %s", async (_name, summary, tier) => {
    const { account } = await loadDashboard({});
    expect(account.accountPlanTier(summary)).toBe(tier);
  });

  test.each([
    [{ subscription: { tier: "PRO" } }, "", "pro", true],
    [{ plan: { key: "enterprise-annual" } }, "free", "free", false],
    [{ plan: { tier: "free" } }, "free", "free", false],
    [null, "pro", "pro", false],
  ])("adoptAccountPlanTier of %j over %j keeps %j", async (summary, before, after, changed) => {
    const { account, prefs } = await loadDashboard({}, { preferences: { planTier: before } });
    expect(account.adoptAccountPlanTier(summary)).toBe(changed);
    expect(prefs().planTier).toBe(after);
  });

  test("accountEmail prefers the hint, then the account's contact address, then the stored one", async () => {
    const { account, state } = await loadDashboard({}, { preferences: { email: "Stored@Example.com" } });
    expect(account.accountEmail("  Hint@Example.COM ")).toBe("hint@example.com");
    expect(account.accountEmail()).toBe("stored@example.com");
    state.frameState.accountSummarySnapshot = { contact_email: " Contact@Example.com" };
    expect(account.accountEmail()).toBe("contact@example.com");
  });
});

describe("account profile handed to the suite", () => {
  const summary = {
    subscription: { status: "past_due", tier: "pro" },
    plan: { name: "  Warderlyn Deluxe " },
    credit_balance_cents: 1234,
    sync_provider: "iCloud",
    contact_email: "jane_doe-smith@example.com",
  };

  test.each([
    [
      "a full summary, signed in and connected",
      { summary, passed: true, connected: true },
      {
        name: "Jane Doe Smith",
        email: "jane_doe-smith@example.com",
        planName: "Warderlyn Deluxe",
        planStatus: "Past Due",
        seatsLabel: "1 protected Mac • Japan",
        syncProvider: "iCloud",
        creditBalanceText: "$12.34 credit balance",
      },
    ],
    [
      "nothing known, gate locked",
      { summary: null, passed: false, connected: false },
      {
        name: "Account",
        email: "Secure desktop access",
        planName: "Warderlyn Free",
        planStatus: "Locked",
        seatsLabel: "Session locked",
        syncProvider: "Warderlyn Desktop",
        creditBalanceText: "Included in plan",
      },
    ],
    [
      "a tier without a plan name, signed in and idle",
      { summary: { subscription: { tier: "enterprise" }, credit_balance_cents: 0 }, passed: true, connected: false },
      {
        name: "Account",
        email: "Secure desktop access",
        planName: "Warderlyn Enterprise",
        planStatus: "Protected",
        seatsLabel: "1 protected Mac",
        syncProvider: "Warderlyn Desktop",
        creditBalanceText: "Included in plan",
      },
    ],
  ])("%s", async (_name, given, profile) => {
    const preferences = given.passed ? { authGatePassed: true, authMethod: "session" } : {};
    const { account, state } = await loadDashboard({}, { preferences: { ...preferences, lastCountry: "jp" } });
    state.frameState.accountSummarySnapshot = given.summary;
    state.routeState.agentStatusSnapshot = { connected: given.connected };
    expect(account.suiteAccountProfile()).toEqual(profile);
  });

  test("the stored tier names the plan when the summary gives none", async () => {
    const { account } = await loadDashboard({}, { preferences: { planTier: "pro" } });
    expect(account.suiteAccountProfile().planName).toBe("Warderlyn Pro");
  });
});

describe("browser hand-off addresses", () => {
  test("return to the agent's hand-off path, with every query value encoded", async () => {
    const { account, state } = await loadDashboard({});
    const back = encodeURIComponent("http://127.0.0.1:4004/v1/local-agent/session/handoff");
    expect(account.passkeyLaunchUrl("jane+work@example.com")).toBe(
      `${account.webAppEndpoint}/passkey/handoff?email=jane%2Bwork%40example.com&return_uri=${back}`,
    );
    expect(account.providerLaunchUrl("google")).toBe(
      `${account.webAppEndpoint}/api/auth/social/mobile/start/google?return_uri=${back}`,
    );
    state.frameState.agentBaseUrl = "http://127.0.0.1:5511/agent/";
    expect(account.providerLaunchUrl("apple")).toBe(
      `${account.webAppEndpoint}/api/auth/social/mobile/start/apple?return_uri=${encodeURIComponent("http://127.0.0.1:5511/v1/local-agent/session/handoff")}`,
    );
  });

  test("provider labels and texts", async () => {
    const { account } = await loadDashboard({});
    expect([account.providerLabel("google"), account.providerLabel("apple"), account.providerLabel("other")]).toEqual([
      "Google",
      "Apple",
      "Apple",
    ]);
    expect(account.providerTexts("Google")).toEqual({
      opening: "Opening Google sign-in...",
      waiting: "Finish Google sign-in in your browser...",
      success: "Google sign-in complete. Session ready.",
      timeout: "Google sign-in timed out.",
      timeoutError: "Google sign-in timed out. Complete the browser step and try again.",
      launchError: "Unable to launch Google sign-in.",
      failure: "Google sign-in failed.",
    });
  });
});

describe("device id", () => {
  const main = "warderlyn.desktop.deviceId";
  const mirror = "warderlyn.desktop.privateBrowser.deviceId";

  test("a new id is stored under both keys and stays the same", async () => {
    const { account } = await loadDashboard({});
    const id = account.desktopDeviceId();
    expect(id).toMatch(/^desktop-webkit-[0-9a-f-]{36}$/);
    expect([window.localStorage.getItem(main), window.localStorage.getItem(mirror)]).toEqual([id, id]);
    expect(account.desktopDeviceId()).toBe(id);
  });

  test("an id found only under the mirror key is adopted under the main key", async () => {
    const { account } = await loadDashboard({});
    window.localStorage.setItem(mirror, "desktop-webkit-kept");
    expect(account.desktopDeviceId()).toBe("desktop-webkit-kept");
    expect(window.localStorage.getItem(main)).toBe("desktop-webkit-kept");
  });

  test("without storage every call yields another unstored id; without a UUID source the id is time-based", async () => {
    const { account } = await loadDashboard({});
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(account.desktopDeviceId()).not.toBe(account.desktopDeviceId());
    Object.defineProperty(globalThis.crypto, "randomUUID", { value: undefined, configurable: true });
    try {
      expect(account.newWebkitDeviceId()).toMatch(/^desktop-webkit-[0-9a-z]+-[0-9a-z]{8}$/);
    } finally {
      delete (globalThis.crypto as { randomUUID?: unknown }).randomUUID;
    }
  });
});
