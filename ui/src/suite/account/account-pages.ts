// The account pages: the overview, subscription, profile settings, billing and devices. They draw
// the profile the main page holds and emit suite actions; nothing here calls the agent.
import type { PageState, SuiteView } from "../../contracts/suite";
import type { AccountProfile } from "../../contracts/suite/account";
import { demoDeviceNames } from "../constants";
import { actionButtonHtml, escapeHtml, gotoButtonHtml } from "../helpers";
import { notCurrentClass, notCurrentPill } from "../page-parts";

export function planLabel(profile: AccountProfile): string {
  return `${profile.planName} • ${profile.planStatus}`;
}

function pageHead(title: string, text: string, action = ""): string {
  return `<div class="suite-page-head${action ? " inline" : ""}">
      <div>
        <h2>${escapeHtml(title)}</h2>
        <p>${escapeHtml(text)}</p>
      </div>
      ${action}
    </div>`;
}

/** A list card of label and value rows; a value is escaped text unless it is given as markup. */
function listCardHtml(rows: [string, { text: string } | { html: string }][]): string {
  const body = rows
    .map(
      ([label, value]) => `<div class="suite-list-row">
        <strong>${escapeHtml(label)}</strong>
        ${"html" in value ? value.html : `<span class="suite-muted">${escapeHtml(value.text)}</span>`}
      </div>`,
    )
    .join("");
  return `<article class="suite-card suite-card-list">${body}</article>`;
}

const refreshButton = () => actionButtonHtml("refresh-account", "Refresh", "suite-mini-btn");

export function accountPageHtml(
  _state: PageState,
  { account, accountReadFailed, agentStatusFailed }: SuiteView,
): string {
  // The account shown is the last one the agent gave in this session.
  const notCurrent = accountReadFailed || agentStatusFailed;
  const badge = `<span class="suite-badge subscribed">${escapeHtml(account.planStatus)}</span>`;
  const rows: [string, string][] = [
    ["Subscription", gotoButtonHtml("account-subscription", "Open")],
    ["Profile settings", gotoButtonHtml("account-settings", "Open")],
    ["Billing information", gotoButtonHtml("account-billing", "See more")],
    ["Manage devices", gotoButtonHtml("account-devices", "Open")],
    ["Credits", `<span class="suite-muted">${escapeHtml(account.creditBalanceText || "Included in plan")}</span>`],
    ["Sign out", actionButtonHtml("sign-out", "Sign out", "suite-mini-btn")],
  ];
  const table = rows
    .map(([label, control]) => `<div class="suite-table-row"><strong>${escapeHtml(label)}</strong>${control}</div>`)
    .join("");
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(account.name, account.email, notCurrent ? `<div class="suite-inline-actions">${notCurrentPill(true)}${badge}</div>` : badge)}
    <article class="suite-card account-hero">
      <h3>${escapeHtml(account.planName)}</h3>
      <p>${escapeHtml(planLabel(account))}</p>
    </article>
    <div class="suite-table">${table}</div>
  </section>`;
}

export function accountSubscriptionPageHtml(_state: PageState, { account }: SuiteView): string {
  return `<section class="suite-page-block">
    ${pageHead("Subscription", "Review current plan, seats, and upgrade pathways.", refreshButton())}
    ${listCardHtml([
      ["Plan", { text: account.planName }],
      ["Status", { text: account.planStatus }],
      ["Seat usage", { text: account.seatsLabel }],
      [
        "Upgrade path",
        { html: actionButtonHtml("store-request", "Review Plus", "suite-mini-btn", { item: "upgrade-offer" }) },
      ],
    ])}
  </section>`;
}

export function accountSettingsPageHtml(_state: PageState, { account }: SuiteView): string {
  return `<section class="suite-page-block">
    ${pageHead("Profile Settings", "Identity and recovery metadata tied to this desktop profile.")}
    ${listCardHtml([
      ["Name", { text: account.name }],
      ["Email", { text: account.email }],
      ["Device connection", { text: account.syncProvider || "Warderlyn Desktop" }],
      ["Support handoff", { html: gotoButtonHtml("diagnostics", "Open diagnostics") }],
    ])}
  </section>`;
}

export function accountBillingPageHtml(state: PageState, { account }: SuiteView): string {
  return `<section class="suite-page-block">
    ${pageHead("Billing", "Review renewal posture and current commercial metadata.", refreshButton())}
    ${listCardHtml([
      ["Plan", { text: account.planName }],
      ["Status", { text: account.planStatus }],
      ["Credit balance", { text: account.creditBalanceText || "Included" }],
      ["Support case", { text: state.supportReport.reference || "No active case" }],
    ])}
  </section>`;
}

export function accountDevicesPageHtml(state: PageState): string {
  const rows = demoDeviceNames
    .map((name) => {
      const focused = name === state.selectedScamDevice;
      return `<div class="suite-list-row">
        <div>
          <strong>${escapeHtml(name)}</strong>
          <p class="suite-muted">${focused ? "Current device focus" : "Linked device profile"}</p>
        </div>
        ${gotoButtonHtml(focused ? "safe-web-device" : "safe-web", "Open")}
      </div>`;
    })
    .join("");
  return `<section class="suite-page-block">
    ${pageHead("Devices", "Review protected devices and jump directly into the workflows that still need attention.")}
    <article class="suite-card suite-card-list">${rows}</article>
  </section>`;
}
