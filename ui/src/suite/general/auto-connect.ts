// The basic Home connects the VPN for the user: 150 ms after it is drawn it clicks the main page's
// connect button. It does so at most once per opening of the suite, never while the sign-in gate
// is shown, and never again once the user disconnected or a connect did not bring the route up.
// The main page counts every connect and disconnect it was asked for, so a connect from a key, a
// region row or the menu bar weighs as much as one from the button.
import type { RouteRequests } from "../../contracts/suite/frame";
import { suiteApi, suiteFrame } from "../frame";
import { onSuiteRender } from "../registry";
import { suiteState } from "../state";
import { isExpertHome } from "./home";

export const autoConnectDelayMs = 150;

const autoConnect = {
  /** The opening in which the click was last scheduled. */
  scheduledInOpening: -1,
  /** A connect was asked for (by this page or by the user) and has not been seen to succeed. */
  attemptPending: false,
  blocked: false,
  seenConnected: false,
  /** The main page's request counts at the last look. */
  requests: { connects: 0, disconnects: 0 } as RouteRequests,
};

const connected = () => suiteApi.getVpnConnected?.() === true;

function gateLocked(): boolean {
  const gate = document.getElementById("auth-gate");
  return gate !== null && !gate.hidden;
}

/** Learns from what the route was asked to do, and did, since the last look. */
function observeRoute(newOpening: boolean): void {
  const requests = suiteApi.getRouteRequests?.() ?? autoConnect.requests;
  if (requests.disconnects !== autoConnect.requests.disconnects) autoConnect.blocked = true;
  if (requests.connects !== autoConnect.requests.connects) autoConnect.attemptPending = true;
  autoConnect.requests = { connects: requests.connects, disconnects: requests.disconnects };
  if (connected()) {
    autoConnect.seenConnected = true;
    autoConnect.attemptPending = false;
    return;
  }
  // Up before and down now: someone disconnected, and the page does not reconnect behind them.
  if (autoConnect.seenConnected) autoConnect.blocked = true;
  // An attempt from an earlier opening that never came up counts as failed.
  if (newOpening && autoConnect.attemptPending) autoConnect.blocked = true;
}

function homeIsShowing(): boolean {
  return suiteState.isOpen && suiteState.page === "home" && !isExpertHome(suiteState);
}

onSuiteRender((page) => {
  const newOpening = suiteState.isOpen && autoConnect.scheduledInOpening !== suiteFrame.openings;
  observeRoute(newOpening);
  if (page !== "home" || !homeIsShowing() || !newOpening || autoConnect.blocked || connected() || gateLocked()) return;
  autoConnect.scheduledInOpening = suiteFrame.openings;
  setTimeout(() => {
    observeRoute(false);
    // A connect asked for while the click waited is this opening's one attempt.
    if (!homeIsShowing() || autoConnect.blocked || autoConnect.attemptPending || connected() || gateLocked()) return;
    const button = document.getElementById("connect-btn");
    if (!(button instanceof HTMLButtonElement)) return;
    autoConnect.attemptPending = true;
    button.click();
  }, autoConnectDelayMs);
});
