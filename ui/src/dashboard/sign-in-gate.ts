// The sign-in gate: its stages, the four ways through it, lock and sign-out. The agent holds the
// real session; the page keeps only the gate record in the preferences.
import type { AccountSuiteMembers } from "../contracts/suite/account";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide, provideSuiteApi } from "../frame/hooks";
import { openExternalLink } from "../frame/links";
import { showToast } from "../frame/notice";
import {
  desktopPreferences as prefs,
  isProtectedAuthMethod,
  savePreferences,
  type AuthMethod,
} from "../frame/preferences";
import { frameState, type AuthStage } from "../frame/state";
import { delay, errorText, titleCase } from "../frame/text";
import {
  lockedStatus,
  setAuthError,
  setAuthGateVisible,
  setAuthStage,
  setAuthStatus,
  setOpsActionOutput,
} from "../frame/views";
import {
  accountEmail,
  adoptAccountPlanTier,
  adoptAccountRead,
  gateState,
  handoffPollMs,
  handoffTimeoutMs,
  normalizeEmail,
  passkeyLaunchUrl,
  passkeyTexts,
  providerLabel,
  providerLaunchUrl,
  providerTexts,
  suiteAccountProfile,
  welcomeStatusText,
  type HandoffTexts,
  type SignInProvider,
} from "./account";

const busyControls = [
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
];

const emailField = () => requireElement<HTMLInputElement>("auth-email");
const passwordField = () => requireElement<HTMLInputElement>("auth-password");

type AccountSummary = Record<string, unknown>;

export function setStoredSessionAvailable(available: boolean): void {
  gateState.storedSessionAvailable = available;
  requireElement("auth-welcome-session-btn").hidden = !available;
  requireElement("auth-session-btn").hidden = !available;
}

export function setAuthBusy(busy: boolean): void {
  for (const id of busyControls) requireElement<HTMLButtonElement | HTMLInputElement>(id).disabled = busy;
}

export async function probeStoredSession(): Promise<void> {
  try {
    await invokeCommand("agent_account_summary");
    setStoredSessionAvailable(true);
  } catch {
    setStoredSessionAvailable(isProtectedAuthMethod(prefs.authMethod));
  }
}

export function openAuthGate(stage: AuthStage, status: string, error: string | null): void {
  setAuthStage(stage);
  setAuthGateVisible(true);
  setAuthStatus(status);
  setAuthError(error);
  void probeStoredSession().then(() => {
    if (frameState.authStage === "welcome") setAuthStatus(welcomeStatusText());
  });
  requireElement("auth-get-started-btn").focus();
}

/** Closes the gate; the agent session survives (only signing out ends it). */
export function lockAuthGate(status = lockedStatus, clearEmail = false): void {
  const previous = prefs.authMethod;
  prefs.authGatePassed = false;
  prefs.authMethod = "locked";
  prefs.lastAuthAt = null;
  if (clearEmail) prefs.email = "";
  prefs.useSession = true;
  passwordField().value = "";
  savePreferences();
  openAuthGate("welcome", status, null);
  setOpsActionOutput(`Auth gate locked${previous !== "locked" ? ` from ${titleCase(previous)}` : ""}.`);
  hooks.renderOpsDeck?.();
}

export function unlockAuthGate(method: AuthMethod, hint: string): void {
  const email = accountEmail(hint);
  prefs.authGatePassed = true;
  prefs.authMethod = method;
  prefs.lastAuthAt = new Date().toISOString();
  if (email) prefs.email = email;
  prefs.useSession = true;
  setStoredSessionAvailable(true);
  savePreferences();
  setAuthGateVisible(false);
  setOpsActionOutput(`Auth gate unlocked via ${titleCase(method)} for ${email || prefs.email || "this device"}.`);
  hooks.renderOpsDeck?.();
}

/** The account summary answered: the page takes it in and brings the dashboard up to date. */
async function adoptSession(summary: AccountSummary): Promise<void> {
  adoptAccountRead(summary);
  adoptAccountPlanTier(summary);
  prefs.useSession = true;
  await hooks.refreshAgentStatus?.();
  await hooks.runBackendSync?.();
}

export async function signInWithCredentials(): Promise<void> {
  const email = normalizeEmail(emailField().value);
  const password = passwordField().value.trim();
  if (!email || !password) {
    setAuthError("Enter email and password to authenticate.");
    return;
  }
  setAuthBusy(true);
  setAuthError(null);
  setAuthStatus("Authenticating with Warderlyn...");
  try {
    try {
      await invokeCommand("agent_authenticate", { request: { email, password } });
    } catch (error) {
      setAuthError(errorText(error, "Authentication failed."));
      setAuthStatus("Authentication failed. Check credentials.");
      return;
    }
    passwordField().value = "";
    setAuthStatus("Authenticated. Session ready.");
    unlockAuthGate("credentials", email);
    await hooks.refreshAgentStatus?.();
    hooks.logRouteEvent?.("Auth success", `Session established for ${email}.`, "success");
    showToast(
      prefs.onboardingCompleted
        ? "Authenticated. Select a region to connect."
        : "Authenticated. Continue desktop setup to finish installation.",
    );
  } finally {
    setAuthBusy(false);
  }
}

export interface BrowserHandoff {
  method: "passkey" | "social";
  label: string;
  /** Built when the hand-off starts, so that an agent address that does not parse fails the launch. */
  launchUrl: () => string;
  emailHint: string;
  texts: HandoffTexts;
}

/** The hand-off's launch address; one whose return address cannot be built fails with the launch text. */
function launchAddress(handoff: BrowserHandoff): string {
  try {
    return handoff.launchUrl();
  } catch {
    throw new Error(handoff.texts.launchError);
  }
}

/** Opens the browser step, then polls the agent until it reports an account or time runs out. */
export async function runBrowserHandoff(handoff: BrowserHandoff): Promise<void> {
  const { texts } = handoff;
  setAuthBusy(true);
  setAuthError(null);
  setAuthStatus(texts.opening);
  try {
    try {
      await openExternalLink(launchAddress(handoff));
    } catch (error) {
      setAuthError(errorText(error, texts.launchError));
      setAuthStatus(texts.failure);
      return;
    }
    setAuthStatus(texts.waiting);
    const deadline = Date.now() + handoffTimeoutMs;
    while (Date.now() < deadline) {
      let summary: AccountSummary;
      try {
        summary = await invokeCommand<AccountSummary>("agent_account_summary");
      } catch {
        await delay(handoffPollMs);
        continue;
      }
      await adoptSession(summary);
      const email = accountEmail(handoff.emailHint);
      setAuthStatus(texts.success);
      unlockAuthGate(handoff.method, email);
      hooks.logRouteEvent?.(
        `${handoff.label} success`,
        email ? `Session established for ${email}.` : "Session established.",
        "success",
      );
      showToast(
        prefs.onboardingCompleted
          ? "Account verified. Select a region to connect."
          : "Account verified. Continue desktop setup to finish installation.",
      );
      return;
    }
    setAuthError(texts.timeoutError);
    setAuthStatus(texts.timeout);
  } finally {
    setAuthBusy(false);
  }
}

export async function signInWithPasskey(): Promise<void> {
  const email = normalizeEmail(emailField().value);
  if (!email) {
    setAuthError("Enter your email before using a passkey.");
    return;
  }
  await runBrowserHandoff({
    method: "passkey",
    label: "Passkey",
    launchUrl: () => passkeyLaunchUrl(email),
    emailHint: email,
    texts: passkeyTexts,
  });
}

export async function signInWithProvider(provider: SignInProvider): Promise<void> {
  const label = providerLabel(provider);
  await runBrowserHandoff({
    method: "social",
    label,
    launchUrl: () => providerLaunchUrl(provider),
    emailHint: emailField().value,
    texts: providerTexts(label),
  });
}

export async function validateExistingSession({ silent = false, showNotice = true } = {}): Promise<boolean> {
  if (!silent) {
    setAuthBusy(true);
    setAuthError(null);
    setAuthStatus("Validating existing session...");
  }
  try {
    let summary: AccountSummary;
    try {
      summary = await invokeCommand<AccountSummary>("agent_account_summary");
    } catch (error) {
      setStoredSessionAvailable(false);
      if (!silent) {
        setAuthError(errorText(error, "No valid session found."));
        setAuthStatus("Session validation failed.");
      }
      return false;
    }
    await adoptSession(summary);
    unlockAuthGate("session", prefs.email);
    if (!silent) setAuthStatus("Session validated.");
    if (showNotice) {
      showToast(
        prefs.onboardingCompleted
          ? "Session restored. Control center unlocked."
          : "Session restored. Continue desktop setup to finish installation.",
      );
    }
    return true;
  } finally {
    if (!silent) setAuthBusy(false);
  }
}

/**
 * Ends the agent session (when one was opened through the gate) and locks the gate. The notices
 * come after the status refresh, which would otherwise hide them at once, and the failure line
 * after the lock, which would otherwise overwrite it.
 */
export async function signOut(): Promise<void> {
  let clearError: unknown = null;
  let clearFailed = false;
  if (isProtectedAuthMethod(prefs.authMethod)) {
    setOpsActionOutput("Clearing local session tokens and secure route state...");
    try {
      await invokeCommand("agent_clear_session");
      setStoredSessionAvailable(false);
    } catch (error) {
      clearFailed = true;
      clearError = error;
    }
  }
  // The plan the agent reported belonged to the session that ended.
  frameState.sessionAccountSummary = null;
  lockAuthGate("Session locked. Choose an auth method to continue.", true);
  if (clearFailed) setOpsActionOutput("Session clear failed on this Mac. The gate was locked again locally.");
  await hooks.refreshAgentStatus?.();
  if (clearFailed) showToast(errorText(clearError, "Failed to clear backend session."), "error");
  else showToast("Signed out to welcome screen.");
}

function togglePasswordVisibility(): void {
  const field = passwordField();
  const show = field.type === "password";
  field.type = show ? "text" : "password";
  requireElement("auth-password-toggle").textContent = show ? "Hide Password" : "Show Password";
}

provide({ lockAuthGate, openAuthGate, setStoredSessionAvailable, signOut, validateExistingSession });

provideSuiteApi({
  getAccountProfile: () => suiteAccountProfile(),
  getAccountReadFailed: () => frameState.accountReadFailed,
  onSignOut: async () => {
    await signOut();
  },
} satisfies AccountSuiteMembers);

onWire(() => {
  const click = (id: string, action: () => void) => requireElement(id).addEventListener("click", action);
  click("auth-get-started-btn", () => {
    setAuthStage("sign-in");
    setAuthStatus("Enter your account details to continue.");
    setAuthError(null);
    emailField().focus();
  });
  for (const id of ["auth-welcome-google-btn", "auth-google-btn"]) click(id, () => void signInWithProvider("google"));
  for (const id of ["auth-welcome-apple-btn", "auth-apple-btn"]) click(id, () => void signInWithProvider("apple"));
  for (const id of ["auth-welcome-session-btn", "auth-session-btn"]) click(id, () => void validateExistingSession());
  click("auth-back-btn", () => {
    openAuthGate("welcome", welcomeStatusText(), null);
  });
  click("auth-password-toggle", togglePasswordVisibility);
  click("auth-passkey-btn", () => void signInWithPasskey());
  requireElement("auth-form").addEventListener("submit", (event) => {
    event.preventDefault();
    void signInWithCredentials();
  });
});
