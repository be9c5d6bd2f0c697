// A keyboard user's walk in Chromium with real key presses: Tab through the sign-in gate's two
// stages, the onboarding modal and the suite's two dialogs. Focus stays inside what is open and
// comes round again, every stop shows the product's ring (a picture of the control differs with
// and without focus), what lies behind is inert and hidden from assistive technology, Escape
// closes the topmost modal alone and focus goes back to what opened it.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { installForwardingBridge, openSignedIn, useBrowserOnSimulatedAgent } from "./agent-forward.mjs";
import { pageSettled } from "./layout-measure.mjs";
import { behind, focusState, tabStops } from "../../e2e/support/focus.mjs";
import { openPage, waitInPage } from "./support.mjs";

const shielded = (selectors) => selectors.map((selector) => ({ selector, inert: true, hidden: true }));
const open = (selectors) => selectors.map((selector) => ({ selector, inert: false, hidden: false }));

/**
 * Tabs once round `scope` from where focus is, and once more: every stop lies inside, shows the
 * ring on screen and looks different from the same place unfocused; the walk reaches each control
 * of `scope` once and then starts again. Shift+Tab then goes back to the last. Answers the stops.
 * `frames` is false while the test holds the page's clock (it then draws no frames to wait for).
 */
async function walk(page, scope, { frames = true } = {}) {
  // Once every reply is in, so no re-render changes the controls during the walk.
  await page.evaluate(pageSettled, { frames });
  const expected = await page.evaluate(tabStops, scope);
  assert.ok(expected.length > 0, `controls in ${scope}`);
  const stops = [];
  const faults = [];
  let previous = null;
  for (let press = 0; press <= expected.length; press += 1) {
    await page.keyboard.press("Tab");
    const state = await page.evaluate(focusState, scope);
    if (previous) {
      const unfocused = await page.screenshot({ clip: previous.clip, animations: "disabled" });
      if (unfocused.equals(previous.picture)) faults.push(`${previous.name}: looks the same without focus`);
    }
    stops.push(state.name);
    if (!state.inside) faults.push(`${state.name}: outside ${scope}`);
    else if (!state.ring) faults.push(`${state.name}: no ring of the product's style`);
    else if (!state.onScreen) faults.push(`${state.name}: not on screen`);
    const picture = state.inside ? await page.screenshot({ clip: state.clip, animations: "disabled" }) : null;
    previous = state.inside ? { ...state, picture } : null;
  }
  assert.deepEqual(faults, [], `Tab stops in ${scope}: ${stops.join(" | ")}`);
  const round = stops.slice(0, expected.length);
  assert.deepEqual([...round].sort(), [...expected].sort(), `each control of ${scope} once`);
  assert.equal(stops[expected.length], stops[0], "Tab comes round to the first again");
  await page.keyboard.press("Shift+Tab");
  assert.equal((await page.evaluate(focusState, scope)).name, stops.at(-2), "Shift+Tab goes back");
  return round;
}

const focused = (page, scope) => page.evaluate(focusState, scope);

describe("the keyboard in the browser", () => {
  const { server, chromium, agent } = useBrowserOnSimulatedAgent("desktop");

  test("the sign-in gate holds focus in each stage and the dashboard behind it is out of reach", async () => {
    const view = await openPage(chromium.context, server.url, { bridge: installForwardingBridge });
    const { page } = view;
    try {
      await waitInPage(page, () => !document.getElementById("auth-gate").hidden, { message: "the gate shown" });
      const dashboard = ["#legacy-layout", "#top-status", "#suite-stage", "#country-list"];
      assert.deepEqual(await page.evaluate(behind, dashboard), shielded(dashboard));
      assert.equal((await focused(page, "#auth-gate")).inside, true, "the gate takes focus");
      const welcome = await walk(page, "#auth-gate");
      assert.ok(welcome.includes("button #auth-get-started-btn"));

      await page.focus("#auth-get-started-btn");
      await page.keyboard.press("Enter");
      assert.equal((await focused(page, "#auth-gate")).name, "input #auth-email");
      const signIn = await walk(page, "#auth-gate");
      assert.ok(signIn.includes("button #auth-submit-btn") && !signIn.includes("button #auth-get-started-btn"));
      // Nothing closes the gate: Escape leaves the stage and the gate as they are.
      await page.keyboard.press("Escape");
      assert.equal(await page.isVisible("#auth-form"), true);

      await page.focus("#auth-back-btn");
      await page.keyboard.press("Enter");
      assert.equal((await focused(page, "#auth-gate")).name, "button #auth-get-started-btn");
      await page.keyboard.press("Enter");
      await page.keyboard.type("keys@warderlyn.test");
      await page.focus("#auth-password");
      await page.keyboard.type("correct horse");
      await page.keyboard.press("Enter");
      await waitInPage(page, () => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
      assert.deepEqual(await page.evaluate(behind, dashboard), open(dashboard));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("the onboarding modal takes focus, shows it on every chip, and Escape closes it alone", async () => {
    const view = await openSignedIn(chromium.context, server.url, agent.sim, {
      email: "keys@warderlyn.test",
      onboarded: false,
    });
    const { page } = view;
    try {
      await waitInPage(page, () => document.getElementById("expertise-state").textContent.includes("onboarding"), {
        message: "the first expertise load",
      });
      await page.evaluate(() => {
        document.body.classList.add("expert-mode-enabled");
        for (const details of document.querySelectorAll("#legacy-layout details")) details.open = true;
      });
      await page.focus("#onboarding-complete-btn");
      await page.keyboard.press("Enter");
      await waitInPage(page, () => !document.getElementById("desktop-onboarding-modal").hidden, {
        message: "the onboarding modal",
      });
      assert.equal((await focused(page, "#desktop-onboarding-modal")).inside, true, "the modal takes focus");
      const behindModal = ["#legacy-layout", "#top-status", "#auth-gate"];
      assert.deepEqual(await page.evaluate(behind, behindModal), shielded(behindModal));
      const stops = await walk(page, "#desktop-onboarding-modal");
      assert.equal(stops.filter((stop) => stop.startsWith("input #desktop-onboarding-goals-")).length > 0, true);
      await page.keyboard.press("Escape");
      assert.equal(await page.isHidden("#desktop-onboarding-modal"), true, "Escape puts the modal off as Later does");
      assert.equal((await focused(page, "body")).name, "button #onboarding-complete-btn", "focus goes back");
      assert.deepEqual(await page.evaluate(behind, behindModal.slice(0, 2)), open(behindModal.slice(0, 2)));

      // Over the open suite: Escape closes the modal and leaves the suite; a second one closes the suite.
      await page.focus("#onboarding-complete-btn");
      await page.keyboard.press("Enter");
      await waitInPage(page, () => !document.getElementById("desktop-onboarding-modal").hidden, {
        message: "the onboarding modal again",
      });
      await page.evaluate(() => (window.location.hash = "#/suite/settings"));
      await waitInPage(page, () => !document.getElementById("suite-stage").hidden, { message: "the suite open" });
      assert.deepEqual(await page.evaluate(behind, ["#suite-stage"]), shielded(["#suite-stage"]));
      await page.keyboard.press("Escape");
      assert.equal(await page.isHidden("#desktop-onboarding-modal"), true);
      assert.equal(await page.isVisible("#suite-stage"), true, "the suite behind stays open");
      await page.keyboard.press("Escape");
      assert.equal(await page.isHidden("#suite-stage"), true);
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });

  test("the suite's dialogs hold focus and give it back to their button on Escape", async () => {
    // The Private Browser dialog refreshes with every status cycle, its buttons disabled until
    // the reply: the page's clock is held for the walk, so the walk sees one drawing of it.
    const view = await openSignedIn(chromium.context, server.url, agent.sim, {
      email: "keys@warderlyn.test",
      clock: true,
    });
    const { page } = view;
    const dialogs = [
      ["settings/community", "open-feedback-modal", "#suite-feedback-title"],
      ["privacy", "open-private-browser-modal", "#suite-private-browser-title"],
    ];
    try {
      for (const [address, opener, title] of dialogs) {
        await page.evaluate((hash) => (window.location.hash = hash), `#/suite/${address}`);
        const button = `#suite-page-host [data-suite-action='${opener}']`;
        await page.locator(button).first().waitFor();
        await page.focus(button);
        await page.keyboard.press("Enter");
        await page.locator(title).waitFor();
        const dialog = "#suite-page-host .suite-modal-screen";
        assert.equal((await focused(page, dialog)).inside, true, `${opener}: the dialog takes focus`);
        const pageBehind = [".suite-sidebar", ".suite-head", "#suite-page-host > .suite-page-block"];
        assert.deepEqual(await page.evaluate(behind, pageBehind), shielded(pageBehind));
        // A reply still on its way when the clock is held would redraw the dialog mid-walk: the
        // clock is held once the dialog's own refresh is done (its Refresh button enabled again).
        // Run in the page: whether the dialog's own refresh is still on its way.
        const refreshing = (scope) =>
          document.querySelector(`${scope} [data-suite-action$='-refresh'][disabled]`) !== null;
        for (;;) {
          await waitInPage(
            page,
            (scope) => !document.querySelector(`${scope} [data-suite-action$='-refresh'][disabled]`),
            {
              arg: dialog,
              message: `${opener}: the dialog's own refresh done`,
            },
          );
          await page.evaluate(pageSettled, { frames: true });
          await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
          if (!(await page.evaluate(refreshing, dialog))) break;
          await page.clock.resume();
        }
        await walk(page, dialog, { frames: false });
        await page.clock.resume();
        await page.keyboard.press("Escape");
        await page.locator(title).waitFor({ state: "detached" });
        assert.equal(await page.isVisible("#suite-stage"), true, `${opener}: Escape leaves the suite open`);
        assert.equal((await focused(page, "#suite-page-host")).name, `button ${opener}`, "focus goes back");
        assert.deepEqual(await page.evaluate(behind, pageBehind), open(pageBehind));
      }
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
  test("the route overlay takes focus, leaves Space to the route keys as its text says, and Escape closes it", async () => {
    const view = await openSignedIn(chromium.context, server.url, agent.sim, {
      email: "keys@warderlyn.test",
      disconnected: true,
    });
    const { page } = view;
    const kind = (wanted) =>
      waitInPage(page, (expected) => document.getElementById("modal-overlay").dataset.kind === expected, {
        arg: wanted,
        message: `the overlay's ${wanted} outcome`,
      });
    try {
      await page.focus("#connect-btn");
      await page.keyboard.press("Enter");
      await kind("connected");
      assert.equal((await focused(page, "#modal-overlay")).name, "button #modal-action", "the overlay takes focus");
      assert.deepEqual(await page.evaluate(behind, ["#legacy-layout"]), shielded(["#legacy-layout"]));
      await page.keyboard.press("Tab");
      assert.equal((await focused(page, "#modal-overlay")).name, "button #modal-action", "Tab stays on it");
      await page.keyboard.press(" ");
      await kind("disconnected");
      await page.keyboard.press("Escape");
      assert.equal(await page.isHidden("#modal-overlay"), true);
      assert.deepEqual(await page.evaluate(behind, ["#legacy-layout"]), open(["#legacy-layout"]));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
  });
});
