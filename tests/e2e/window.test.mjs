// The real programs under Xvfb: window sizes, the page's security policy, the invoke bridge.
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { limits } from "./support/poll.mjs";
import { artifactsDir, launch, makeHome, waitForBoot } from "./support/program.mjs";
import { skeletonIds } from "./support/skeleton-ids.mjs";
import { waitForInnerSize, xdotool } from "./support/x11.mjs";

const innerSize = () => [window.innerWidth, window.innerHeight];

function topLevelWindow(title) {
  return xdotool("search", "--onlyvisible", "--name", `^${title}$`).split("\n")[0];
}

async function saveScreenshot(session, name) {
  mkdirSync(artifactsDir, { recursive: true });
  const file = path.join(artifactsDir, name);
  writeFileSync(file, await session.screenshot());
  return file;
}

const builds = [
  { program: "desktop", title: "Warderlyn", size: [1280, 840], minimum: [360, 360] },
  { program: "installer", title: "Install Warderlyn", size: [960, 640], minimum: [720, 500] },
];

for (const build of builds) {
  describe(`${build.title} window`, () => {
    let app;
    before(async () => {
      app = await launch(build.program);
      await waitForBoot(app.session);
    });
    after(() => app?.stop());

    test("opens at its build size with the product title", async () => {
      assert.equal(await app.session.title(), "Warderlyn");
      assert.deepEqual(await app.session.execute(innerSize), build.size);
      assert.ok(topLevelWindow(build.title), "a top-level window carries the product name");
      await saveScreenshot(app.session, `${build.program}-window.png`);
    });

    test("refuses to shrink below its minimum size", async () => {
      xdotool("windowsize", topLevelWindow(build.title), "100", "100");
      await waitForInnerSize(app.session, build.minimum);
    });
  });
}

describe("page and bridge", () => {
  let app;
  before(async () => {
    app = await launch("desktop");
    await waitForBoot(app.session);
  });
  after(() => app?.stop());

  test("every element of the page skeleton is in the window", async () => {
    assert.ok(skeletonIds.length > 200, "the id list was read");
    const missing = await app.session.execute((ids) => ids.filter((id) => !document.getElementById(id)), skeletonIds);
    assert.deepEqual(missing, []);
  });

  test("get_config answers the defaults when the environment sets nothing", async () => {
    const config = await app.session.execute(() => window.__WARDERLYN__.invoke("get_config"));
    assert.deepEqual(config, {
      agent_url: "http://127.0.0.1:4004",
      gateway_url: "https://gateway.warderlyn.com",
      app_version: "0.1.0",
    });
  });

  test("the policy admits the inline pre-boot script by its hash and refuses others", async () => {
    const result = await app.session.execute(async (limit) => {
      const violations = [];
      document.addEventListener("securitypolicyviolation", (event) => violations.push(event.violatedDirective));
      const response = await fetch("/index.html");
      const policy = response.headers.get("content-security-policy") ?? "";
      const html = await response.text();
      const inline = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
      const hashes = [];
      for (const text of inline) {
        const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
        hashes.push(btoa(String.fromCharCode(...new Uint8Array(digest))));
      }
      const refused = new Promise((resolve) =>
        document.addEventListener("securitypolicyviolation", (event) => {
          if (event.violatedDirective.startsWith("script-src")) resolve();
        }),
      );
      const script = document.createElement("script");
      script.textContent = "window.__unhashedRan = true;";
      document.head.append(script);
      let fetched;
      try {
        await fetch("http://127.0.0.1:9/");
        fetched = "allowed";
      } catch {
        fetched = "refused";
      }
      // The report of the refused script comes as an event of its own.
      await Promise.race([refused, new Promise((resolve) => setTimeout(resolve, limit))]);
      return { policy, hashes, unhashedRan: window.__unhashedRan === true, fetched, violations };
    }, limits.step);
    assert.equal(result.hashes.length, 1, "the page has exactly one inline script");
    assert.ok(result.policy.includes(`'sha256-${result.hashes[0]}'`), result.policy);
    assert.match(
      result.policy,
      /^default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' /,
    );
    assert.equal(result.unhashedRan, false);
    assert.equal(result.fetched, "refused");
    assert.ok(
      result.violations.some((d) => d.startsWith("script-src")),
      JSON.stringify(result.violations),
    );
  });

  test("the page is a secure context with crypto.randomUUID", async () => {
    const secure = await app.session.execute(() => [window.isSecureContext, typeof crypto.randomUUID()]);
    assert.deepEqual(secure, [true, "string"]);
  });

  test("only the bridge in the top frame can invoke commands", async () => {
    const outcomes = await app.session.execute(async () => {
      const attempt = (handler, text) =>
        handler.postMessage(text).then(
          (reply) => JSON.parse(reply),
          (error) => ({ thrown: String(error) }),
        );
      const top = await attempt(window.webkit.messageHandlers.warderlyn, 'invoke\nforged\n{"cmd":"get_config"}');
      const frame = document.createElement("iframe");
      frame.src = "/index.html";
      const loaded = new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
      document.body.append(frame);
      await loaded;
      const child = frame.contentWindow;
      const framed = {
        bridge: typeof child.__WARDERLYN__,
        forged: await attempt(child.webkit.messageHandlers.warderlyn, 'invoke\nforged\n{"cmd":"get_config"}'),
      };
      frame.remove();
      return { top, framed };
    });
    const refused = { error: "invoke refused: message from outside the application" };
    assert.deepEqual(outcomes.top, refused);
    assert.equal(outcomes.framed.bridge, "undefined");
    assert.deepEqual(outcomes.framed.forged, refused);
  });

  test("an unknown command rejects with the plain error text", async () => {
    const outcome = await app.session.execute(() =>
      window.__WARDERLYN__.invoke("get_Config").then(
        () => "resolved",
        (error) => error,
      ),
    );
    assert.equal(outcome, "command get_Config not found");
  });

  test("navigation away from the application is refused", async () => {
    await app.session.execute(() => {
      window.location.href = "http://127.0.0.1:9/elsewhere";
    });
    // Nothing may happen: the page stays. Half a second is many times what a refusal or a
    // navigation takes.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const location = await app.session.execute(() => window.location.href);
    assert.match(location, /^warderlyn:\/\/localhost\//);
  });
});

describe("environment", () => {
  test("an empty LOCAL_AGENT_URL stays empty", async () => {
    const app = await launch("desktop", { env: { LOCAL_AGENT_URL: "", GATEWAY_URL: "http://127.0.0.1:1/" } });
    try {
      await waitForBoot(app.session);
      const config = await app.session.execute(() => window.__WARDERLYN__.invoke("get_config"));
      assert.equal(config.agent_url, "");
      assert.equal(config.gateway_url, "http://127.0.0.1:1/");
    } finally {
      await app.stop();
    }
  });

  test("local storage survives a restart", async () => {
    const home = makeHome();
    try {
      const first = await launch("desktop", { home });
      try {
        await waitForBoot(first.session);
        await first.session.execute(() => localStorage.setItem("warderlyn.e2e.marker", "kept"));
      } finally {
        await first.stop();
      }
      const second = await launch("desktop", { home });
      try {
        await waitForBoot(second.session);
        assert.equal(await second.session.execute(() => localStorage.getItem("warderlyn.e2e.marker")), "kept");
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
