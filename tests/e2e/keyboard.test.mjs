// A keyboard user's walk in the real window (WebKitGTK), with key presses sent through the view:
// Tab round the sign-in gate, sign-in by keys, Tab round the onboarding modal that opens after
// it, Escape, and a region row of the dashboard. Focus stays inside what is open, each stop shows
// the product's ring, and what lies behind is inert (which this engine must honour). Pictures of
// each ring are kept for a person to look at.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { behind, focusState, tabStops } from "./support/focus.mjs";
import { launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { keys } from "./support/webdriver.mjs";

/** Tabs round `scope` and once more; answers the stops and the faults found at them. */
async function walk(session, scope) {
  const expected = await session.execute(tabStops, scope);
  const stops = [];
  const faults = [];
  for (let press = 0; press <= expected.length; press += 1) {
    await session.press(keys.tab);
    const state = await session.execute(focusState, scope);
    stops.push(state.name);
    if (!state.inside) faults.push(`${state.name}: outside ${scope}`);
    else if (!state.ring) faults.push(`${state.name}: no ring of the product's style`);
    else if (!state.onScreen) faults.push(`${state.name}: not on screen`);
  }
  assert.deepEqual(faults, [], `Tab stops in ${scope}: ${stops.join(" | ")}`);
  assert.deepEqual(stops.slice(0, expected.length).sort(), [...expected].sort(), `each control of ${scope} once`);
  assert.equal(stops[expected.length], stops[0], "Tab comes round to the first again");
  return stops;
}

/** Tabs on until `name` has focus (at most `limit` presses). */
async function tabTo(session, scope, name, limit = 40) {
  for (let press = 0; press < limit; press += 1) {
    if ((await session.execute(focusState, scope)).name === name) return;
    await session.press(keys.tab);
  }
  assert.fail(`Tab never reached ${name}`);
}

describe("the keyboard in the window", () => {
  const { sim, app } = useProgramWithAgent({
    start: async (sim) => {
      await sim.control.onboardingPending();
      return launchAgainst(sim);
    },
  });

  test("the gate holds focus and the engine keeps the dashboard behind it out of reach", async () => {
    const { session } = app;
    await session.waitFor(() => !document.getElementById("auth-gate").hidden, { message: "the gate shown" });
    const engine = await session.execute(() => {
      const connect = document.getElementById("connect-btn");
      connect.focus();
      return { inert: "inert" in HTMLElement.prototype, focusBehind: document.activeElement === connect };
    });
    assert.deepEqual(engine, { inert: true, focusBehind: false });
    const dashboard = ["#legacy-layout", "#top-status", "#suite-stage"];
    assert.deepEqual(
      await session.execute(behind, dashboard),
      dashboard.map((selector) => ({ selector, inert: true, hidden: true })),
    );
    await session.execute(() => document.getElementById("auth-get-started-btn").focus());
    await walk(session, "#auth-gate");
    await tabTo(session, "#auth-gate", "button #auth-welcome-google-btn");
    await screenshot(session, "keyboard-gate-welcome.png");

    await tabTo(session, "#auth-gate", "button #auth-get-started-btn");
    await session.press(keys.enter);
    assert.equal((await session.execute(focusState, "#auth-gate")).name, "input #auth-email");
    await session.typeKeys("keys@warderlyn.test");
    await walk(session, "#auth-gate");
    await tabTo(session, "#auth-gate", "button #auth-password-toggle");
    await screenshot(session, "keyboard-gate-sign-in.png");
    await session.press(keys.shift, keys.tab);
    await session.typeKeys("correct horse");
    await session.press(keys.enter);
    await session.waitFor(() => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
  });

  test("the onboarding modal that opens after sign-in takes focus, rings its chips, and Escape puts it off", async () => {
    const { session } = app;
    await session.waitFor(() => !document.getElementById("desktop-onboarding-modal").hidden, {
      message: "the onboarding modal shown",
    });
    const modal = "#desktop-onboarding-modal";
    assert.equal((await session.execute(focusState, modal)).inside, true, "the modal takes focus");
    assert.deepEqual(await session.execute(behind, ["#legacy-layout"]), [
      { selector: "#legacy-layout", inert: true, hidden: true },
    ]);
    const stops = await walk(session, modal);
    assert.ok(stops.some((stop) => stop.startsWith("input #desktop-onboarding-goals-")));
    await tabTo(session, modal, "input #desktop-onboarding-goals-0");
    await screenshot(session, "keyboard-onboarding-chip.png");
    await session.press(keys.escape);
    await session.waitFor(() => document.getElementById("desktop-onboarding-modal").hidden, {
      message: "the modal put off",
    });
    assert.deepEqual(await session.execute(behind, ["#legacy-layout"]), [
      { selector: "#legacy-layout", inert: false, hidden: false },
    ]);
  });

  test("a region row's two buttons each show the ring", async () => {
    const { session } = app;
    await session.execute(() => document.querySelector(".country-row .country-main").focus());
    await session.press(keys.tab);
    const action = await session.execute(focusState, "#country-list");
    assert.deepEqual([action.inside, action.ring, action.name.startsWith("button ")], [true, true, true]);
    await screenshot(session, "keyboard-region-row.png");
    await session.press(keys.shift, keys.tab);
    const main = await session.execute(focusState, "#country-list");
    assert.deepEqual([main.inside, main.ring], [true, true]);
  });
});
