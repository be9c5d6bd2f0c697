// Dark Web Monitoring, kept by the page alone: target kinds and masks, scans, pausing, alert
// triage, the status line, and what is stored.
import { afterEach, describe, expect, test, vi } from "vitest";
import { maskWatchTarget, watchTargetKind } from "../../../ui/src/suite/identity/dark-web";
import { darkWebMonitoringPageHtml } from "../../../ui/src/suite/identity/dark-web-page";
import { scriptDialogs } from "./support/dialogs";
import { pageState, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

describe("watch target kinds and masks", () => {
  test.each([
    ["jo.smith@example.co.uk", "email", "j\u2022\u2022\u2022@e\u2022\u2022\u2022.uk"],
    ["jo@localhost", "email", "j\u2022\u2022\u2022@l\u2022\u2022\u2022.com"],
    ["jo@ex.com@evil.test", "email", "j\u2022\u2022\u2022@e\u2022\u2022\u2022.com"],
    ["@example.com", "email", "@\u2022\u2022\u2022"],
    ["+1 (415) 555-0134", "phone", "\u2022\u2022\u2022 \u2022\u2022 34"],
    ["10.20.30.40", "domain", "1\u2022\u2022\u2022.40"],
    ["Example.org", "domain", "E\u2022\u2022\u2022.org"],
    ["darkfox", "username", "da\u2022\u2022\u2022"],
    ["x", "username", "x\u2022\u2022\u2022"],
    ["7", "username", "7\u2022\u2022\u2022"],
    ["   ", "username", "Hidden"],
  ])("%j is a %s target shown as %j", (text, kind, masked) => {
    expect(watchTargetKind(text)).toBe(kind);
    expect(maskWatchTarget(text)).toBe(masked);
  });
});

async function darkWebSuite(stored?: unknown) {
  const dialogs = scriptDialogs();
  const suite = await startSuite({ stored, api: { getAccountProfile: () => ({ email: "jo@example.com" }) } });
  suite.controller.open("dark-web-monitoring");
  return Object.assign(suite, { dialogs });
}

const activeEmail = (id: string) => ({
  id,
  monitorType: "email",
  maskedValue: `${id}\u2022\u2022\u2022@e\u2022\u2022\u2022.com`,
  sourceLabel: "Desktop add",
  active: true,
  createdAt: "Mar 1",
  updatedAt: "Mar 1",
});

describe("watch targets and scans", () => {
  test("adding proposes the account e-mail and keeps only the masked value, newest first", async () => {
    const suite = await darkWebSuite();
    suite.dialogs.answer("  alex.rivera@example.com ", "+44 20 7946 0958");
    await suite.click("[data-suite-action='dark-web-add-target']");
    await suite.click("[data-suite-action='dark-web-add-target']");
    expect(suite.dialogs.prompts[0]).toEqual([
      "Add an email, domain, username, or phone to monitor.",
      "jo@example.com",
    ]);
    expect(suite.state.darkWebWatchTargets.map((target) => [target.monitorType, target.maskedValue])).toEqual([
      ["phone", "\u2022\u2022\u2022 \u2022\u2022 58"],
      ["email", "a\u2022\u2022\u2022@e\u2022\u2022\u2022.com"],
    ]);
    expect(suite.state.darkWebWatchTargets[0]).toMatchObject({ sourceLabel: "Desktop add", active: true });
    expect(String(suite.state.darkWebWatchTargets[0]!.id)).toMatch(/^dwt-[a-z0-9]{1,6}$/);
    expect(suite.state.darkWebMessage).toBe("Dark Web Monitoring is tracking 2 active identity target(s).");
    expect(suite.state.activity[0]?.detail).toBe(
      "Phone watch target \u2022\u2022\u2022 \u2022\u2022 58 is now monitored from Protection Center.",
    );
    const stored = window.localStorage.getItem("warderlyn.desktop.suite.v3") ?? "";
    expect(stored).not.toContain("alex.rivera");
    expect(stored).not.toContain("7946");
  });

  test("a profile without an e-mail proposes nothing; a blank or cancelled answer adds nothing", async () => {
    const dialogs = scriptDialogs();
    const suite = await startSuite();
    suite.controller.open("dark-web-monitoring");
    dialogs.answer("   ");
    await suite.click("[data-suite-action='dark-web-add-target']");
    await suite.click("[data-suite-action='dark-web-add-target']");
    expect(dialogs.prompts.map(([, proposed]) => proposed)).toEqual(["", ""]);
    expect(suite.state.darkWebWatchTargets).toEqual([]);
  });

  test("a scan picks the first active target without an open alert, else the first active one", async () => {
    const suite = await darkWebSuite({
      darkWebWatchTargets: [{ ...activeEmail("paused"), active: false }, activeEmail("first"), activeEmail("second")],
    });
    const scan = () => suite.click("[data-suite-action='dark-web-run-scan']");
    await scan();
    await scan();
    await scan();
    expect(suite.state.darkWebAlerts.map((alert) => alert.watchTargetId)).toEqual(["first", "second", "first"]);
    expect(suite.state.darkWebAlerts[0]).toMatchObject({
      status: "open",
      severity: "critical",
      riskScore: 91,
      summary: "Fresh credential leak correlated with a monitored mailbox.",
      source: "Credential combo monitor",
      breachName: "Combo list refresh",
    });
    expect(suite.state.darkWebMessage).toBe("Dark Web Monitoring has 3 open exposure alert(s) waiting for review.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Dark web scan complete",
      detail:
        "first\u2022\u2022\u2022@e\u2022\u2022\u2022.com produced a critical exposure alert in the desktop identity workspace.",
      tone: "warn",
    });
  });

  test.each([
    ["domain", "high", 78, "Broker forum crawler", "success"],
    ["username", "medium", 64, "Marketplace watcher", "success"],
    ["phone", "medium", 64, "Marketplace watcher", "success"],
  ])("a %s target raises a %s alert", async (kind, severity, risk, source, tone) => {
    const suite = await darkWebSuite({ darkWebWatchTargets: [{ ...activeEmail("t"), monitorType: kind }] });
    await suite.click("[data-suite-action='dark-web-run-scan']");
    expect(suite.state.darkWebAlerts[0]).toMatchObject({ severity, riskScore: risk, source });
    expect(suite.state.activity[0]?.tone).toBe(tone);
  });

  test("the thirteenth alert pushes the oldest out", async () => {
    const suite = await darkWebSuite({ darkWebWatchTargets: [activeEmail("t")] });
    const scan = () => suite.click("[data-suite-action='dark-web-run-scan']");
    await scan();
    const oldest = suite.state.darkWebAlerts[0]!;
    for (let more = 0; more < 11; more++) await scan();
    expect(suite.state.darkWebAlerts.at(-1)).toBe(oldest);
    await scan();
    expect(suite.state.darkWebAlerts).toHaveLength(12);
    expect(suite.state.darkWebAlerts).not.toContain(oldest);
    // The page lists the newest 8.
    expect(
      suite.host.querySelectorAll("[data-suite-action='dark-web-set-alert-status'][data-status='resolved']"),
    ).toHaveLength(8);
  });

  test("without an active target a scan only says so", async () => {
    const suite = await darkWebSuite({ darkWebWatchTargets: [{ ...activeEmail("t"), active: false }] });
    await suite.click("[data-suite-action='dark-web-run-scan']");
    expect(suite.state.darkWebAlerts).toEqual([]);
    expect(suite.state.darkWebMessage).toBe("Add or reactivate a watch target before running a dark web scan.");
  });

  test("pausing and resuming a target; alerts move between statuses and an unchanged status does nothing", async () => {
    const suite = await darkWebSuite({ darkWebWatchTargets: [activeEmail("t")] });
    await suite.click("[data-suite-action='dark-web-run-scan']");
    const alertId = String(suite.state.darkWebAlerts[0]!.id);
    await suite.click("[data-suite-action='dark-web-toggle-target'][data-id='t']");
    expect(suite.host.querySelector(".suite-badge")?.textContent).toBe("PAUSED");
    expect(suite.state.activity[0]).toMatchObject({ title: "Dark web target paused", tone: "info" });
    await suite.click(`[data-suite-action='dark-web-set-alert-status'][data-id='${alertId}'][data-status='resolved']`);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Dark web alert resolved",
      detail: "Fresh credential leak correlated with a monitored mailbox. moved to resolved from Protection Center.",
      tone: "success",
    });
    expect(suite.state.darkWebMessage).toBe("Dark Web Monitoring is ready for the next identity watch target.");
    const logged = suite.state.activity.length;
    await suite.registry.actionHandlers["dark-web-set-alert-status"]!({ id: alertId, status: "resolved" }, suite.host);
    await suite.registry.actionHandlers["dark-web-set-alert-status"]!({ id: alertId, status: "closed" }, suite.host);
    await suite.registry.actionHandlers["dark-web-toggle-target"]!({ id: "nobody" }, suite.host);
    expect(suite.state.activity.length).toBe(logged);
    await suite.click("[data-suite-action='dark-web-toggle-target'][data-id='t']");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Dark web target resumed",
      detail: "t\u2022\u2022\u2022@e\u2022\u2022\u2022.com was returned to active monitoring from Protection Center.",
    });
  });

  test("targets and alerts come back after a restart", async () => {
    const first = await darkWebSuite({ darkWebWatchTargets: [activeEmail("t")] });
    await first.click("[data-suite-action='dark-web-run-scan']");
    const stored = first.stored();
    removeSuiteListeners();
    const second = await darkWebSuite(stored);
    expect(second.state.darkWebAlerts).toEqual(first.state.darkWebAlerts);
    expect(second.state.darkWebMessage).toBe("Dark Web Monitoring has 1 open exposure alert(s) waiting for review.");
  });
});

describe("the Dark Web Monitoring page", () => {
  test("alert rows show their target, and the button of the current status is disabled", () => {
    const page = renderPage(
      darkWebMonitoringPageHtml,
      pageState({
        darkWebWatchTargets: [activeEmail("t")],
        darkWebAlerts: [
          {
            id: "a1",
            watchTargetId: "t",
            status: "acknowledged",
            severity: "high",
            riskScore: 78,
            summary: "S1",
            source: "Src",
            occurredAt: "Mar 2",
          },
          {
            id: "a2",
            watchTargetId: "gone",
            status: "open",
            severity: "medium",
            riskScore: 64,
            summary: "S2",
            source: "Src",
            occurredAt: "Mar 3",
          },
        ],
      }),
    );
    expect(texts(page, ".suite-card-list:last-child .suite-list-row .suite-muted")).toEqual([
      "High \u2022 Acknowledged \u2022 risk 78",
      "t\u2022\u2022\u2022@e\u2022\u2022\u2022.com \u2022 Src \u2022 Mar 2",
      "Medium \u2022 Open \u2022 risk 64",
      "Hidden target \u2022 Src \u2022 Mar 3",
    ]);
    const disabled = [...page.querySelectorAll<HTMLButtonElement>("[data-suite-action='dark-web-set-alert-status']")]
      .filter((node) => node.disabled)
      .map((node) => `${node.dataset.id}:${node.textContent}`);
    expect(disabled).toEqual(["a1:Acknowledge", "a2:Reopen"]);
    expect(texts(page, ".suite-badge")).toEqual(["ACTIVE", "ACKNOWLEDGED", "OPEN"]);
    expect(page.querySelectorAll(".suite-badge.subscribed")).toHaveLength(2);
    // The open alert is featured over the acknowledged one.
    expect(texts(page, ".suite-table-row")).toEqual(
      expect.arrayContaining([
        "Latest alertMedium",
        "StatusOpen",
        "Open alerts1",
        "Critical alerts0",
        "Active targets1",
      ]),
    );
  });

  test("stored entries that are not records are passed over", () => {
    const page = renderPage(
      darkWebMonitoringPageHtml,
      pageState({ darkWebWatchTargets: [null, "x", activeEmail("t")] as never, darkWebAlerts: [null, 3] as never }),
    );
    expect(page.querySelectorAll("[data-suite-action='dark-web-toggle-target']")).toHaveLength(1);
    expect(page.textContent).toContain("No dark web alerts have been detected yet.");
  });
});
