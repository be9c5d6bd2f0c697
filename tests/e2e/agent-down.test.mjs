// The screens that read the agent, in the real window, with the simulated agent stopped: the basic
// Home does not say protection is active, Smart Firewall, Wi-Fi Security and Password Vault show
// what they loaded before as not current, the account keeps the Deluxe plan the agent reported,
// and the operations deck drops the line of its last healthy sync. With the agent back, each is
// current again.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { pollUntil } from "./support/poll.mjs";
import { freePort, launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { click, closeRouteOverlay, openSuitePage, waitForPage } from "./support/suite-pages.mjs";
import { TrayMenu } from "./support/tray.mjs";
import { faultyRows, layoutReport, measureWindow } from "./support/window-layout.mjs";

// The simulator's default account: a Deluxe plan whose tier the page cannot adopt as its own.
const user = "jane.doe@example.com";
const degradedLine = "Sync state: degraded. Some agent data could not be read.";

// path under "#/suite/", heading, a good state the page claims with the agent up, its line once
// the agent is gone, and the screenshot's name
const modulePages = [
  [
    "security/smart-firewall",
    "Smart Firewall",
    "Firewall active",
    "Smart Firewall is temporarily unavailable.",
    "agent-down-smart-firewall.png",
  ],
  [
    "security/wifi-security",
    "Wi-Fi Security",
    "Wi-Fi policy active",
    "Wi-Fi Security is temporarily unavailable.",
    "agent-down-wifi-security.png",
  ],
  [
    "security/password-vault",
    "Password Vault",
    "Vault synced",
    "Password Vault is temporarily unavailable.",
    "agent-down-password-vault.png",
  ],
];

// Runs in the page: the pills, rows and badges of the page host drawn in the tone of a good state
// (the accent's border), and the "Not current" pills.
function shownTones() {
  const host = document.getElementById("suite-page-host");
  const accent = /rgba?\(86, 243, 199/;
  const good = [...host.querySelectorAll(".suite-pill, .suite-muted-row, .suite-badge, .suite-side-card")]
    .filter((element) => element.getClientRects().length > 0 && accent.test(getComputedStyle(element).borderTopColor))
    .map((element) => element.textContent.trim());
  const notCurrent = [...host.querySelectorAll(".suite-pill")]
    .filter((pill) => pill.textContent === "Not current" && pill.getClientRects().length > 0)
    .map((pill) => pill.textContent);
  return { good, notCurrent, text: host.textContent };
}

/** Waits until what the page host shows (its tones) meets `wanted`, and gives it. */
function tonesWhen(session, wanted, message) {
  return pollUntil(
    async () => {
      const tones = await session.execute(shownTones);
      return wanted(tones) && tones;
    },
    { message, seen: async () => JSON.stringify(await session.execute(shownTones)) },
  );
}

describe("the agent stopped", () => {
  let ports;
  let sim;
  let app;

  async function showDeck() {
    const menu = await TrayMenu.find({ home: app.home });
    menu.click(menu.items().find((item) => item.label.startsWith("Account: ")).label);
    await app.session.waitFor(() => !document.getElementById("ops-stage").hidden, { message: "deck shown" });
  }

  before(async () => {
    ports = { agentPort: await freePort(), gatewayPort: await freePort() };
    sim = await spawnSimulator(ports);
    app = await launchAgainst(sim);
    await signIn(app.session, user);
  });
  after(async () => {
    await app?.stop();
    await sim?.stop();
  });

  test("with the agent answering, each screen shows its current state", async () => {
    await openSuitePage(app.session, "home", "Warderlyn Active");
    // The basic Home connects by itself; its outcome covers the suite until closed.
    await closeRouteOverlay(app.session);
    // Nothing Home loaded has failed.
    assert.equal(
      await app.session.execute(() => document.querySelector("#suite-page-host h2").textContent),
      "Warderlyn Active",
    );
    for (const [address, title, claim] of modulePages) {
      await openSuitePage(app.session, address, title);
      const shown = await tonesWhen(app.session, (tones) => tones.good.includes(claim), `${title} loaded`);
      assert.deepEqual(shown.notCurrent, [], title);
    }
    await app.session.execute(() => (window.location.hash = "#/suite/account"));
    await app.session.waitFor(
      (wanted) => document.querySelector("#suite-page-host .account-hero p")?.textContent === wanted,
      { message: "the account" },
      "Warderlyn Deluxe • Active",
    );

    await showDeck();
    await click(app.session, "#ops-refresh-btn");
    await app.session.waitFor(
      () => document.getElementById("ops-action-output").textContent === "Ops deck refreshed. Sync state: healthy.",
      { message: "refresh reported" },
    );
    assert.equal(await app.session.execute(() => document.getElementById("ops-account-tier").textContent), "Deluxe");
  });

  test("with the agent stopped, none of them claims a good state", async () => {
    await sim.stop();
    sim = null;
    // The deck is shown as the agent goes: the status refresh fails, its sync cycle degrades.
    const down = await app.session.waitFor(
      () => {
        const text = (id) => document.getElementById(id).textContent;
        const shown = {
          line: text("ops-action-output"),
          state: text("ops-sync-state"),
          tier: text("ops-account-tier"),
        };
        return text("status-error") === "Protection service unavailable" && shown.state === "degraded" && shown;
      },
      { message: "the agent seen gone" },
    );
    assert.deepEqual(down, { line: degradedLine, state: "degraded", tier: "Deluxe" });
    await screenshot(app.session, "agent-down-ops-deck.png");
    // Each screen is measured at every window size too, in this window's own rendering.
    const layout = await measureWindow(app, "operations deck", [".app-shell"]);

    await openSuitePage(app.session, "home", "Protection cannot be confirmed");
    assert.equal(
      await app.session.execute(() => document.querySelector("#suite-page-host p").textContent),
      "Warderlyn could not read the latest protection status on this Mac. This page updates as soon as the protection service answers again.",
    );
    await screenshot(app.session, "agent-down-home.png");
    layout.push(...(await measureWindow(app, "home", ["#suite-stage"])));

    for (const [address, title, claim, line, picture] of modulePages) {
      await openSuitePage(app.session, address, title);
      // The page's own load has failed too: its line says so.
      const shown = await tonesWhen(app.session, (tones) => tones.text.includes(line), `${title}'s failed load`);
      assert.ok(shown.text.includes(claim), `${title} still shows what it loaded`);
      assert.deepEqual([shown.good, shown.notCurrent], [[], ["Not current"]], title);
      await screenshot(app.session, picture);
      layout.push(...(await measureWindow(app, title, ["#suite-stage"])));
    }

    await app.session.execute(() => (window.location.hash = "#/suite/account"));
    await waitForPage(app.session, "Jane Doe");
    // The page's own read of the account fails as it opens.
    const account = await tonesWhen(app.session, (tones) => tones.notCurrent.length > 0, "the account's failed read");
    assert.deepEqual(
      [
        await app.session.execute(() => document.querySelector("#suite-page-host .account-hero p").textContent),
        account.good,
        account.notCurrent,
      ],
      ["Warderlyn Deluxe • Active", [], ["Not current"]],
    );
    await screenshot(app.session, "agent-down-account.png");
    layout.push(...(await measureWindow(app, "account", ["#suite-stage"])));
    console.log(layoutReport(layout));
    assert.deepEqual(faultyRows(layout), []);
  });

  test("with the agent back, the screens are current again", async () => {
    sim = await spawnSimulator(ports);
    await sim.control.signIn(user);
    // The open page reloads with each status refresh.
    const [address, title, claim] = modulePages[0];
    await openSuitePage(app.session, address, title);
    // A status refresh (every 5 s) has to find the agent first, then the page reloads.
    await tonesWhen(
      app.session,
      (tones) => tones.good.includes(claim) && tones.notCurrent.length === 0,
      `${title} current again`,
    );
    await openSuitePage(app.session, "home", "Warderlyn Active");
  });
});
