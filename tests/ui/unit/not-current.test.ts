// What the suite shows from data it could not read: after a module's latest load failed, or while
// the agent's status cannot be read, no pill, row or badge drawn from that module keeps the tone
// of a good state, a "Not current" pill says so, and the basic Home confirms nothing.
import { afterEach, describe, expect, test } from "vitest";
import type { PageRenderer } from "../../../ui/src/contracts/suite";
import { defaultAccountProfile } from "../../../ui/src/suite/constants";
import { accountPageHtml } from "../../../ui/src/suite/account/account-pages";
import { cloudBackupPageHtml } from "../../../ui/src/suite/backup/page";
import { secureCalendarPageHtml } from "../../../ui/src/suite/calendar/calendar-page";
import { batteryOptimizerPageHtml } from "../../../ui/src/suite/device-care/battery-optimizer-page";
import { dlpPageHtml } from "../../../ui/src/suite/dlp/dlp-page";
import { secureFileEraserPageHtml } from "../../../ui/src/suite/eraser/eraser-page";
import { intrusionPreventionPageHtml } from "../../../ui/src/suite/firewall/intrusion-prevention-page";
import { smartFirewallPageHtml } from "../../../ui/src/suite/firewall/smart-firewall-page";
import { homePageHtml } from "../../../ui/src/suite/general/home";
import { identityPageHtml } from "../../../ui/src/suite/identity/identity-page";
import { ransomwarePageHtml } from "../../../ui/src/suite/incident-response/ransomware-page";
import { incidentResponsePanelHtml } from "../../../ui/src/suite/incident-response/response-panel";
import type { KeyOf } from "../../../ui/src/suite/module-update";
import { privacyPageHtml } from "../../../ui/src/suite/private-browser/pages";
import { safeWebPageHtml } from "../../../ui/src/suite/safe-web/safe-web-page";
import { safeEmailPageHtml } from "../../../ui/src/suite/scam/safe-email-page";
import { safeSmsPageHtml } from "../../../ui/src/suite/scam/safe-sms-page";
import { scamProtectionPageHtml } from "../../../ui/src/suite/scam/scam-protection-page";
import { antivirusPageHtml } from "../../../ui/src/suite/scans/antivirus-page";
import type { SuiteState } from "../../../ui/src/suite/state";
import { liveUpdatePageHtml } from "../../../ui/src/suite/threat-intel/liveupdate-page";
import { passwordVaultPageHtml } from "../../../ui/src/suite/vault/page";
import { vulnerabilityPageHtml } from "../../../ui/src/suite/wifi/vulnerability-page";
import { wifiSecurityPageHtml } from "../../../ui/src/suite/wifi/wifi-security-page";
import { expertState, pageState, pageView, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const goodTones =
  ".suite-pill.on, .suite-muted-row.ok, .suite-badge.subscribed, .suite-badge.ok, .suite-side-card.ok, .suite-side-card.success";

/** The good-state pills, rows and badges that are shown as current. */
const currentClaims = (host: ParentNode) =>
  [...host.querySelectorAll(goodTones)]
    .filter((element) => !element.closest(".suite-not-current"))
    .map((element) => element.textContent?.trim());

const notCurrentPills = (host: ParentNode) =>
  texts(host, ".suite-pill.pending").filter((text) => text === "Not current");

const healthyFeed = {
  feed: {
    enabled: true,
    configured: { interval_minutes: 60 },
    state: { last_success_at: new Date().toISOString(), last_indicator_count: 1426 },
  },
};

// page, renderer, the module it draws from, and what that module loaded before its load failed
const pages: [string, PageRenderer, KeyOf<boolean>, Partial<SuiteState>][] = [
  ["Smart Firewall", smartFirewallPageHtml, "smartFirewallSyncing", { smartFirewallEnabled: true }],
  ["Intrusion Prevention", intrusionPreventionPageHtml, "idsIpsSyncing", { idsIpsEnabled: true }],
  [
    "Wi-Fi Security",
    wifiSecurityPageHtml,
    "wifiSecurityLoading",
    { wifiSecurityPolicy: { version: 4, policy: { enabled: true } } },
  ],
  ["Vulnerability Management", vulnerabilityPageHtml, "vulnerabilityLoading", {}],
  ["Data Loss Prevention", dlpPageHtml, "dlpLoading", {}],
  ["Safe Web", safeWebPageHtml, "safeWebLoading", {}],
  ["Antivirus", antivirusPageHtml, "antivirusSyncing", {}],
  ["Password Vault", passwordVaultPageHtml, "passwordVaultLoading", { passwordVaultEntries: [{ id: "entry-1" }] }],
  ["Secure File Eraser", secureFileEraserPageHtml, "secureFileEraserLoading", {}],
  ["Ransomware Protection", ransomwarePageHtml, "ransomwareSyncing", {}],
  ["Battery Optimizer", batteryOptimizerPageHtml, "batteryOptimizerLoading", {}],
  ["Safe SMS", safeSmsPageHtml, "safeSmsLoading", {}],
  [
    "Cloud Backup",
    cloudBackupPageHtml,
    "cloudBackupLoading",
    { cloudBackupSnapshots: [{ id: "snap-1", status: "available" }] },
  ],
  ["LiveUpdate", liveUpdatePageHtml, "threatIntelLoading", { threatIntelFeed: healthyFeed }],
  [
    "Identity",
    identityPageHtml,
    "breachLoading",
    // An open dark-web alert: that card is kept by the page itself and claims nothing good.
    { darkWebAlerts: [{ id: "alert-1", status: "open", severity: "high", summary: "Exposed" }] },
  ],
  [
    "Scam Protection",
    scamProtectionPageHtml,
    "scamProtectionLoading",
    { safeSmsPolicy: { policy: { enabled: true } } },
  ],
  [
    "Privacy",
    privacyPageHtml,
    "privateBrowserInstalling",
    { privateBrowserInstallations: [{ id: "install-1", browser_family: "chromium", status: "ready" }] },
  ],
  ["Incident Response", incidentResponsePanelHtml, "incidentResponseLoading", {}],
  [
    "Secure Calendar",
    secureCalendarPageHtml,
    "secureCalendarLoading",
    {
      secureCalendarAssessments: [
        {
          created_at: "2026-01-05T10:00:00Z",
          provider: "google",
          organizer_domain: "example.com",
          verdict: "clean",
          recommended_action: "allow",
          severity: "low",
          risk_score: 4,
          incident_id: "",
          link_count: 0,
          attendee_count: 2,
          data_leak_findings: [],
          reasons: [],
          link_assessments: [],
        },
      ],
    },
  ],
  ["Safe Email", safeEmailPageHtml, "safeEmailLoading", { safeEmailAssessments: [{ id: "mail-1", verdict: "clean" }] }],
];

describe("a page whose module's latest load failed shows no good state as current", () => {
  test.each(pages)("%s", (_page, renderer, module, loaded) => {
    // Loaded as it was: the page does claim a good state, and nothing says it is not current.
    const current = renderPage(renderer, pageState(loaded));
    expect(currentClaims(current).length).toBeGreaterThan(0);
    expect(notCurrentPills(current)).toEqual([]);

    const failed = renderPage(renderer, pageState({ ...loaded, failedLoads: [module] }));
    expect(currentClaims(failed)).toEqual([]);
    expect(notCurrentPills(failed)).toEqual(["Not current"]);
  });

  test("another module's failure leaves the page current", () => {
    const host = renderPage(
      smartFirewallPageHtml,
      pageState({ smartFirewallEnabled: true, failedLoads: ["wifiSecurityLoading"] }),
    );
    expect(currentClaims(host)).toContain("Firewall active");
    expect(notCurrentPills(host)).toEqual([]);
  });

  test.each(pages)("%s, while the agent's status cannot be read", (_page, renderer, _module, loaded) => {
    const host = renderPage(renderer, pageState(loaded), pageView({ agentStatusFailed: true }));
    expect(currentClaims(host)).toEqual([]);
    expect(notCurrentPills(host)).toEqual(["Not current"]);
  });
});

describe("Home", () => {
  const basic = (state = pageState(), view = pageView()) => {
    const host = renderPage(homePageHtml, state, view);
    return [host.querySelector("h2")?.textContent, host.querySelector("p")?.textContent];
  };
  const unconfirmed = [
    "Protection cannot be confirmed",
    "Warderlyn could not read the latest protection status on this Mac. This page updates as soon as the protection service answers again.",
  ];

  test("the basic form says protection is active only while everything it reads is current", () => {
    expect(basic()[0]).toBe("Warderlyn Active");
    expect(basic(pageState(), pageView({ agentStatusFailed: true }))).toEqual(unconfirmed);
    expect(basic(pageState({ failedLoads: ["antivirusSyncing"] }))).toEqual(unconfirmed);
    // A failure Home does not read leaves it as it is.
    expect(basic(pageState({ failedLoads: ["passwordVaultLoading"] }))[0]).toBe("Warderlyn Active");
  });

  test("the expert form shows the cards of a module that failed as not current, and only those", () => {
    const loaded = expertState({ backupEnabled: true });
    const backupCard = (host: HTMLElement) =>
      [...host.querySelectorAll(".suite-side-card")].find(
        (card) => card.querySelector("h4")?.textContent === "Cloud Backup",
      )!;
    const shown = (host: HTMLElement) => {
      const card = backupCard(host);
      return [card.classList.contains("ok"), card.closest(".suite-not-current") !== null, notCurrentPills(card)];
    };
    expect(shown(renderPage(homePageHtml, loaded))).toEqual([true, false, []]);
    const host = renderPage(homePageHtml, { ...loaded, failedLoads: ["cloudBackupLoading"] });
    expect(shown(host)).toEqual([true, true, ["Not current"]]);
    expect(host.querySelectorAll(".suite-not-current")).toHaveLength(1);
    // Everything else on Home goes not current once the agent's status cannot be read.
    const down = renderPage(homePageHtml, loaded, pageView({ agentStatusFailed: true }));
    expect(currentClaims(down)).toEqual([]);
  });

  test("a failed load of the running suite turns Home unconfirmed, and the next good load back", async () => {
    let fail = true;
    const suite = await startSuite({
      // Every family's loader answers through the one below: failing, then loading nothing new.
      before: ({ refreshes }) => {
        for (const name of Object.keys(refreshes) as (keyof typeof refreshes)[]) refreshes[name] = async () => {};
      },
      api: {
        loadAntivirusState: async () => {
          if (fail) throw new Error("local-agent unavailable");
          return { exclusions: [], quarantine: [], scans: [], message: "" };
        },
      },
    });
    const { refreshAntivirusState } = await import("../../../ui/src/suite/scans/antivirus");
    suite.controller.open("home");
    await refreshAntivirusState();
    expect(suite.host.querySelector("h2")?.textContent).toBe("Protection cannot be confirmed");
    fail = false;
    await refreshAntivirusState();
    expect(suite.host.querySelector("h2")?.textContent).toBe("Warderlyn Active");
  });
});

describe("Account", () => {
  test("the last plan the agent gave is shown as not current while the account cannot be read", () => {
    const account = { ...defaultAccountProfile, planName: "Warderlyn Deluxe", planStatus: "Active" };
    const current = renderPage(accountPageHtml, pageState(), pageView({ account }));
    expect([currentClaims(current), notCurrentPills(current)]).toEqual([["Active"], []]);
    for (const view of [{ accountReadFailed: true }, { agentStatusFailed: true }]) {
      const host = renderPage(accountPageHtml, pageState(), pageView({ account, ...view }));
      expect([texts(host, ".account-hero p"), currentClaims(host), notCurrentPills(host)]).toEqual([
        ["Warderlyn Deluxe • Active"],
        [],
        ["Not current"],
      ]);
    }
  });
});
