// The Browser Extensions page and the Privacy hub.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordOf, textOf } from "../../frame/json-fields";
import { actionButtonHtml, gotoButtonHtml } from "../helpers";
import { featureCard, isNotCurrent, mutedRow } from "../page-parts";
import type { BrowserExtensionFlags } from "../state";
import {
  activePrivateBrowserSession,
  currentPrivateBrowserInstallation,
  privateBrowserModeLabel,
  privateBrowserPolicyOf,
  trackerBlockingLabel,
} from "./labels";

const browsers: (keyof BrowserExtensionFlags)[] = ["safari", "chrome", "firefox"];

function extensionCard(state: PageState, browser: keyof BrowserExtensionFlags): string {
  const installed = state.browserExtensions[browser] === true;
  return featureCard(
    browser.slice(0, 3).toUpperCase(),
    browser.charAt(0).toUpperCase() + browser.slice(1),
    installed ? "Protection extension installed and policy synced." : "Extension not installed yet.",
    actionButtonHtml("browser-extension-install", installed ? "Reinstall" : "Install", "suite-mini-btn", { browser }),
    installed ? mutedRow("Protected", "ok") : mutedRow("Pending", "warn"),
  );
}

export function browserExtensionsPageHtml(state: PageState): string {
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Browser Extensions</h2>
      <p>Finish rollout so Safe Web and identity warnings can intercept risky pages in every browser you use.</p>
    </div>
    <div class="suite-three-col">${browsers.map((browser) => extensionCard(state, browser)).join("")}</div>
  </section>`;
}

function privateBrowserCard(state: PageState, view: SuiteView): string {
  const session = activePrivateBrowserSession(state);
  const installation = currentPrivateBrowserInstallation(state);
  const tracker = trackerBlockingLabel(recordOf(privateBrowserPolicyOf(state)?.privacy).tracker_blocking);
  const text = session
    ? `Session active in ${privateBrowserModeLabel(session.policy_mode)} mode.`
    : installation
      ? `Prepared with ${tracker} tracker blocking.`
      : "Prepare a managed browser session before opening risky sites.";
  const row = session
    ? `${numberOf(session.blocked_events)} blocked events`
    : installation
      ? `State ${textOf(installation.status)}`
      : "Not prepared";
  const known = session !== null || installation !== null;
  return featureCard(
    "PVT",
    "Private Browser",
    text,
    actionButtonHtml("open-private-browser-modal", known ? "Manage" : "Prepare"),
    mutedRow(row, known ? "ok" : "warn"),
    isNotCurrent(state, view, "privateBrowserInstalling"),
  );
}

export function privacyPageHtml(state: PageState, view: SuiteView): string {
  const antitrack = state.antitrackEnabled;
  return `<section class="suite-page-block">
    <div class="suite-page-head">
      <h2>Privacy</h2>
      <p>Protect route privacy and deploy AntiTrack when you need lower browser exposure.</p>
    </div>
    <div class="suite-three-col">
      ${featureCard(
        "VPN",
        "Secure VPN",
        view.connected ? `Connected through ${view.region}.` : "Launch the VPN deck to secure the current route.",
        actionButtonHtml("close-suite", "Open VPN Deck"),
        view.connected ? mutedRow("VPN is on", "ok") : mutedRow("VPN is off", "warn"),
      )}
      ${featureCard(
        "TRK",
        "AntiTrack",
        antitrack
          ? "Tracker-deflection workflow is active."
          : "Reduce fingerprinting and tracker visibility across the web.",
        gotoButtonHtml("antitrack", antitrack ? "Manage" : "Install"),
        antitrack ? mutedRow("Installed", "ok") : mutedRow("Not installed", "warn"),
      )}
      ${privateBrowserCard(state, view)}
    </div>
  </section>`;
}
