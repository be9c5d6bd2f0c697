import { afterEach, describe, expect, test, vi } from "vitest";
import { settle } from "./support/page";
import { $, ledgerTitles, loadDashboard, signedIn, text } from "./dashboard-harness";

afterEach(() => vi.useRealTimers());

const account = {
  subscription: { status: "active", tier: "pro" },
  plan: { key: "deluxe", tier: "pro", name: "Warderlyn Deluxe" },
  contact_email: "jane.doe@example.com",
};
const typed = (id: string, value: string) => (($(id) as HTMLInputElement).value = value);
type Page = Awaited<ReturnType<typeof loadDashboard>>;

describe("sign-in with e-mail and password", () => {
  test("sends the trimmed, lower-cased e-mail and trimmed password, then unlocks the gate", async () => {
    const page = await loadDashboard({ agent_authenticate: { status: "authenticated" } }, { wire: true });
    typed("auth-email", "  Jane.Doe@Example.COM ");
    typed("auth-password", "  s3cret pass ");
    $("auth-form").dispatchEvent(new Event("submit", { cancelable: true }));
    await settle();
    const request = page.bridge.calls.find((call) => call.cmd === "agent_authenticate");
    expect(request?.args).toEqual({ request: { email: "jane.doe@example.com", password: "s3cret pass" } });
    expect(page.bridge.names().indexOf("agent_status")).toBeGreaterThan(
      page.bridge.names().indexOf("agent_authenticate"),
    );
    expect(page.stored()).toMatchObject({
      authGatePassed: true,
      authMethod: "credentials",
      email: "jane.doe@example.com",
    });
    expect(page.stored().lastAuthAt).toEqual(expect.any(String));
    expect([$("auth-gate").hidden, ($("auth-password") as HTMLInputElement).value]).toEqual([true, ""]);
    expect(text("auth-status")).toBe("Authenticated. Session ready.");
    expect(ledgerTitles()[0]).toBe("Auth success");
    expect(text("notice")).toBe("Authenticated. Continue desktop setup to finish installation.");
    // The method is written title-cased, as the lock line writes it.
    expect(text("ops-action-output")).toBe("Auth gate unlocked via Credentials for jane.doe@example.com.");
    expect(($("auth-submit-btn") as HTMLButtonElement).disabled).toBe(false);
  });

  test.each([
    [
      "the agent's error text, as it came",
      new Error("invalid_credentials: Email or password is incorrect. (requestId req-4)"),
      "invalid_credentials: Email or password is incorrect. (requestId req-4)",
    ],
    ["the fallback for an empty error", new Error(""), "Authentication failed."],
  ])("a refusal shows %s and keeps the gate", async (_name, reply, shown) => {
    const page = await loadDashboard({ agent_authenticate: reply });
    typed("auth-email", "jane@example.com");
    typed("auth-password", "wrong-password");
    await page.gate.signInWithCredentials();
    expect([text("auth-error"), $("auth-error").hidden]).toEqual([shown, false]);
    expect(text("auth-status")).toBe("Authentication failed. Check credentials.");
    expect(page.prefs().authGatePassed).toBe(false);
    expect(page.bridge.names()).not.toContain("agent_status");
  });

  test("a missing e-mail or password sends nothing", async () => {
    const page = await loadDashboard({});
    typed("auth-email", "  ");
    typed("auth-password", "secret");
    await page.gate.signInWithCredentials();
    expect(text("auth-error")).toBe("Enter email and password to authenticate.");
    expect(page.bridge.calls).toEqual([]);
  });
});

describe("browser hand-off", () => {
  test("a Google hand-off opens the provider page and completes when the third poll finds the account", async () => {
    vi.useFakeTimers();
    let polls = 0;
    const page = await loadDashboard({
      open_external_url: null,
      agent_account_summary: () =>
        ++polls < 3 ? new Error("unauthenticated: No active session. (requestId req-1)") : account,
    });
    const running = page.gate.signInWithProvider("google");
    await vi.advanceTimersByTimeAsync(0);
    expect(page.bridge.calls[0]).toEqual({
      cmd: "open_external_url",
      args: { url: page.account.providerLaunchUrl("google") },
    });
    expect(text("auth-status")).toBe("Finish Google sign-in in your browser...");
    expect(($("auth-welcome-google-btn") as HTMLButtonElement).disabled).toBe(true);
    await vi.advanceTimersByTimeAsync(1500);
    expect(polls).toBe(2);
    expect(page.prefs().authGatePassed).toBe(false);
    await vi.advanceTimersByTimeAsync(1500);
    await running;
    expect(polls).toBe(3);
    expect(page.stored()).toMatchObject({
      authGatePassed: true,
      authMethod: "social",
      email: "jane.doe@example.com",
      planTier: "pro",
    });
    expect(text("auth-status")).toBe("Google sign-in complete. Session ready.");
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({
      title: "Google success",
      detail: "Session established for jane.doe@example.com.",
    });
    expect(text("notice")).toBe("Account verified. Continue desktop setup to finish installation.");
    expect(($("auth-welcome-google-btn") as HTMLButtonElement).disabled).toBe(false);
  });

  test("a browser step that never completes times out after 90 seconds of polls every 1.5 seconds", async () => {
    vi.useFakeTimers();
    let polls = 0;
    const page = await loadDashboard({
      open_external_url: null,
      agent_account_summary: () => {
        polls += 1;
        return new Error("unauthenticated");
      },
    });
    typed("auth-email", "Jane@Example.com");
    const running = page.gate.signInWithPasskey();
    await vi.advanceTimersByTimeAsync(90000);
    await running;
    expect(polls).toBe(60);
    expect(page.bridge.calls[0]?.args).toEqual({ url: page.account.passkeyLaunchUrl("jane@example.com") });
    expect([text("auth-status"), text("auth-error")]).toEqual([
      "Passkey handoff timed out.",
      "Passkey sign-in timed out. Complete the browser step and try again.",
    ]);
    expect(page.prefs().authGatePassed).toBe(false);
  });

  test("a browser that cannot be launched fails at once; a passkey without e-mail opens nothing", async () => {
    const page = await loadDashboard({ open_external_url: new Error("browser launch failed") });
    await page.gate.signInWithProvider("apple");
    expect([text("auth-status"), text("auth-error")]).toEqual(["Apple sign-in failed.", "browser launch failed"]);
    await page.gate.signInWithPasskey();
    expect(text("auth-error")).toBe("Enter your email before using a passkey.");
    expect(page.bridge.names()).toEqual(["open_external_url"]);
  });

  test.each([
    [
      "Google",
      (page: Page) => page.gate.signInWithProvider("google"),
      "Google sign-in failed.",
      "Unable to launch Google sign-in.",
    ],
    [
      "passkey",
      (page: Page) => page.gate.signInWithPasskey(),
      "Passkey handoff failed.",
      "Unable to launch the passkey handoff.",
    ],
  ])(
    "a %s hand-off with a malformed agent address fails with its own texts and opens nothing",
    async (_kind, start, status, error) => {
      const page = await loadDashboard({ open_external_url: null });
      typed("auth-email", "jane@example.com");
      page.state.frameState.agentBaseUrl = "not an address";
      await start(page);
      expect([text("auth-status"), text("auth-error"), $("auth-error").hidden]).toEqual([status, error, false]);
      expect(page.bridge.names()).toEqual([]);
      expect(($("auth-passkey-btn") as HTMLButtonElement).disabled).toBe(false);
    },
  );
});

describe("existing session, lock and sign-out", () => {
  test("a silent validation without a session reports false and touches nothing visible", async () => {
    const page = await loadDashboard({ agent_account_summary: new Error("unauthenticated") });
    page.gate.setStoredSessionAvailable(true);
    $("auth-status").textContent = "before";
    expect(await page.gate.validateExistingSession({ silent: true, showNotice: false })).toBe(false);
    expect([text("auth-status"), $("auth-error").hidden, $("auth-session-btn").hidden]).toEqual(["before", true, true]);
  });

  test("a validation with a session unlocks as session with the stored e-mail", async () => {
    const page = await loadDashboard(
      { agent_account_summary: account },
      { preferences: { email: "Kept@Example.com", onboardingCompleted: true } },
    );
    expect(await page.gate.validateExistingSession()).toBe(true);
    expect(page.stored()).toMatchObject({ authGatePassed: true, authMethod: "session", email: "kept@example.com" });
    expect([text("auth-status"), text("notice")]).toEqual([
      "Session validated.",
      "Session restored. Control center unlocked.",
    ]);
  });

  test("locking keeps the agent session and the e-mail, and says which method was locked", async () => {
    const page = await loadDashboard({ agent_account_summary: account }, { preferences: signedIn });
    page.gate.lockAuthGate();
    await settle();
    expect(page.stored()).toMatchObject({
      authGatePassed: false,
      authMethod: "locked",
      lastAuthAt: null,
      email: "jane.doe@example.com",
    });
    expect([$("auth-gate").hidden, $("auth-stage-welcome").hidden]).toEqual([false, false]);
    expect(text("ops-action-output")).toBe("Auth gate locked from Credentials.");
    expect(text("auth-status")).toBe(
      "Stored session found. Continue with your session or choose a secure sign-in method.",
    );
    expect(page.bridge.names()).not.toContain("agent_clear_session");
  });

  // The notices outlast the status refresh at the end, and the failure line outlasts the lock.
  test.each([
    [
      "a protected method clears the agent session",
      signedIn,
      null,
      ["agent_clear_session"],
      "Signed out to welcome screen.",
      "Auth gate locked from Credentials.",
    ],
    [
      "a failed clear still locks, with the error toast",
      signedIn,
      new Error(""),
      ["agent_clear_session"],
      "Failed to clear backend session.",
      "Session clear failed on this Mac. The gate was locked again locally.",
    ],
    [
      "a locked method sends nothing",
      { email: "jane.doe@example.com" },
      null,
      [],
      "Signed out to welcome screen.",
      "Auth gate locked.",
    ],
  ])("sign-out: %s", async (_name, preferences, clearReply, sent, toast, line) => {
    const page = await loadDashboard(
      { agent_clear_session: clearReply, agent_account_summary: new Error("unauthenticated") },
      { preferences },
    );
    await page.gate.signOut();
    expect(page.bridge.names().filter((name) => name === "agent_clear_session")).toEqual(sent);
    expect(page.stored()).toMatchObject({ authGatePassed: false, authMethod: "locked", email: "" });
    // The lock's own status gives way to the welcome text once the session probe has answered.
    expect(text("auth-status")).toBe("Sign in to unlock Warderlyn.");
    expect([$("auth-gate").hidden, text("notice"), text("ops-action-output")]).toEqual([false, toast, line]);
    expect(page.bridge.names()).toContain("agent_status");
  });
});

describe("gate controls", () => {
  test("the stages, the password toggle and the session buttons", async () => {
    const page = await loadDashboard({}, { wire: true });
    $("auth-get-started-btn").click();
    expect([$("auth-form").hidden, $("auth-stage-welcome").hidden, text("auth-status")]).toEqual([
      false,
      true,
      "Enter your account details to continue.",
    ]);
    expect(document.activeElement?.id).toBe("auth-email");
    $("auth-password-toggle").click();
    expect([($("auth-password") as HTMLInputElement).type, text("auth-password-toggle")]).toEqual([
      "text",
      "Hide Password",
    ]);
    $("auth-password-toggle").click();
    expect([($("auth-password") as HTMLInputElement).type, text("auth-password-toggle")]).toEqual([
      "password",
      "Show Password",
    ]);
    $("auth-back-btn").click();
    expect([$("auth-form").hidden, $("auth-stage-welcome").hidden]).toEqual([true, false]);
    page.gate.setStoredSessionAvailable(true);
    expect([$("auth-welcome-session-btn").hidden, $("auth-session-btn").hidden]).toEqual([false, false]);
    expect(page.account.welcomeStatusText()).toBe(
      "Stored session found. Continue with your session or choose a secure sign-in method.",
    );
    page.gate.setStoredSessionAvailable(false);
    expect(page.account.welcomeStatusText()).toBe("Sign in to unlock Warderlyn.");
  });

  test("busy disables exactly the thirteen gate controls", async () => {
    const page = await loadDashboard({});
    page.gate.setAuthBusy(true);
    const disabled = [...document.querySelectorAll<HTMLButtonElement>("#auth-gate button, #auth-gate input")]
      .filter((control) => control.disabled)
      .map((control) => control.id);
    expect(disabled.sort()).toEqual(
      [
        "auth-get-started-btn",
        "auth-welcome-google-btn",
        "auth-welcome-apple-btn",
        "auth-welcome-session-btn",
        "auth-back-btn",
        "auth-password-toggle",
        "auth-google-btn",
        "auth-apple-btn",
        "auth-submit-btn",
        "auth-session-btn",
        "auth-passkey-btn",
        "auth-email",
        "auth-password",
      ].sort(),
    );
  });
});
