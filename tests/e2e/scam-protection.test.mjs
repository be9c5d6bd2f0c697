// Scam Protection, Phishing Protection, Safe SMS and Safe Email in the real window against the
// simulated agent: one program for the whole file. Each page's live evaluation sends the form as
// the page read it and shows the verdict the agent scored; Home's scam lines follow; agent texts,
// also in an evaluation's reply, are shown and never run.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { scrollSuiteTo, sentBodies } from "./support/elements.mjs";
import { hostileFindings } from "./support/hostile-suite-state.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import {
  click,
  closeRouteOverlay,
  expectPagesShowHostileRepliesAsText,
  openSuitePage,
  waitForPageText,
  watchPage,
} from "./support/suite-pages.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";

const host = "#suite-page-host";
const agentBase = "/v1/local-agent";

describe("scam and messaging protection in the window", () => {
  const { sim, app } = useProgramWithAgent();

  // Home in its expert form shows the scam coverage lines and starts no connect of its own.
  before(async () => {
    await signIn(app.session, "scam@warderlyn.test");
    await openSuitePage(app.session, "home", "Warderlyn Active");
    await closeRouteOverlay(app.session);
    await openSuitePage(app.session, "settings", "Settings");
    await click(app.session, `${host} [data-suite-action='settings-tab'][data-tab='general']`);
    await click(app.session, `${host} [data-key='expert_mode']`);
    await app.session.waitFor(() => document.body.classList.contains("expert-mode-enabled"), {
      message: "expert mode",
    });
    await app.session.waitFor(() => document.fonts.status === "loaded", { message: "fonts" });
  });

  /**
   * Opens the page, waits until its agent data is drawn (`loaded` shown), then presses its run
   * button and waits until the page shows `verdict`; returns the one request the run sent.
   */
  async function evaluateOn({ address, title, loaded, button, path, verdict }) {
    await openSuitePage(app.session, address, title);
    await waitForPageText(app.session, loaded);
    await sim.control.clearLog();
    await watchPage(app.session);
    await scrollSuiteTo(app.session, button);
    await click(app.session, button);
    await waitForPageText(app.session, verdict);
    const bodies = await sentBodies(sim, "POST", `${agentBase}/${path}`);
    assert.equal(bodies.length, 1);
    return bodies[0];
  }

  test("a scam review sends the sample as read and shows the scored verdict and its model trace", async () => {
    const before = Date.now();
    const request = await evaluateOn({
      address: "security/scam-protection",
      title: "Scam Protection",
      loaded: "1 block decision(s) issued",
      button: `${host} .suite-cta[data-suite-action='scam-evaluate']`,
      path: "scam-protection/evaluate",
      verdict: "Scam · 90% risk",
    });
    const { idempotency_key: key, context, ...rest } = request;
    assert.deepEqual(rest, {
      surface: "chat",
      message:
        "Need you to buy gift cards for an urgent payroll issue. Keep this confidential and send the codes back in chat.",
      sender_display_name: "Finance team",
      sender_handle: "finance-desk@payro11-support.com",
      claimed_brand: "Payroll",
      urls: ["https://payro11-support.com/gift-card-verify"],
      requested_action: "gift-card purchase",
      transaction_amount: 2400,
    });
    assert.deepEqual(Object.keys(request), [
      "surface",
      "idempotency_key",
      "message",
      "sender_display_name",
      "sender_handle",
      "claimed_brand",
      "urls",
      "requested_action",
      "transaction_amount",
      "context",
    ]);
    assert.match(key, /^scam-desktop-\d+-[0-9a-z]{1,8}$/);
    assert.ok(Number(key.split("-")[2]) >= before);
    assert.deepEqual(Object.keys(context), ["source", "review_surface", "device_view"]);
    await waitForPageText(app.session, "Block · Critical severity");
    const text = await app.session.execute(() => document.getElementById("suite-page-host").textContent);
    assert.match(text, /Incident opened/);
    assert.match(text, /DOMAIN · Malicious/);
    assert.match(text, /Scam Protection • scam-xfmr-1\.8/);
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-scam-protection.png");
    await scrollSuiteTo(app.session, `${host} .suite-cta[data-suite-action='scam-evaluate']`);
    await screenshot(app.session, "suite-scam-protection-review.png");

    // Home reads the same state: the newest assessment is the review just made.
    await openSuitePage(app.session, "home", "Protection Center");
    await waitForPageText(app.session, "3 of 4 scam defenses active.");
    await waitForPageText(app.session, "Last review: Chat reviewed");
    await screenshot(app.session, "suite-home-scam-coverage.png");
  });

  test("a phishing evaluation sends the surface, sender and links and shows the verdict", async () => {
    const request = await evaluateOn({
      address: "security/phishing-protection",
      title: "Phishing Protection",
      loaded: "Evaluatorphish-eval-2026.03",
      button: `${host} [data-suite-action='phishing-evaluate']`,
      path: "phishing/evaluate",
      verdict: "Web • Block • 94% risk",
    });
    assert.deepEqual(request.sender, {
      address: "security@rnicrosoft-support.com",
      display_name: "Microsoft Security Team",
      reply_to: "reset@account-rnicrosoft-reset.net",
    });
    assert.deepEqual(request.links, [
      { url: "https://login-rnicrosoft-verify.com/reset", display_text: "Verify account" },
    ]);
    assert.equal(request.surface, "web");
    assert.deepEqual(Object.keys(request.metadata), ["source", "submitted_from", "app_version"]);
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-phishing-protection.png");
  });

  test("a Safe SMS analysis goes out for this desktop's device and shows the event's verdict", async () => {
    const request = await evaluateOn({
      address: "security/safe-sms",
      title: "Safe SMS",
      loaded: "2 returned",
      button: `${host} [data-suite-action='safe-sms-analyze']`,
      path: "mobile-security/safe-sms/evaluate",
      verdict: "Malicious · Block · 82% risk",
    });
    const deviceId = await app.session.execute(() => window.localStorage.getItem("warderlyn.desktop.deviceId"));
    assert.equal(request.device_id, deviceId);
    assert.deepEqual(
      [request.platform, request.sender_handle, request.sender_display_name, request.urls],
      ["ios", "+44 7700 900123", "Bank Security", ["https://secure-bank-verify.example-login.net/device"]],
    );
    assert.deepEqual(Object.keys(request.metadata), ["source", "submitted_from", "app_version", "review_surface"]);
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-safe-sms.png");
  });

  test("a Safe Email analysis sends the authentication results and attachment and shows the verdict", async () => {
    const request = await evaluateOn({
      address: "security/safe-email",
      title: "Safe Email",
      loaded: "Tier premium • web reputation enabled",
      button: `${host} [data-suite-action='safe-email-analyze']`,
      path: "email-security/analyze",
      verdict: "Inbound • 88 risk",
    });
    assert.deepEqual(request.authentication, { spf: "fail", dkim: "fail", dmarc: "fail" });
    assert.deepEqual(request.attachments, [
      { file_name: "reset-instructions.html", mime_type: "text/html", size_bytes: 2312, sha256: null },
    ]);
    assert.equal(
      request.body_text,
      "We detected unusual activity on your account. Verify your password immediately to avoid suspension.",
    );
    await scrollSuiteTo(app.session, `${host} .suite-page-head`);
    await screenshot(app.session, "suite-safe-email.png");
  });

  test("agent texts on the four pages, and in a review's reply, are shown and never run", async () => {
    await expectPagesShowHostileRepliesAsText(app.session, sim.control, [
      ["security/scam-protection", "Scam Protection"],
      ["security/phishing-protection", "Phishing Protection"],
      ["security/safe-sms", "Safe SMS"],
      ["security/safe-email", "Safe Email"],
    ]);
    await sim.control.hostile(true);
    try {
      await openSuitePage(app.session, "security/scam-protection", "Scam Protection");
      await sim.control.clearLog();
      const button = `${host} .suite-cta[data-suite-action='scam-evaluate']`;
      await scrollSuiteTo(app.session, button);
      await click(app.session, button);
      // The reply's reasons come marked from the agent.
      await app.session.waitFor(
        () => {
          const card = [...document.querySelectorAll("#suite-page-host .suite-card-list")].find(
            (node) => node.querySelector("h3")?.textContent === "Latest evaluation",
          );
          const reasons = [...(card?.querySelectorAll(".suite-list-row") ?? [])][1];
          return reasons?.textContent.includes("window.__warderlynHostile") === true;
        },
        { message: "the hostile review's reasons on the page" },
      );
      assert.equal((await sentBodies(sim, "POST", `${agentBase}/scam-protection/evaluate`)).length, 1);
      assert.deepEqual(await app.session.execute(hostileFindings), { bad: [], marked: true });
      assert.equal(await app.session.execute(() => window.__warderlynHostile ?? null), null);
    } finally {
      await sim.control.hostile(false);
    }
  });
});
