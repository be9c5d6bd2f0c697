import { afterEach, describe, expect, test } from "vitest";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const helpers = () => import("../../../ui/src/suite/helpers");

/** Parses markup the way the page host does and returns its first element. */
function parse(markup: string): HTMLElement {
  const holder = document.createElement("div");
  holder.innerHTML = markup;
  return holder.firstElementChild as HTMLElement;
}

describe("markup helpers escape everything they are given", () => {
  test("escapeHtml replaces the five characters, the ampersand first", async () => {
    const { escapeHtml } = await helpers();
    expect(escapeHtml(`&lt; <b class="x">'`)).toBe("&amp;lt; &lt;b class=&quot;x&quot;&gt;&#39;");
    expect([escapeHtml(null), escapeHtml(undefined), escapeHtml(42)]).toEqual(["", "", "42"]);
  });

  test("actionButtonHtml: action, label, class and every data name and value stay text", async () => {
    const { actionButtonHtml } = await helpers();
    const button = parse(
      actionButtonHtml(
        `goto" onclick="x`,
        hostile,
        `suite-cta" onmouseover="x`,
        { page: hostile, 'a" onfocus="y': "1", dryRun: true },
        true,
      ),
    );
    expect(button.tagName).toBe("BUTTON");
    expect(button.getAttribute("type")).toBe("button");
    expect(button.dataset.suiteAction).toBe(`goto" onclick="x`);
    expect(button.textContent).toBe(hostile);
    expect(button.className).toBe(`suite-cta" onmouseover="x`);
    expect(button.dataset.page).toBe(hostile);
    expect(button.dataset.dryrun).toBe("true");
    expect(button.hasAttribute("disabled")).toBe(true);
    // A data name that is not a plain name is left out rather than written as markup.
    expect(button.getAttributeNames().sort()).toEqual([
      "class",
      "data-dryrun",
      "data-page",
      "data-suite-action",
      "disabled",
      "type",
    ]);
    expect(injectedNodes(button.parentElement!)).toEqual([]);
  });

  test("gotoButtonHtml and toggleButtonHtml", async () => {
    const { gotoButtonHtml, toggleButtonHtml } = await helpers();
    const goto = parse(gotoButtonHtml(`home"><img src=x>`, `<i>Home</i>`));
    expect([goto.dataset.suiteAction, goto.dataset.page, goto.textContent, goto.className]).toEqual([
      "goto",
      `home"><img src=x>`,
      "<i>Home</i>",
      "suite-mini-btn",
    ]);
    const on = parse(toggleButtonHtml(`k"><script>x</script>`, true));
    expect([
      on.className,
      on.dataset.suiteAction,
      on.dataset.key,
      on.getAttribute("aria-pressed"),
      on.textContent,
    ]).toEqual(["suite-toggle on", "toggle", `k"><script>x</script>`, "true", "On"]);
    const off = parse(toggleButtonHtml("settings_vpn_public", false));
    expect([off.className, off.getAttribute("aria-pressed"), off.textContent]).toEqual([
      "suite-toggle off",
      "false",
      "Off",
    ]);
    expect(injectedNodes(goto.parentElement!)).toEqual([]);
  });
});

describe("text helpers", () => {
  test.each([
    [0, "0 B"],
    [-5, "0 B"],
    [Number.NaN, "0 B"],
    ["2048", "0 B"],
    [512, "512 B"],
    [1536, "1.5 KB"],
    [1024 * 1024 * 1.25, "1.3 MB"],
    [1073741824, "1 GB"],
    [1073741824 * 1.256, "1.26 GB"],
    [1024 ** 5 * 3, "3,072 TB"],
  ])("formatByteSize(%j) is %j", async (bytes, label) => {
    expect((await helpers()).formatByteSize(bytes)).toBe(label);
  });

  test.each([
    ["desktop-primary", "This Mac"],
    ["This_Mac", "This Mac"],
    [" local desktop ", "This Mac"],
    ["", "This Mac"],
    [null, "This Mac"],
    ["office_mac-mini", "Office Mac Mini"],
    ["studio--imac__2", "Studio Imac 2"],
  ])("deviceDisplayName(%j) is %j", async (id, name) => {
    expect((await helpers()).deviceDisplayName(id)).toBe(name);
  });

  test("dates, versions, ids and module sentences", async () => {
    const h = await helpers();
    expect(h.dateLabel("")).toBe("Unavailable");
    expect(h.dateLabel("yesterday-ish")).toBe("Unavailable");
    expect(h.dateLabel(undefined)).toBe("Unavailable");
    const at = "2026-03-04T09:05:00Z";
    expect(h.dateLabel(at)).toBe(h.shortDateLabel(new Date(at)));
    expect(h.shortDateLabel(new Date(at))).toBe(
      new Date(at).toLocaleString(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" }),
    );
    expect([h.versionOrUnknown(" 1.2 "), h.versionOrUnknown("  "), h.versionOrUnknown(undefined)]).toEqual([
      "1.2",
      "unknown",
      "unknown",
    ]);
    expect(h.randomId("activity")).toMatch(/^activity-[0-9a-z]{1,6}$/);
    expect(h.unavailableMessage("Safe Web")).toBe(
      "Safe Web is temporarily unavailable. Refresh Desktop health and try again.",
    );
    expect(h.reconnectPendingMessage("Safe Web")).toBe(
      "Safe Web will finish loading after Desktop Protection reconnects.",
    );
    expect([
      h.isPlaceholderMessage(undefined),
      h.isPlaceholderMessage("   "),
      h.isPlaceholderMessage("Ready to refresh web protection activity."),
      h.isPlaceholderMessage("Ready to go."),
    ]).toEqual([true, true, true, false]);
  });

  test("the account profile is the API's texts laid over the default profile", async () => {
    const suite = await startSuite({
      api: { getAccountProfile: () => ({ name: "Ada", seatsLabel: "", planName: 5 }) },
    });
    expect(suite.frame.currentAccountProfile()).toEqual({
      name: "Ada",
      email: "Secure desktop access",
      planName: "Warderlyn Standard",
      planStatus: "Protected",
      seatsLabel: "1 protected Mac",
      syncProvider: "Warderlyn Desktop",
      creditBalanceText: "Credits sync automatically",
    });
    expect(document.querySelector("[data-suite-nav='account']")?.textContent).toBe("Ada");
  });
});

describe("hostile texts from storage and from the suite API", () => {
  const generalPages = [
    "home",
    "security",
    "security-history",
    "settings",
    "help-center",
    "community",
    "safe-call",
    "scam-support",
    "scam-reimbursement",
  ];

  test("stay text on every general page, in both Home forms, the breadcrumb, the rail and the modal", async () => {
    const entry = {
      id: hostile,
      title: hostile,
      detail: hostile,
      tone: hostile,
      timestamp: hostile,
      ctaLabel: hostile,
      ctaPage: "settings",
    };
    const stored: Record<string, unknown> = {
      inbox: [entry, { ...entry, ctaPage: hostile }],
      activity: [entry],
      selectedScamDevice: hostile,
    };
    for (const key of [
      "lastSmartScanLabel",
      "liveUpdateLabel",
      "liveUpdateVersion",
      "liveUpdateMessage",
      "diagnosticsReference",
      "diagnosticsLabel",
      "lastScamInvestigation",
      "backupLastRunLabel",
    ]) {
      stored[key] = hostile;
    }
    stored.supportReport = { status: "sent", reference: hostile };
    const suite = await startSuite({
      stored,
      api: {
        getSelectedRegion: () => hostile,
        getAppVersion: () => hostile,
        getAccountProfile: () => ({ name: hostile, seatsLabel: hostile }),
      },
    });
    Object.assign(suite.state, {
      assistantMessage: hostile,
      mlInboxMessage: hostile,
      dlpMessage: hostile,
      scamProtectionMessage: hostile,
      antiMalwareMessage: hostile,
      secureFileEraserMessage: hostile,
      incidentResponseMessage: hostile,
      cloudBackupMessage: hostile,
      scamSupportEnabled: true,
      feedbackModalOpen: true,
    });
    const seen: string[] = [];
    for (const [page, expert, tab] of [
      ...generalPages.map((page) => [page, false, "control"] as const),
      ["home", true, "control"] as const,
      ["home", true, "inbox"] as const,
      ["safe-web-device", false, "control"] as const,
    ]) {
      suite.state.toggles.expert_mode = expert;
      suite.state.homePanelTab = tab;
      suite.controller.open(page);
      const shown = [...injectedNodes(suite.host), ...injectedNodes(document.getElementById("suite-breadcrumb")!)];
      expect(shown, `${page} ${expert} ${tab}`).toEqual([]);
      seen.push(suite.host.textContent ?? "");
    }
    // The texts are shown, as text.
    expect(seen.join("").split(hostile).length).toBeGreaterThan(20);
    expect(document.querySelector("#suite-breadcrumb .suite-breadcrumb-current")?.textContent).toBe(hostile);
  });
});
