// The basic Home connects the VPN for the user: 150 ms after it is drawn it clicks the main page's
// connect button. It does so at most once per opening of the suite, never while the sign-in gate
// is shown, and never again once the user disconnected or a connect did not bring the route up.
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
};

const connected = () => suiteApi.getVpnConnected?.() === true;

function gateLocked(): boolean {
  const gate = document.getElementById("auth-gate");
  return gate !== null && !gate.hidden;
}

/** Learns from what the route did since the last look. */
function observeRoute(newOpening: boolean): void {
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
    if (!homeIsShowing() || autoConnect.blocked || connected() || gateLocked()) return;
    const button = document.getElementById("connect-btn");
    if (button instanceof HTMLButtonElement) button.click();
  }, autoConnectDelayMs);
});

// The user's own connect and disconnect clicks on the main page.
document.addEventListener(
  "click",
  (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest("#disconnect-btn")) autoConnect.blocked = true;
    if (target?.closest("#connect-btn")) autoConnect.attemptPending = true;
  },
  true,
);
