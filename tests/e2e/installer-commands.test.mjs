// The installer's commands called from the real installer window: a zip archive and then a disk
// image downloaded over HTTPS from loopback, installed into the home's Applications folder and
// started, the installed program's process seen, and the installation taken away again.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { diskImageOf, httpsFileServer, makeBundle, toolCalls, zipOf } from "./support/installer-payloads.mjs";
import { installedProcesses, installedWindow } from "./support/installer-window.mjs";
import { pollUntil } from "./support/poll.mjs";
import { launch, waitForBoot } from "./support/program.mjs";
import { screenshotDir } from "./support/screenshot.mjs";
import { assertCentred, captureDrawnWindow, xdotool } from "./support/x11.mjs";

const invoke = (command, args) => window.__WARDERLYN__.invoke(command, args);

describe("installer commands in the real window", () => {
  let server;
  let app;
  let work;
  let target;

  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), "warderlyn-payloads-"));
    server = await httpsFileServer();
    const bundle = makeBundle(path.join(work, "zip", "Warderlyn.app"), { version: "1.0.0" });
    server.serve("payload", zipOf(bundle, path.join(work, "payload.zip")));
    makeBundle(path.join(work, "image", "Volume", "Warderlyn.app"), { version: "2.0.0" });
    diskImageOf(path.join(work, "image"), path.join(work, "payload.dmg"));

    app = await launch("installer", {
      env: { WARDERLYN_INSTALLER_PAYLOAD_URL: server.url("payload"), CURL_CA_BUNDLE: server.caFile },
    });
    target = path.join(app.home, "Applications", "Warderlyn.app");
    await waitForBoot(app.session);
  });

  after(async () => {
    for (const pid of installedProcesses(target ?? "/nonexistent")) process.kill(pid, "SIGKILL");
    await app?.stop();
    await server?.close();
    rmSync(work, { recursive: true, force: true });
  });

  test("a zip archive is downloaded, installed and started", async () => {
    const detected = await app.session.execute(invoke, "installer_detect_status");
    assert.equal(detected.installed, false);
    assert.equal(detected.remote_payload_configured, true);
    assert.equal(detected.target_app_path, target);

    const prepared = await app.session.execute(invoke, "installer_prepare_payload", { request: {} });
    assert.equal(
      prepared.detail,
      `Prepared installer payload from downloaded payload ${server.url("payload")}. Warderlyn will be copied into Applications after setup completes.`,
    );
    const applied = await app.session.execute(invoke, "installer_apply_and_launch", { request: {} });
    assert.equal(applied.action, "installed");
    assert.match(readFileSync(path.join(target, "Contents", "Info.plist"), "utf8"), /<string>1\.0\.0<\/string>/);

    const [pid] = await pollUntil(() => installedProcesses(target).length > 0 && installedProcesses(target), {
      message: "the installed program's process",
    });
    assert.ok(pid > 0);
    const opened = toolCalls(app.home).filter((call) => call.tool === "open");
    assert.deepEqual(opened.at(-1).arguments, [target]);
    // The installed program opens its own window on the display, titled as the desktop program.
    const window = await installedWindow(pid);
    assert.ok(window);
    mkdirSync(screenshotDir, { recursive: true });
    await captureDrawnWindow(window, path.join(screenshotDir, "installer-installed-program.png"));
  });

  test("an update from a disk image replaces the bundle and uninstalling ends the running copy", async () => {
    const running = installedProcesses(target);
    server.serve("payload", path.join(work, "payload.dmg"));
    await app.session.execute(invoke, "installer_prepare_payload", { request: { mode: "update" } });
    const updated = await app.session.execute(invoke, "installer_apply_and_launch", { request: ["update", false] });
    assert.equal(updated.action, "updated");
    assert.match(readFileSync(path.join(target, "Contents", "Info.plist"), "utf8"), /<string>2\.0\.0<\/string>/);
    // The copy quit the running program before replacing its bundle.
    await pollUntil(() => running.every((pid) => !installedProcesses(target).includes(pid)), {
      message: "the old program's end",
    });
    const mounts = JSON.parse(readFileSync(path.join(app.home, "Library", "Stand-ins", "mounts.json"), "utf8"));
    assert.deepEqual(mounts, []);

    await app.session.execute(invoke, "installer_launch_target_app", { checkForUpdates: true });
    await pollUntil(() => installedProcesses(target).length > 0, { message: "the updated program" });
    const removed = await app.session.execute(invoke, "installer_uninstall_app");
    assert.equal(removed.removed, true);
    assert.equal(existsSync(target), false);
    await pollUntil(() => installedProcesses(target).length === 0, { message: "the program's end" });
  });

  test("a redirect to plain HTTP is not followed", async () => {
    const plain = createHttpServer((request, response) => response.end(readFileSync(path.join(work, "payload.zip"))));
    await new Promise((resolve) => plain.listen(0, "127.0.0.1", resolve));
    const seen = [];
    plain.on("request", (request) => seen.push(request.url));
    try {
      server.redirect("payload", `http://127.0.0.1:${plain.address().port}/payload.zip`);
      await assert.rejects(app.session.execute(invoke, "installer_prepare_payload", { request: {} }), {
        message: `failed to download installer payload from ${server.url("payload")}`,
      });
      assert.deepEqual(seen, []);
    } finally {
      await new Promise((resolve) => plain.close(resolve));
    }
  });

  test("the setup window is pinned at 1120 x 720 in the middle of the screen", async () => {
    // The program installed earlier runs with the same home; only the installer's window counts.
    const window = await pollUntil(
      () => xdotool("search", "--onlyvisible", "--name", "^Install Warderlyn$").split("\n")[0],
      {
        message: "the installer's window",
      },
    );
    assert.equal(await app.session.execute(invoke, "installer_enter_setup_window"), null);
    await assertCentred(window, [1120, 720], "the setup window");
  });
});
