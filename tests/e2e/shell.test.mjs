// The desktop shell on the real program under Xvfb and openbox: the remembered window size, the
// menu-bar menu (driven over the session bus as a tray host would), start at login and links.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, lstatSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { isDeepStrictEqual } from "node:util";
import { homeWithFakeBrowser } from "./support/fake-browser.mjs";
import { limits, pollUntil } from "./support/poll.mjs";
import { launch, makeHome, programPids, programs, waitForBoot } from "./support/program.mjs";
import { TrayMenu } from "./support/tray.mjs";
import { assertCentred, isMaximized, programWindow, setMaximized, waitForInnerSize, xdotool } from "./support/x11.mjs";

// A test that stalls fails instead of holding up the whole run.
const limit = { timeout: limits.test };

const innerSize = () => [window.innerWidth, window.innerHeight];
const stateFile = (home) => path.join(home, "Library/Application Support/com.warderlyn.desktop/window-state.json");
const iconFile = (home) => path.join(home, "Library/Caches/com.warderlyn.desktop/iconTemplate.png");
const readText = (file) => (existsSync(file) ? readFileSync(file, "utf8") : null);

async function eventually(read, expected, message, timeout = limits.step) {
  await pollUntil(() => isDeepStrictEqual(read(), expected), { timeout, message }).catch(() => {});
  assert.deepEqual(read(), expected, message);
}

function waitForMaximized(session) {
  return session.waitFor(() => window.innerWidth > 1600, { message: "maximized" });
}

// The page asks for the close, as the window's close button would; the program then ends.
async function closeByRequest(app) {
  await app.session.execute(() => window.__WARDERLYN__.closeWindow()).catch(() => {});
  await app.stop();
}

// Runs `body(app)` on the desktop program started with `content` as its saved window state.
async function withSavedState(content, body) {
  const home = makeHome();
  mkdirSync(path.dirname(stateFile(home)), { recursive: true });
  writeFileSync(stateFile(home), content);
  const app = await launch("desktop", { home });
  try {
    await waitForBoot(app.session);
    await body(app);
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

describe("window state", () => {
  test("a resized window reopens at that size after a close", limit, async () => {
    const home = makeHome();
    try {
      const first = await launch("desktop", { home });
      try {
        await waitForBoot(first.session);
        const window = await programWindow(home);
        assert.equal(readText(stateFile(home)), null, "opening the window is no resize");
        xdotool("windowsize", window, "900", "700");
        await waitForInnerSize(first.session, [900, 700]);
      } finally {
        await closeByRequest(first);
      }
      assert.equal(readText(stateFile(home)), '{"width":900.0,"height":700.0,"maximized":false}');

      const second = await launch("desktop", { home });
      try {
        await waitForBoot(second.session);
        assert.deepEqual(await second.session.execute(innerSize), [900, 700]);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  test("a maximized window reopens maximized and keeps its normal size", limit, async () => {
    const home = makeHome();
    const maximizedState = '{"width":1000.0,"height":700.0,"maximized":true}';
    try {
      const first = await launch("desktop", { home });
      try {
        await waitForBoot(first.session);
        const window = await programWindow(home);
        xdotool("windowsize", window, "1000", "700");
        await waitForInnerSize(first.session, [1000, 700]);
        await setMaximized(window, true);
        await waitForMaximized(first.session);
        await eventually(() => readText(stateFile(home)), maximizedState, "maximizing keeps the normal size");
      } finally {
        await closeByRequest(first);
      }
      assert.equal(readText(stateFile(home)), maximizedState);

      const second = await launch("desktop", { home });
      try {
        await waitForBoot(second.session);
        await waitForMaximized(second.session);
        const reopened = await programWindow(home);
        assert.ok(isMaximized(reopened), "the window manager reports it maximized");
        await setMaximized(reopened, false);
        await waitForInnerSize(second.session, [1000, 700]);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  for (const [name, content] of [
    ["text after the object", '{"width":900,"height":700} trailing'],
    ["a repeated key", '{"width":900,"height":700,"height":701}'],
    ["malformed JSON", '{"width":900,"height":'],
    ["a width given as text", '{"width":"900","height":700}'],
  ]) {
    test(`a file with ${name} is ignored and rewritten`, limit, async () => {
      const home = makeHome();
      mkdirSync(path.dirname(stateFile(home)), { recursive: true });
      writeFileSync(stateFile(home), content);
      try {
        const app = await launch("desktop", { home });
        try {
          await waitForBoot(app.session);
          assert.deepEqual(await app.session.execute(innerSize), [1280, 840]);
        } finally {
          await closeByRequest(app);
        }
        assert.equal(readText(stateFile(home)), '{"width":1280.0,"height":840.0,"maximized":false}');
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  }

  test("a saved 800.5 x 600.49 opens at 801 x 600 and the toggle offers the full view", limit, () =>
    withSavedState('{"width":800.5,"height":600.49,"maximized":false}', async (app) => {
      assert.deepEqual(await app.session.execute(innerSize), [801, 600]);
      const menu = await TrayMenu.find({ home: app.home });
      assert.ok(menu.items().some((item) => item.label === "Open Full View"));
    }),
  );

  test("a saved size far beyond the screen opens within the screen", limit, () =>
    withSavedState('{"width":100000.0,"height":100000.0,"maximized":false}', async (app) => {
      const [width, height] = await app.session.execute(innerSize);
      assert.ok(width <= 1920 && height <= 1080, `${width} x ${height} on a 1920 x 1080 screen`);
    }),
  );
});

describe("files at start", () => {
  const putInTheWay = (file, kind) => {
    mkdirSync(path.dirname(file), { recursive: true });
    if (kind === "folder") mkdirSync(file);
    else execFileSync("mkfifo", [file]);
  };
  for (const [stateKind, iconKind] of [
    ["folder", "FIFO"],
    ["FIFO", "folder"],
  ]) {
    test(
      `a ${stateKind} for the window state and a ${iconKind} for the tray icon neither stop nor hold the program`,
      limit,
      async () => {
        const home = makeHome();
        putInTheWay(stateFile(home), stateKind);
        putInTheWay(iconFile(home), iconKind);
        try {
          const app = await launch("desktop", { home });
          try {
            await waitForBoot(app.session);
            assert.deepEqual(await app.session.execute(innerSize), [1280, 840]);
            await TrayMenu.find({ home });
            await app.session.execute(() => window.__WARDERLYN__.closeWindow()).catch(() => {});
            // The close tries to save the size; nothing may wait for a reader of a FIFO.
            await pollUntil(() => programPids(home).length === 0, { message: "the program ended" });
          } finally {
            await app.stop();
          }
          if (iconKind === "FIFO") assert.ok(lstatSync(iconFile(home)).isFile(), "the icon took the FIFO's place");
        } finally {
          rmSync(home, { recursive: true, force: true });
        }
      },
    );
  }
});

describe("menu-bar menu", () => {
  let app;
  let menu;
  before(async () => {
    app = await launch("desktop", { env: { USER: "ada lovelace" } });
    await waitForBoot(app.session);
    menu = await TrayMenu.find({ home: app.home });
  }, limit);
  after(() => app?.stop());

  test("lists the items, separators and accelerators, naming the user", limit, () => {
    const shown = menu
      .items()
      .map((item) => (item.separator ? "---" : [item.label, item.shortcut].filter(Boolean).join(" ")));
    assert.deepEqual(shown, [
      "Dashboard",
      "Account: ada lovelace",
      "---",
      "Network Settings... Control+comma",
      "Diagnostics",
      "Send Feedback",
      "About Warderlyn",
      "---",
      "Docs",
      "Check for Updates",
      "---",
      "Restart Route Control+r",
      "Pause Route Control+p",
      "Quick Connect",
      "Disconnect",
      "---",
      "Mini View",
      "---",
      "Quit Warderlyn Control+q",
    ]);
  });

  test("items send their tray-action payloads to the page", limit, async () => {
    await app.session.execute(async () => {
      window.__trayActions = [];
      await window.__WARDERLYN__.listen("tray-action", (payload) => window.__trayActions.push(payload));
    });
    const clicks = [
      ["Dashboard", "open-dashboard"],
      ["Account: ada lovelace", "open-account"],
      ["Network Settings...", "open-settings"],
      ["Diagnostics", "troubleshoot"],
      ["Send Feedback", "feedback"],
      ["About Warderlyn", "about"],
      ["Docs", "open-docs"],
      ["Check for Updates", "check-updates"],
      ["Restart Route", "restart-route"],
      ["Pause Route", "pause-route"],
      ["Quick Connect", "connect"],
      ["Disconnect", "disconnect"],
    ];
    for (const [label] of clicks) menu.click(label);
    const received = await app.session.waitFor(
      (count) => window.__trayActions.length >= count && window.__trayActions,
      { message: "every payload" },
      clicks.length,
    );
    assert.deepEqual(
      received,
      clicks.map(([, payload]) => payload),
    );
  });

  test("the toggle switches between the compact and the full view, centred on the screen", limit, async () => {
    const window = await programWindow(app.home);
    menu.click("Mini View");
    await waitForInnerSize(app.session, [460, 560]);
    await assertCentred(window, [460, 560], "the compact view");
    assert.ok(menu.items().some((item) => item.label === "Open Full View"));
    menu.click("Open Full View");
    await waitForInnerSize(app.session, [1280, 840]);
    await assertCentred(window, [1280, 840], "the full view");
    assert.ok(menu.items().some((item) => item.label === "Mini View"));
    assert.equal(await app.session.execute(() => window.__trayActions.length), 12, "the toggle emits nothing");
  });

  test("Quit ends the process at once with status 0", limit, async () => {
    const home = makeHome();
    try {
      const child = spawn(programs.desktop, [], { env: { ...process.env, HOME: home }, stdio: "ignore" });
      const ended = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
      try {
        const own = await TrayMenu.find({ pid: child.pid });
        await programWindow(home);
        // The process ends inside the click, so the bus may report that no reply came.
        try {
          own.click("Quit Warderlyn");
        } catch (error) {
          assert.match(String(error.stderr), /NoReply/);
        }
        assert.deepEqual(await ended, { code: 0, signal: null });
        assert.equal(existsSync(stateFile(home)), false, "neither the start nor Quit saves the size");
      } finally {
        if (child.exitCode === null && child.signalCode === null) child.kill();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

describe("start at login and links", () => {
  let app;
  let opened;
  before(async () => {
    // A stand-in browser registered for https and mailto; http has no handler at all.
    const browser = homeWithFakeBrowser({ schemes: ["https", "mailto"], removeHttp: true });
    opened = browser.openedFile;
    app = await launch("desktop", { home: browser.home, env: browser.env });
    await waitForBoot(app.session);
  }, limit);
  after(async () => {
    await app?.stop();
    if (app) rmSync(app.home, { recursive: true, force: true });
  });

  const invoke = (command, args) =>
    app.session.execute(
      (name, values) =>
        window.__WARDERLYN__.invoke(name, values).then(
          (value) => ({ value }),
          (error) => ({ error }),
        ),
      command,
      args,
    );

  test(
    "set_autostart writes and removes the launch agent and the autostart entry for this program",
    limit,
    async () => {
      const agent = path.join(app.home, "Library/LaunchAgents/com.warderlyn.desktop.plist");
      const entry = path.join(app.home, ".config/autostart/com.warderlyn.desktop.desktop");
      assert.deepEqual(await invoke("autostart_status", {}), { value: false });
      assert.deepEqual(await invoke("set_autostart", { enabled: true }), { value: true });
      assert.match(
        readFileSync(agent, "utf8"),
        new RegExp(`\n    <string>${realpathSync(programs.desktop)}</string>\n`),
      );
      assert.match(readFileSync(entry, "utf8"), new RegExp(`\nExec=${realpathSync(programs.desktop)}\n`));
      assert.deepEqual(await invoke("autostart_status", {}), { value: true });
      assert.deepEqual(await invoke("set_autostart", { enabled: false }), { value: false });
      assert.equal(existsSync(agent), false);
      assert.equal(existsSync(entry), false);
    },
  );

  test("open_external_url hands web and mail addresses to the default handler, and nothing else", limit, async () => {
    const web = "https://example.test/a b?c=1&d=$(touch pwned)";
    // A mail program may attach the files an "attach" field names: only the plain fields go on.
    const mail = "mailto:support@example.test?subject=Hi%20there&attach=/etc/passwd&body=x";
    const mailed = "mailto:support@example.test?subject=Hi%20there&body=x";
    assert.deepEqual(await invoke("open_external_url", { url: web }), { value: null });
    assert.deepEqual(await invoke("open_external_url", { url: mail }), { value: null });
    await eventually(() => readText(opened), `${web}\n${mailed}\n`, "each address reached the handler as one argument");

    for (const refused of ["file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "http://example.test/"]) {
      assert.deepEqual(
        await invoke("open_external_url", { url: refused }),
        { error: "browser launch failed" },
        refused,
      );
    }
    assert.equal(readText(opened), `${web}\n${mailed}\n`);
    assert.equal(existsSync(path.join(app.home, "pwned")), false);
  });
});
