// The VPN deck in the real window against the simulated agent: a region and a route mode, connect
// and disconnect from the window and from the menu-bar menu, and the agent going away and back.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { spawnSimulator } from "../agent-sim/control-client.mjs";
import { recordShownTexts } from "./support/elements.mjs";
import { freePort, launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { click } from "./support/suite-pages.mjs";
import { TrayMenu } from "./support/tray.mjs";

// Page-side readings, run through WebDriver.
const deck = () => {
  const text = (id) => document.getElementById(id).textContent;
  return {
    strip: [text("top-status-label"), text("top-status-meta"), text("top-status-text")],
    card: [text("summary-state"), text("summary-ip"), text("summary-load"), text("summary-protocol")],
    buttons: ["connect-btn", "disconnect-btn", "change-server-btn"].filter((id) => !document.getElementById(id).hidden),
    selectedRow: document.querySelector(".country-row.active .country-name")?.textContent ?? null,
    rowAction: document.querySelector(".country-row.active .row-action")?.textContent ?? null,
  };
};
const ledgerTitles = () => [...document.querySelectorAll("#ledger-list .ledger-title")].map((node) => node.textContent);
const routeLabelIs = (label) => document.getElementById("top-status-label").textContent === label;
const waitForRoute = (session, label, message) => session.waitFor(routeLabelIs, { message }, label);

describe("VPN deck against the simulated agent", () => {
  let ports;
  let sim;
  let app;
  const routeRequests = async () =>
    (await sim.control.log()).filter(
      (entry) => entry.method === "POST" && /^\/v1\/local-agent\/(connect|disconnect)$/.test(entry.path),
    );

  before(async () => {
    ports = { agentPort: await freePort(), gatewayPort: await freePort() };
    sim = await spawnSimulator(ports);
    await sim.control.signIn("jane.doe@example.com");
    app = await launchAgainst(sim);
    // The agent's session opens the gate at start.
    await app.session.waitFor(() => document.getElementById("auth-gate").hidden, {
      message: "gate opened by the session",
    });
  });
  after(async () => {
    await app?.stop();
    await sim?.stop();
  });

  test("idle at start: the strip and card show the selected region", async () => {
    await app.session.waitFor(() => document.getElementById("status-error").textContent === "None reported");
    assert.deepEqual(await app.session.execute(deck), {
      strip: ["OFFLINE", "Selected region: Netherlands", "Protection idle"],
      card: ["Protection is offline", "Assigned on connect", "--", "WireGuard • Balanced profile"],
      buttons: ["connect-btn"],
      selectedRow: "Netherlands",
      rowAction: "connect",
    });
    await screenshot(app.session, "vpn-deck-disconnected.png");
  });

  test("Japan in Performance mode sends exactly the route request and shows the route", async () => {
    await sim.control.clearLog();
    await app.session.execute(() => {
      const japan = [...document.querySelectorAll(".country-row")].find(
        (row) => row.querySelector(".country-name").textContent === "Japan",
      );
      japan.querySelector(".country-main").click();
      document.getElementById("mode-performance").click();
      // The agent's status overwrites both boxes at each refresh, so they are set right before connecting.
      const lock = document.getElementById("killswitch");
      const dns = document.getElementById("dns");
      lock.checked = true;
      dns.checked = false;
      dns.dispatchEvent(new Event("change"));
      document.getElementById("connect-btn").click();
    });
    await waitForRoute(app.session, "ONLINE", "route online");
    const [request, ...others] = await routeRequests();
    assert.deepEqual(others, []);
    assert.equal(request.path, "/v1/local-agent/connect");
    assert.equal(
      request.body.utf8,
      '{"email":null,"password":null,"region":"ap-south","planTier":null,"routeMode":"performance","enable_killswitch":true,"enable_dns":false}',
    );
    assert.deepEqual(await app.session.execute(deck), {
      strip: ["ONLINE", "Japan • 1 hops", "Protected route live"],
      card: ["Protected in Japan", "10.8.5.2", "53% Load", "WireGuard • Performance profile"],
      buttons: ["disconnect-btn", "change-server-btn"],
      selectedRow: "Japan",
      rowAction: "active",
    });
    const titles = await app.session.execute(ledgerTitles);
    assert.deepEqual(titles.slice(0, 3), ["Handshake complete", "Route active", "Route requested"]);
    await screenshot(app.session, "vpn-deck-connected.png");
  });

  test("disconnect stops the route", async () => {
    await sim.control.clearLog();
    // The connect's outcome is still on the route overlay, over the deck: it is closed first.
    await click(app.session, "#disconnect-btn");
    await waitForRoute(app.session, "OFFLINE", "route offline");
    assert.deepEqual(
      (await routeRequests()).map((entry) => entry.path),
      ["/v1/local-agent/disconnect"],
    );
    assert.equal((await sim.control.state()).core.route.connected, false);
    const shown = await app.session.execute(deck);
    assert.deepEqual(
      [shown.strip, shown.card[0], shown.buttons],
      [["OFFLINE", "Selected region: Japan", "Protection idle"], "Protection is offline", ["connect-btn"]],
    );
    assert.deepEqual((await app.session.execute(ledgerTitles)).slice(0, 2), ["Route stopped", "Route offline"]);
  });

  test("the menu-bar items connect and disconnect", async () => {
    const menu = await TrayMenu.find({ home: app.home });
    await sim.control.clearLog();
    menu.click("Quick Connect");
    await waitForRoute(app.session, "ONLINE", "route online from the menu");
    assert.equal((await sim.control.state()).core.route.connected, true);
    menu.click("Disconnect");
    await waitForRoute(app.session, "OFFLINE", "route offline from the menu");
    assert.deepEqual(
      (await routeRequests()).map((entry) => entry.path),
      ["/v1/local-agent/connect", "/v1/local-agent/disconnect"],
    );
    assert.equal((await sim.control.state()).core.route.connected, false);
  });

  test("the agent stopped through three status refreshes gives one offline and one restored event", async () => {
    await sim.stop();
    sim = null;
    await app.session.waitFor(() => document.getElementById("status-error").textContent !== "None reported", {
      message: "the first failed refresh shown",
    });
    // Each refresh starts as the deck's countdown comes back to 5: two more fail after the first.
    await recordShownTexts(app.session, "#deck-window");
    await app.session.waitFor(() => window.__shownTexts.filter((text) => text === "Sync in 5s").length >= 2, {
      message: "two more refreshes while the agent is away",
      seen: () => window.__shownTexts,
    });
    const during = await app.session.execute(() => ({
      notice: document.getElementById("notice").textContent,
      lastIssue: document.getElementById("status-error").textContent,
      label: document.getElementById("top-status-label").textContent,
    }));
    assert.deepEqual(during, {
      notice: "Desktop protection service is unavailable. Open Desktop health for details.",
      lastIssue: "Protection service unavailable",
      label: "OFFLINE",
    });
    sim = await spawnSimulator(ports);
    await app.session.waitFor(() => document.getElementById("status-error").textContent === "None reported", {
      message: "bridge restored",
    });
    const titles = await app.session.execute(ledgerTitles);
    assert.deepEqual(
      titles.filter((title) => title.startsWith("Desktop bridge")),
      ["Desktop bridge restored", "Desktop bridge offline"],
    );
  });
});
