// The map stage in the real window against the simulated agent: the world map with its pins, a
// smart reroute away from a degrading route, the path of a multi-hop route, and the full,
// compact and widget layouts.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { freePort, launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { programWindow, waitForInnerSize, xdotool } from "./support/x11.mjs";
import { limits } from "./support/poll.mjs";

const limit = { timeout: limits.test };

const regionNames = [
  "Argentina",
  "Australia",
  "Austria",
  "Belgium",
  "Brazil",
  "Canada",
  "Chile",
  "Colombia",
  "Denmark",
  "Ecuador",
  "Egypt",
  "Estonia",
  "Ethiopia",
  "Finland",
  "France",
  "Georgia",
  "Germany",
  "Greece",
  "Iceland",
  "India",
  "Ireland",
  "Italy",
  "Japan",
  "Mexico",
  "Netherlands",
  "Nigeria",
  "Norway",
  "Poland",
  "Portugal",
  "Singapore",
  "South Africa",
  "South Korea",
  "Spain",
  "Sweden",
  "Switzerland",
  "Turkiye",
  "Ukraine",
  "United Arab Emirates",
  "United Kingdom",
  "United States",
  "Uzbekistan",
  "Vietnam",
];

const ledger = () =>
  [...document.querySelectorAll("#ledger-list .ledger-event")].map((item) => [
    item.querySelector(".ledger-title")?.textContent,
    item.querySelector(".ledger-detail")?.textContent,
  ]);
// Pointer activity over the stage, so that the HUD is not faded in a screenshot.
const wakeHud = () =>
  document.getElementById("map-stage").dispatchEvent(new PointerEvent("pointermove", { bubbles: true }));
const routeLabel = () => document.getElementById("top-status-label").textContent;
const selectedName = () => document.getElementById("intel-region").textContent;

describe("map stage against the simulated agent", () => {
  let sim;
  let app;
  let window;

  async function resize(width, height) {
    xdotool("windowsize", window, String(width), String(height));
    await waitForInnerSize(app.session, [width, height]);
  }

  const waitForRoute = (label, timeout = limits.step) =>
    app.session.waitFor(
      (wanted) => document.getElementById("top-status-label").textContent === wanted,
      {
        timeout,
        message: `route ${label}`,
      },
      label,
    );

  before(async () => {
    sim = await spawnSimulator({ agentPort: await freePort(), gatewayPort: await freePort() });
    await sim.control.signIn("jane.doe@example.com");
    app = await launchAgainst(sim);
    window = await programWindow(app.home);
    await resize(1400, 900);
    await app.session.waitFor(() => document.getElementById("auth-gate").hidden, { message: "gate opened" });
  });
  after(async () => {
    await app?.stop();
    await sim?.stop();
  });

  test("42 pins in name order over the world map drawn from the shipped outlines", limit, async () => {
    const pins = await app.session.execute(() =>
      [...document.querySelectorAll("#pin-layer .country-pin")].map((pin) => pin.getAttribute("aria-label")),
    );
    assert.deepEqual(pins, regionNames);
    // The shipped topology loads under the window's policy: the box takes the outlines' aspect
    // (held at 2.4) rather than the built-in one (2), which places the pins.
    const placed = await app.session.waitFor(
      () => {
        const viewport = document.getElementById("map-viewport").getBoundingClientRect();
        const pin = document.querySelector('.country-pin[aria-label="Argentina"]');
        const margin = Math.max(6, Math.min(viewport.width, viewport.height) * 0.018);
        const width = viewport.width - 2 * margin;
        const height = width / 2.4;
        const top = ((viewport.height - height) / 2 + 0.716 * height) / viewport.height;
        return Math.abs(parseFloat(pin.style.top) - top * 100) < 0.05 && parseFloat(pin.style.top);
      },
      { message: "pins placed on the loaded outlines" },
    );
    assert.ok(placed > 0);
    // Outlines and mesh are on the canvas: a good share of its pixels are lit.
    const lit = await app.session.waitFor(
      () => {
        const canvas = document.getElementById("mesh-network-canvas");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let count = 0;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 0) count += 1;
        return count > 20000 && count;
      },
      { message: "the mesh drawn" },
    );
    assert.ok(lit > 20000);
    await app.session.execute(wakeHud);
    await screenshot(app.session, "map-stage-full.png");
  });

  test("a degrading route is moved to a healthier region by the smart reroute", limit, async () => {
    await app.session.execute(() => {
      const trigger = document.getElementById("reroute-threshold");
      trigger.value = "strict";
      trigger.dispatchEvent(new Event("change"));
      document.getElementById("connect-btn").click();
    });
    await waitForRoute("ONLINE");
    assert.equal(await app.session.execute(selectedName), "Netherlands");
    await sim.control.clearLog();
    await sim.control.degrade();

    // The agent falls back to Greece, then Nigeria; Nigeria's load crosses the strict trigger.
    const rerouted = await app.session.waitFor(
      () =>
        [...document.querySelectorAll("#ledger-list .ledger-event")]
          .map((item) => [
            item.querySelector(".ledger-title")?.textContent,
            item.querySelector(".ledger-detail")?.textContent,
          ])
          .find(([title]) => title === "Auto reroute"),
      { timeout: limits.long, interval: 200, message: "an automatic reroute" },
    );
    assert.deepEqual(rerouted, [
      "Auto reroute",
      "Connection quality dipped. Moving to Netherlands for lighter traffic.",
    ]);
    await waitForRoute("ONLINE");
    await app.session.waitFor(() => document.getElementById("intel-region").textContent === "Netherlands", {
      message: "back on Netherlands",
    });
    const events = await app.session.execute(ledger);
    const targeted = events.filter(([title]) => title === "Region targeted").map(([, detail]) => detail);
    assert.ok(targeted.includes("Nigeria is ready for the next secure route."), JSON.stringify(events));
    const connects = (await sim.control.log()).filter((entry) => entry.path === "/v1/local-agent/connect");
    assert.deepEqual(
      connects.map((entry) => JSON.parse(entry.body.utf8).region),
      ["eu-central"],
    );
    assert.match(
      await app.session.execute(() => document.getElementById("session-recommendation").textContent),
      / • cooldown \d+s$/,
    );
    // A healthy route again: the agent reports its usual exit and the page stays.
    assert.equal((await sim.control.state()).core.degradation, null);
  });

  test("a connected multi-hop route draws its path through the relay hops", limit, async () => {
    await app.session.execute(() => {
      // The reroute's connect left its outcome on the overlay.
      document.getElementById("modal-action").click();
      document.getElementById("macro-relay").click();
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "v", bubbles: true }));
    });
    const path = await app.session.execute(() => ({
      overlay: [...document.getElementById("path-overlay").classList].sort(),
      points: document.getElementById("path-route").getAttribute("points").split(" ").length,
      first: document.getElementById("path-route").getAttribute("points").split(" ")[0],
      waypoints: ["path-waypoint-a", "path-waypoint-b"].map((id) =>
        document.getElementById(id).classList.contains("visible"),
      ),
      callout: [
        document.getElementById("callout-badge").textContent,
        document.getElementById("callout-meta").textContent,
      ],
    }));
    assert.deepEqual(path, {
      overlay: ["active", "multi-hop", "path-overlay"],
      points: 4,
      first: "50.00,6.00",
      waypoints: [true, true],
      callout: ["Stealth live", "Protected relay • 29% load • 3 hops"],
    });
    assert.equal(await app.session.execute(routeLabel), "ONLINE");
    await app.session.execute(wakeHud);
    await screenshot(app.session, "map-stage-multi-hop.png");
  });

  test("compact and widget layouts", limit, async () => {
    // The layout follows the window's resize event, which may come a moment after the new size.
    const waitForLayout = (wanted) =>
      app.session.waitFor(
        (expected) =>
          document.getElementById("map-stage").classList.contains("compact-mode") === expected.compact &&
          document.querySelector(".app-shell").classList.contains("widget-mode") === expected.widget,
        { message: `layout ${JSON.stringify(wanted)}` },
        wanted,
      );
    await resize(1050, 800);
    await waitForLayout({ compact: true, widget: false });
    await app.session.execute(wakeHud);
    await screenshot(app.session, "map-stage-compact.png");

    await resize(900, 700);
    await waitForLayout({ compact: false, widget: true });
    const widget = await app.session.execute(() => ({
      panel: !document.getElementById("widget-panel").hidden,
      texts: ["widget-state", "widget-country", "widget-toggle-btn"].map(
        (id) => document.getElementById(id).textContent,
      ),
    }));
    assert.deepEqual(widget, { panel: true, texts: ["ONLINE", "Protected in: Netherlands", "Stop Tunnel"] });
    await screenshot(app.session, "map-stage-widget.png");
    await resize(1400, 900);
    await waitForLayout({ compact: false, widget: false });
  });
});
