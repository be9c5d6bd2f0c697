// The account as the page knows it: the gate record's reading, the e-mail and plan tier, the
// profile handed to the suite, the browser hand-off addresses and texts, and the device id.
import { desktopPreferences, isProtectedAuthMethod, type DesktopPreferences } from "../frame/preferences";
import { frameState, isConnected, routeState } from "../frame/state";
import { member, normalizePlanTier, titleCase } from "../frame/text";
import type { AccountProfile } from "../contracts/suite/account";

export const gateState = {
  /** Whether an agent session is believed to exist (shows the two "existing session" buttons). */
  storedSessionAvailable: false,
};

type Summary = Record<string, unknown> | null | undefined;

function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

export function normalizeEmail(text: unknown): string {
  return typeof text === "string" ? text.trim().toLowerCase() : "";
}

export function welcomeStatusText(): string {
  const stored =
    gateState.storedSessionAvailable ||
    Boolean(desktopPreferences.lastAuthAt) ||
    isProtectedAuthMethod(desktopPreferences.authMethod);
  return stored
    ? "Stored session found. Continue with your session or choose a secure sign-in method."
    : "Sign in to unlock Warderlyn.";
}

/** The hint when given, else the account's contact address, else the last e-mail used here. */
export function accountEmail(hint = ""): string {
  return (
    normalizeEmail(hint) ||
    normalizeEmail(member(frameState.accountSummarySnapshot, "contact_email")) ||
    normalizeEmail(desktopPreferences.email)
  );
}

export function accountPlanTier(summary: Summary): string | null {
  if (!summary) return null;
  const subscription = member(summary, "subscription");
  const plan = member(summary, "plan");
  for (const candidate of [member(subscription, "tier"), member(plan, "tier"), member(plan, "key")]) {
    const tier = trimmedText(candidate).toLowerCase();
    if (tier) return tier;
  }
  return null;
}

/**
 * The summary the plan is read from: the latest one, or while a read fails the last one the agent
 * gave in this session, so a failure never turns the plan into another.
 */
export function planSummary(): Summary {
  return frameState.accountSummarySnapshot ?? frameState.sessionAccountSummary;
}

/** Takes in the outcome of a read of the account summary (null: it failed). */
export function adoptAccountRead(summary: Record<string, unknown> | null): void {
  frameState.accountSummarySnapshot = summary;
  frameState.accountReadFailed = summary === null;
  if (summary !== null) frameState.sessionAccountSummary = summary;
}

const adoptableTiers = ["free", "pro", "enterprise"] as const;

/** Takes a known tier into the preferences (not saved); answers whether it changed. */
export function adoptAccountPlanTier(summary: Summary): boolean {
  const tier = accountPlanTier(summary);
  if (!adoptableTiers.includes(tier as (typeof adoptableTiers)[number])) return false;
  if (tier === desktopPreferences.planTier) return false;
  desktopPreferences.planTier = tier as DesktopPreferences["planTier"];
  return true;
}

function displayName(email: string): string {
  const at = email.indexOf("@");
  const local = at >= 0 ? email.slice(0, at) : email;
  return titleCase(local.replace(/[._-]+/g, " ").trim()) || "Account";
}

export function suiteAccountProfile(): AccountProfile {
  const summary = frameState.accountSummarySnapshot;
  const plan = planSummary();
  const email = accountEmail();
  const tier = normalizePlanTier(accountPlanTier(plan) ?? desktopPreferences.planTier);
  const planName =
    trimmedText(member(member(plan, "plan"), "name")) ||
    (tier === "free" ? "Warderlyn Free" : `Warderlyn ${titleCase(tier)}`);
  const status = trimmedText(member(member(plan, "subscription"), "status"));
  const passed = desktopPreferences.authGatePassed;
  const credits = Number(member(summary, "credit_balance_cents") ?? 0);
  const syncProvider = member(summary, "sync_provider");
  return {
    name: displayName(email),
    email: email || "Secure desktop access",
    planName,
    planStatus: status ? titleCase(status) : passed ? "Protected" : "Locked",
    seatsLabel: passed
      ? isConnected()
        ? `1 protected Mac • ${routeState.selectedRegion.name}`
        : "1 protected Mac"
      : "Session locked",
    syncProvider: typeof syncProvider === "string" && syncProvider ? syncProvider : "Warderlyn Desktop",
    creditBalanceText: credits > 0 ? `$${(credits / 100).toFixed(2)} credit balance` : "Included in plan",
  };
}

// Browser hand-off.

/** The service's web application, where the browser step of a hand-off happens. */
export const webAppEndpoint = "https://app.warderlyn.com";
export const handoffReturnPath = "/v1/local-agent/session/handoff";
export const handoffPollMs = 1500;
export const handoffTimeoutMs = 90000;

export function handoffReturnUri(): string {
  return new URL(handoffReturnPath, frameState.agentBaseUrl).toString();
}

export function passkeyLaunchUrl(email: string): string {
  return (
    `${webAppEndpoint}/passkey/handoff?email=${encodeURIComponent(email)}` +
    `&return_uri=${encodeURIComponent(handoffReturnUri())}`
  );
}

export type SignInProvider = "google" | "apple";

export function providerLaunchUrl(provider: SignInProvider): string {
  return `${webAppEndpoint}/api/auth/social/mobile/start/${provider}?return_uri=${encodeURIComponent(handoffReturnUri())}`;
}

export function providerLabel(provider: string): string {
  return provider === "google" ? "Google" : "Apple";
}

export interface HandoffTexts {
  opening: string;
  waiting: string;
  success: string;
  timeout: string;
  timeoutError: string;
  launchError: string;
  failure: string;
}

export const passkeyTexts: Readonly<HandoffTexts> = Object.freeze({
  opening: "Opening secure passkey handoff...",
  waiting: "Finish passkey verification in your browser...",
  success: "Passkey verified. Session ready.",
  timeout: "Passkey handoff timed out.",
  timeoutError: "Passkey sign-in timed out. Complete the browser step and try again.",
  launchError: "Unable to launch the passkey handoff.",
  failure: "Passkey handoff failed.",
});

export function providerTexts(label: string): HandoffTexts {
  return {
    opening: `Opening ${label} sign-in...`,
    waiting: `Finish ${label} sign-in in your browser...`,
    success: `${label} sign-in complete. Session ready.`,
    timeout: `${label} sign-in timed out.`,
    timeoutError: `${label} sign-in timed out. Complete the browser step and try again.`,
    launchError: `Unable to launch ${label} sign-in.`,
    failure: `${label} sign-in failed.`,
  };
}

// Device id.

export const deviceIdKey = "warderlyn.desktop.deviceId";
export const deviceIdMirrorKey = "warderlyn.desktop.privateBrowser.deviceId";

export function newWebkitDeviceId(): string {
  if (typeof globalThis.crypto?.randomUUID === "function") return `desktop-webkit-${globalThis.crypto.randomUUID()}`;
  const random = Math.random().toString(36).slice(2, 10).padEnd(8, "0");
  return `desktop-webkit-${Date.now().toString(36)}-${random}`;
}

/** The stored id (either key), written back under the main key; a new one when none is stored. */
export function desktopDeviceId(): string {
  try {
    const storage = window.localStorage;
    const found = storage.getItem(deviceIdKey) || storage.getItem(deviceIdMirrorKey);
    if (found) {
      storage.setItem(deviceIdKey, found);
      return found;
    }
    const id = newWebkitDeviceId();
    storage.setItem(deviceIdKey, id);
    storage.setItem(deviceIdMirrorKey, id);
    return id;
  } catch {
    return newWebkitDeviceId();
  }
}
