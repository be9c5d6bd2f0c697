// Signing in through the real window against the simulated agent: the legal links, e-mail and
// password, a refused password, a sign-in redirected to another origin, and a browser hand-off
// that the agent completes at its third poll.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { describe, test } from "node:test";
import { homeWithFakeBrowser } from "./support/fake-browser.mjs";
import { pollUntil } from "./support/poll.mjs";
import { launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn, submitSignIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

async function startProgram(sim) {
  const browser = homeWithFakeBrowser();
  const app = await launchAgainst(sim, { home: browser.home, env: browser.env });
  return {
    ...app,
    opened: browser.opened,
    stop: async () => {
      await app.stop();
      rmSync(browser.home, { recursive: true, force: true });
    },
  };
}

// Page-side helpers, run through WebDriver.
const gateState = () => ({
  shown: !document.getElementById("auth-gate").hidden,
  status: document.getElementById("auth-status").textContent,
  error: document.getElementById("auth-error").hidden ? null : document.getElementById("auth-error").textContent,
});
const stored = () => JSON.parse(window.localStorage.getItem("warderlyn.desktop.preferences.v2") ?? "{}");
const ledger = () =>
  [...document.querySelectorAll("#ledger-list .ledger-event")].map((item) => [
    item.querySelector(".ledger-title")?.textContent,
    item.querySelector(".ledger-detail")?.textContent,
  ]);

const requestsTo = async (sim, method, route) =>
  (await sim.control.log()).filter(
    (entry) => entry.server === "agent" && entry.method === method && entry.path === route,
  );

describe("sign-in with e-mail and password", () => {
  const { sim, app } = useProgramWithAgent({ start: startProgram });

  test("the gate shows at the welcome stage on a fresh home", async () => {
    assert.deepEqual(await app.session.execute(gateState), {
      shown: true,
      status: "Authenticate to unlock Warderlyn.",
      error: null,
    });
    await screenshot(app.session, "sign-in-gate.png");
  });

  test("Terms & Conditions and Privacy Policy open in the default browser, the gate stays", async () => {
    const legal = (name) => `#auth-stage-welcome .auth-legal a[href="https://warderlyn.com/${name}"]`;
    await app.session.click(legal("terms"));
    await pollUntil(() => app.opened().length === 1, { message: "the terms reached the browser" });
    await app.session.click(legal("privacy"));
    await pollUntil(() => app.opened().length === 2, { message: "the privacy policy reached the browser" });
    assert.deepEqual(app.opened(), ["https://warderlyn.com/terms", "https://warderlyn.com/privacy"]);
    assert.equal(await app.session.execute(() => window.location.href), "warderlyn://localhost/index.html");
    assert.equal((await app.session.execute(gateState)).shown, true);
  });

  test("a refused password shows the agent's envelope text as it came", async () => {
    await sim.control.clearLog();
    await submitSignIn(app.session, "jane.doe@example.com", "wrong-password");
    const shown = await app.session.waitFor(
      () => document.getElementById("auth-error").hidden === false && document.getElementById("auth-error").textContent,
    );
    const [attempt] = await requestsTo(sim, "POST", "/v1/local-agent/session/authenticate");
    assert.equal(shown, `invalid_credentials: Email or password is incorrect. (requestId req-${attempt.seq})`);
    assert.deepEqual(await app.session.execute(gateState), {
      shown: true,
      status: "Authentication failed. Check credentials.",
      error: shown,
    });
    assert.equal((await app.session.execute(stored)).authGatePassed, false);
  });

  test("a 307 of the sign-in to another origin sends the password nowhere else", async () => {
    await sim.control.clearLog();
    await sim.control.scenario({
      server: "agent",
      path: "/v1/local-agent/session/authenticate",
      redirects: 1,
      redirectStatus: 307,
      redirectTo: `${sim.gatewayUrl}/v1/local-agent/session/authenticate`,
      times: 1,
    });
    await submitSignIn(app.session, "jane.doe@example.com", "correct horse");
    await app.session.waitFor(
      () =>
        document.getElementById("auth-error").hidden === false &&
        document.getElementById("auth-error").textContent === "local-agent unavailable",
      { message: "the sign-in failed as the agent's unavailability" },
    );
    assert.equal((await requestsTo(sim, "POST", "/v1/local-agent/session/authenticate")).length, 1);
    const log = await sim.control.log();
    assert.deepEqual(
      log.filter((entry) => entry.server === "gateway" && entry.path === "/v1/local-agent/session/authenticate"),
      [],
    );
    assert.equal((await app.session.execute(stored)).authGatePassed, false);
  });

  test("the agent receives the trimmed, lower-cased e-mail and the gate opens", async () => {
    await sim.control.clearLog();
    await signIn(app.session, "  Jane.Doe@Example.COM ", "correct horse");
    const [attempt] = await requestsTo(sim, "POST", "/v1/local-agent/session/authenticate");
    assert.equal(attempt.body.utf8, '{"email":"jane.doe@example.com","password":"correct horse"}');
    assert.equal((await sim.control.state()).core.session.email, "jane.doe@example.com");
    const record = await app.session.execute(stored);
    assert.deepEqual(
      [record.authGatePassed, record.authMethod, record.email],
      [true, "credentials", "jane.doe@example.com"],
    );
    // The gate hides as soon as it is passed; the ledger line follows the status refresh.
    await app.session.waitFor(
      () => document.querySelector("#ledger-list .ledger-title")?.textContent === "Auth success",
      {
        message: "sign-in logged",
      },
    );
    assert.deepEqual((await app.session.execute(ledger))[0], [
      "Auth success",
      "Session established for jane.doe@example.com.",
    ]);
    assert.equal(await app.session.execute(() => document.getElementById("auth-password").value), "");
  });
});

describe("browser hand-off", () => {
  const { sim, app } = useProgramWithAgent({ start: startProgram });

  test("a Google hand-off opens the provider page and completes after three polls", async () => {
    assert.equal((await app.session.execute(gateState)).shown, true);
    await sim.control.handoff({ polls: 3 });
    await sim.control.clearLog();
    await app.session.click("#auth-welcome-google-btn");
    await app.session.waitFor(() => document.getElementById("auth-gate").hidden, {
      message: "hand-off completed",
    });

    const returnUri = encodeURIComponent(`${sim.agentUrl}/v1/local-agent/session/handoff`);
    assert.deepEqual(app.opened(), [
      `https://app.warderlyn.com/api/auth/social/mobile/start/google?return_uri=${returnUri}`,
    ]);
    // The back-end sync reads the account summary too, so the hand-off's polls are counted by its job.
    const handoff = (await sim.control.jobs()).jobs.filter((job) => job.kind === "session-handoff").at(-1);
    assert.deepEqual([handoff.status, handoff.polls], ["completed", 3], "the third poll found the account");

    const record = await app.session.execute(stored);
    assert.deepEqual([record.authGatePassed, record.authMethod], [true, "social"]);
    assert.equal((await app.session.execute(gateState)).status, "Google sign-in complete. Session ready.");
    assert.deepEqual(
      (await app.session.execute(ledger)).find(([title]) => title === "Google success"),
      ["Google success", "Session established for desktop.user@warderlyn.test."],
    );
  });
});
