// axe-core's WCAG 2.0 A and AA rules over the screens a user meets: the sign-in gate's two
// stages, the onboarding modal, the dashboard (with a region search that matches nothing), every
// suite page of the route table and the suite's two dialogs, with the simulated agent's replies.
// Each screen is checked once it is still; every rule broken anywhere is named with its elements.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { describe, test } from "node:test";
import { installForwardingBridge, openSignedIn, useBrowserOnSimulatedAgent } from "./agent-forward.mjs";
import { pageSettled } from "./layout-measure.mjs";
import { openPage, repoRoot, showSuitePage, suitePages, waitInPage } from "./support.mjs";

const axeSource = readFileSync(
  createRequire(path.join(repoRoot, "ui/package.json")).resolve("axe-core/axe.min.js"),
  "utf8",
);

/** The broken rules of the page as it is now, each as "screen: rule (impact): elements". */
async function axeViolations(page, screen) {
  await page.evaluate(pageSettled, { frames: true });
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa"] } });
    return result.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      nodes: violation.nodes.map((node) => node.target.join(" ")),
    }));
  });
  return violations.map(
    ({ id, impact, nodes }) =>
      `${screen}: ${id} (${impact}) on ${nodes.length}: ${nodes.slice(0, 4).join(", ")}${nodes.length > 4 ? ", ..." : ""}`,
  );
}

// [page key, address under "#/suite/"], in the route table's order.
describe("accessibility rules (axe-core, WCAG 2.0 A and AA)", () => {
  const { server, chromium, agent } = useBrowserOnSimulatedAgent("desktop");

  test("the sign-in gate's stages, the onboarding modal and the dashboard", async () => {
    const view = await openPage(chromium.context, server.url, { bridge: installForwardingBridge });
    const { page } = view;
    const found = [];
    try {
      await waitInPage(page, () => !document.getElementById("auth-gate").hidden, { message: "the gate shown" });
      found.push(...(await axeViolations(page, "sign-in gate, welcome")));
      await page.click("#auth-get-started-btn");
      found.push(...(await axeViolations(page, "sign-in gate, sign-in form")));
      await page.fill("#auth-email", "axe@warderlyn.test");
      await page.fill("#auth-password", "correct horse");
      await page.click("#auth-submit-btn");
      await waitInPage(page, () => document.getElementById("auth-gate").hidden, { message: "the gate passed" });
      // The modal as "Review onboarding" opens it, from the expert panels.
      await waitInPage(page, () => document.getElementById("expertise-state").textContent.includes("onboarding"), {
        message: "the first expertise load",
      });
      await page.evaluate(() => {
        document.body.classList.add("expert-mode-enabled");
        for (const details of document.querySelectorAll("#legacy-layout details")) details.open = true;
      });
      await page.click("#onboarding-complete-btn");
      await waitInPage(page, () => !document.getElementById("desktop-onboarding-modal").hidden, {
        message: "the onboarding modal",
      });
      found.push(...(await axeViolations(page, "onboarding modal")));
      await page.click("#desktop-onboarding-close-btn");
      found.push(...(await axeViolations(page, "dashboard, expert panels open")));
      await page.evaluate(() => {
        for (const details of document.querySelectorAll("#legacy-layout details")) details.open = false;
        document.body.classList.remove("expert-mode-enabled");
      });
      found.push(...(await axeViolations(page, "dashboard")));
      await page.fill("#country-search", "zz");
      found.push(...(await axeViolations(page, "dashboard, no region matches")));
      assert.deepEqual(view.errors, []);
    } finally {
      await view.close();
    }
    assert.deepEqual(found, []);
  });

  test("every suite page and the suite's dialogs", async () => {
    const view = await openSignedIn(chromium.context, server.url, agent.sim, {
      email: "axe@warderlyn.test",
      disconnected: true,
    });
    const { page } = view;
    const found = [];
    try {
      const pages = suitePages();
      assert.equal(pages.length, 46);
      for (const [key, address] of pages) {
        await showSuitePage(page, key, address);
        found.push(...(await axeViolations(page, key)));
        // The basic Home connects the idle route by itself; its outcome covers the suite until closed.
        if (key === "home" && (await page.locator(".suite-basic-home").count()) > 0) {
          await waitInPage(page, () => document.getElementById("modal-overlay").dataset.kind === "connected", {
            message: "the connect's outcome",
          });
          await page.click("#modal-action");
        }
      }
      await showSuitePage(page, "community", "settings/community");
      await page.click("[data-suite-action='open-feedback-modal']");
      await page.locator("#suite-feedback-title").waitFor();
      found.push(...(await axeViolations(page, "feedback dialog")));
      await page.click("[data-suite-action='close-feedback-modal']");
      await showSuitePage(page, "privacy", "privacy");
      await page.click("[data-suite-action='open-private-browser-modal']");
      await page.locator("#suite-private-browser-title").waitFor();
      found.push(...(await axeViolations(page, "private browser dialog")));
    } finally {
      await view.close();
    }
    assert.deepEqual(found, []);
  });
});
