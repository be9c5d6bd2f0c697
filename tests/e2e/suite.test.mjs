// The Protection Center in the real window against the simulated agent: its general pages by
// address and by click, the History after a few actions, the state across a restart, hostile
// agent texts, and screenshots.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { HOSTILE_MARKUP } from "../agent-sim/lib/hostile.mjs";
import { hostileFindings, hostileSuiteState } from "./support/hostile-suite-state.mjs";
import { pollUntil } from "./support/poll.mjs";
import { launchAgainst, makeHome } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { click, closeRouteOverlay, restartWithSuiteState, waitForPage } from "./support/suite-pages.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const suiteUser = "suite@warderlyn.test";

const shownPage = () => ({
  open: !document.getElementById("suite-stage").hidden,
  title: document.querySelector("#suite-page-host h2")?.textContent ?? null,
  crumb: [...document.querySelectorAll("#suite-breadcrumb > *")].map((node) => node.textContent).join(""),
  hash: window.location.hash,
});

// path under "#/suite/", page title, breadcrumb text, whether it shows stored or agent texts
const generalPages = [
  ["home", "Warderlyn Active", "Home", true],
  ["security", "Security", "Security", true],
  ["security/history", "Security History", "Security\u203aHistory", true],
  ["settings", "Settings", "Settings", false],
  ["settings/help-center", "Help Center", "Settings\u203aHelp Center", false],
  ["settings/community", "Community", "Settings\u203aCommunity", true],
  ["security/safe-call", "Safe Call", "Security\u203aSafe Call", false],
  ["security/scam-support", "Scam Support", "Security\u203aScam Support", true],
  ["security/scam-reimbursement", "Scam Reimbursement", "Security\u203aScam Reimbursement", false],
];

describe("Protection Center in the window", () => {
  const { sim, app } = useProgramWithAgent();
  before(() => signIn(app.session, suiteUser));

  test("each general page opens by its address, with a trailing slash too", async () => {
    for (const [address, title, crumb] of generalPages) {
      await app.session.execute((hash) => (window.location.hash = `#/suite/${hash}/`), address);
      await waitForPage(app.session, title);
      const shown = await app.session.execute(shownPage);
      assert.deepEqual(shown, { open: true, title, crumb, hash: `#/suite/${address}/` }, address);
    }
    // An address of no page closes the suite and leaves the address as it is.
    await app.session.execute(() => (window.location.hash = "#/suite/Settings"));
    await app.session.waitFor(() => document.getElementById("suite-stage").hidden, { message: "suite closed" });
    assert.equal(await app.session.execute(() => !document.getElementById("legacy-layout").hidden), true);
    assert.equal(await app.session.execute(() => window.location.hash), "#/suite/Settings");
  });

  test("each general page opens by click, and the address follows", async () => {
    await click(app.session, "#suite-view-toggle");
    await app.session.waitFor(() => !document.getElementById("suite-stage").hidden, { message: "suite opened" });
    const steps = [
      ["[data-suite-nav='home']", "Warderlyn Active", "#/suite/home"],
      ["[data-suite-nav='security']", "Security", "#/suite/security"],
      ["#suite-page-host [data-page='security-history']", "Security History", "#/suite/security/history"],
      ["#suite-breadcrumb [data-page='security']", "Security", "#/suite/security"],
      ["[data-suite-nav='settings']", "Settings", "#/suite/settings"],
      ["#suite-page-host [data-page='help-center']", "Help Center", "#/suite/settings/help-center"],
      ["[data-suite-nav='settings']", "Settings", "#/suite/settings"],
      ["#suite-page-host [data-page='community']", "Community", "#/suite/settings/community"],
      ["#suite-page-host [data-page='security-history']", "Security History", "#/suite/security/history"],
    ];
    for (const [selector, title, hash] of steps) {
      await click(app.session, selector);
      await waitForPage(app.session, title, `${title} after ${selector}`);
      assert.equal(await app.session.execute(() => window.location.hash), hash);
    }
    // Back walks the pages visited; the back-to-VPN button closes and clears the address.
    await app.session.execute(() => window.history.back());
    await waitForPage(app.session, "Community", "Community after going back");
    await click(app.session, "#suite-back-to-vpn");
    await app.session.waitFor(() => document.getElementById("suite-stage").hidden, { message: "suite closed" });
    assert.equal(await app.session.execute(() => window.location.hash), "");
  });

  test("History lists the latest actions first", async () => {
    await app.session.execute(() => (window.location.hash = "#/suite/security/safe-call"));
    await waitForPage(app.session, "Safe Call");
    await click(app.session, "#suite-page-host .suite-cta");
    await click(app.session, "#suite-page-host .suite-cta");
    await app.session.execute(() => (window.location.hash = "#/suite/settings"));
    await waitForPage(app.session, "Settings");
    await click(app.session, "#suite-page-host [data-suite-action='settings-tab'][data-tab='notifications']");
    await click(app.session, "#suite-page-host [data-key='settings_vpn_public']");
    await app.session.execute(() => (window.location.hash = "#/suite/security/history"));
    await waitForPage(app.session, "Security History");
    const rows = await app.session.execute(() =>
      [...document.querySelectorAll("#suite-page-host .suite-list-row")].map((row) => [
        row.querySelector("strong").textContent,
        row.querySelector("p").textContent,
      ]),
    );
    assert.deepEqual(rows.slice(0, 3), [
      ["Setting updated", "settings vpn public enabled."],
      ["Safe Call paused", "Safe Call workflow was paused and logged to security history."],
      ["Safe Call enabled", "Safe Call workflow is now active and available from Protection Center."],
    ]);
    assert.equal(rows.at(-1)[0], "Protection Center ready");
  });
});

describe("Protection Center across a restart", () => {
  let sim;
  before(async () => {
    sim = await spawnSimulator();
  });
  after(() => sim?.stop());

  test("stored settings, flags, tab and page come back; screenshots of the general pages", async () => {
    const home = makeHome();
    try {
      const first = await launchAgainst(sim, { home });
      await signIn(first.session, suiteUser);
      await first.session.execute(() => (window.location.hash = "#/suite/home"));
      await waitForPage(first.session, "Warderlyn Active");
      await closeRouteOverlay(first.session);
      await first.session.waitFor(() => document.fonts.status === "loaded", { message: "fonts" });
      await screenshot(first.session, "suite-home-basic.png");

      await first.session.execute(() => (window.location.hash = "#/suite/settings"));
      await waitForPage(first.session, "Settings");
      await click(first.session, "#suite-page-host [data-suite-action='settings-tab'][data-tab='general']");
      await click(first.session, "#suite-page-host [data-key='expert_mode']");
      await click(first.session, "#suite-page-host [data-key='settings_menu_bar']");
      await screenshot(first.session, "suite-settings.png");
      await first.session.execute(() => (window.location.hash = "#/suite/security/scam-reimbursement"));
      await waitForPage(first.session, "Scam Reimbursement");
      await click(first.session, "#suite-page-host .suite-cta");
      await first.session.execute(() => (window.location.hash = "#/suite/settings"));
      await waitForPage(first.session, "Settings");
      await first.session.execute(() => window.__WARDERLYN__.closeWindow()).catch(() => {});
      await first.stop();

      const second = await launchAgainst(sim, { home });
      try {
        const restored = await second.session.execute(() => ({
          expertBody: document.body.classList.contains("expert-mode-enabled"),
          suiteHidden: document.getElementById("suite-stage").hidden,
        }));
        assert.deepEqual(restored, { expertBody: true, suiteHidden: true });
        await click(second.session, "#suite-view-toggle");
        await waitForPage(second.session, "Settings", "the stored page");
        const settings = await second.session.execute(() => ({
          tab: document.querySelector("#suite-page-host .suite-tab-row .active")?.textContent,
          toggles: [...document.querySelectorAll("#suite-page-host .suite-toggle")].map((button) => [
            button.dataset.key,
            button.textContent,
          ]),
          hash: window.location.hash,
        }));
        assert.deepEqual(settings, {
          tab: "General",
          toggles: [
            ["expert_mode", "On"],
            ["settings_menu_bar", "Off"],
            ["settings_open_at_startup", "Off"],
          ],
          hash: "#/suite/settings",
        });
        await click(second.session, "[data-suite-nav='home']");
        await waitForPage(second.session, "Protection Center", "expert Home");
        await click(second.session, "#suite-page-host [data-suite-action='home-panel'][data-tab='control']");
        await screenshot(second.session, "suite-home-expert.png");
        await second.session.execute(() => (window.location.hash = "#/suite/security/scam-reimbursement"));
        await waitForPage(second.session, "Scam Reimbursement");
        assert.equal(
          await second.session.execute(() => document.querySelector("#suite-page-host .suite-cta").textContent),
          "Refresh coverage",
        );
        await second.session.execute(() => (window.location.hash = "#/suite/security"));
        await waitForPage(second.session, "Security");
        await screenshot(second.session, "suite-security.png");
        await second.session.execute(() => (window.location.hash = "#/suite/security/history"));
        await waitForPage(second.session, "Security History");
        const titles = await second.session.execute(() =>
          [...document.querySelectorAll("#suite-page-host .suite-list-row strong")].map((node) => node.textContent),
        );
        assert.deepEqual(titles.slice(0, 3), ["Scam Reimbursement enabled", "Setting updated", "Setting updated"]);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe("Protection Center with a hostile agent", () => {
  const { sim, app } = useProgramWithAgent({ simulator: { hostile: true } });

  test("no stored or agent text runs as script on a general page", async () => {
    // Signed in and with hostile stored texts, so the pages have something to render; a restart
    // makes the suite read them back.
    await signIn(app.session, suiteUser);
    await restartWithSuiteState(app, sim, hostileSuiteState());
    await app.session.waitFor(
      (markup) => document.getElementById("platform-services").textContent.includes(markup),
      { message: "hostile replies shown whole, as text" },
      HOSTILE_MARKUP,
    );
    for (const [address, title, , showsData] of generalPages) {
      // The page's refreshes may replace a stored text with the agent's own soon after it opens,
      // so what the page showed since then counts, as well as what it shows; Home names the
      // agent's scam surface in title words, which changes the marked text's case and blanks.
      await app.session.execute((markup) => {
        const host = document.getElementById("suite-page-host");
        const titled = markup
          .replace(/[_-]+/g, " ")
          .replace(/(^|\s)(\S)/g, (_, space, letter) => space + letter.toUpperCase());
        const note = () => {
          if (host.textContent.includes(markup) || host.textContent.includes(titled)) window.__hostileShown = true;
        };
        window.__hostileShownObserver?.disconnect();
        window.__hostileShown = false;
        window.__hostileShownNow = note;
        window.__hostileShownObserver = new MutationObserver(note);
        window.__hostileShownObserver.observe(host, { childList: true, subtree: true, characterData: true });
      }, HOSTILE_MARKUP);
      await app.session.execute((hash) => (window.location.hash = `#/suite/${hash}`), address);
      await app.session.waitFor(
        (wanted) => !document.getElementById("suite-stage").hidden && location.hash === `#/suite/${wanted}`,
        { message: address },
        address,
      );
      // A page that shows agent data draws it once its refresh answers, which a loaded machine
      // may put after the page itself.
      const found = showsData
        ? await pollUntil(
            async () => {
              const findings = await app.session.execute(hostileFindings);
              const shown = await app.session.execute(() => {
                window.__hostileShownNow();
                return window.__hostileShown;
              });
              return (findings.marked || shown) && findings;
            },
            { message: `${title} shows the hostile texts as text` },
          )
        : await app.session.execute(hostileFindings);
      assert.deepEqual(found.bad, [], title);
    }
    assert.equal(await app.session.execute(() => window.__warderlynHostile ?? null), null);
  });
});
