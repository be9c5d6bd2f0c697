// scripts/install-desktop-entries.sh over a temporary home: the entries it writes pass
// desktop-file-validate, start exactly the built programs through GLib's launcher (even from a
// folder whose name a shell would read), and a second run replaces every file instead of adding.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pollUntil } from "../e2e/support/poll.mjs";

const repoRoot = path.resolve(import.meta.dirname, "../..");
const script = path.join(repoRoot, "scripts/install-desktop-entries.sh");
const programs = [
  { identifier: "com.warderlyn.desktop", file: "warderlyn", name: "Warderlyn" },
  { identifier: "com.warderlyn.installer", file: "install-warderlyn", name: "Install Warderlyn" },
];
const sizes = ["16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"];

// Width and height from a PNG's header.
function pngSize(file) {
  const bytes = readFileSync(file);
  assert.equal(bytes.toString("latin1", 1, 4), "PNG", file);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

function filesBelow(folder) {
  return readdirSync(folder, { recursive: true }).sort();
}

describe("install-desktop-entries.sh", () => {
  // A build folder holding stand-ins for both programs that report the path they ran as.
  const makeBuild = (name) => {
    const folder = path.join(root, name);
    mkdirSync(folder);
    for (const { file } of programs) {
      const program = path.join(folder, file);
      writeFileSync(program, '#!/bin/sh\nprintf \'%s\\036\' "$0" > "$MARKER"\n');
      chmodSync(program, 0o755);
    }
    return folder;
  };
  let root;
  let home;
  let build;
  const run = (env = {}) =>
    execFileSync("bash", [script], {
      encoding: "utf8",
      env: { ...process.env, HOME: home, XDG_DATA_HOME: "", WARDERLYN_BUILD_DIR: build, ...env },
    });

  before(() => {
    root = mkdtempSync(path.join(tmpdir(), "warderlyn-entries-"));
    home = path.join(root, "home");
    // Blanks, quotes, a dollar and a backquote: each would change what a desktop starts if the
    // entry let it through.
    build = makeBuild(`Tom & Jerry's "build" $HOME \`id\``);
    mkdirSync(home);
  });
  after(() => rmSync(root, { recursive: true, force: true }));

  test("writes a valid entry for each program and every icon size", () => {
    run();
    const data = path.join(home, ".local/share");
    for (const { identifier, file, name } of programs) {
      const entry = path.join(data, "applications", `${identifier}.desktop`);
      assert.equal(execFileSync("desktop-file-validate", [entry], { encoding: "utf8" }), "", entry);
      const text = readFileSync(entry, "utf8");
      assert.match(text, new RegExp(`^Name=${name}$`, "m"));
      assert.match(text, new RegExp(`^Icon=${identifier.replaceAll(".", "\\.")}$`, "m"));
      assert.match(text, new RegExp(`^StartupWMClass=${identifier.replaceAll(".", "\\.")}$`, "m"));
      assert.ok(text.includes(`TryExec=${path.join(build, file)}\n`), text);
      for (const size of sizes) {
        assert.equal(pngSize(path.join(data, "icons/hicolor", size, "apps", `${identifier}.png`)), size);
      }
    }
  });

  test("the entries start exactly the built programs, though their folder's name has a shell's characters", async () => {
    for (const { identifier, file } of programs) {
      const marker = path.join(root, `${file}.started-as`);
      const entry = path.join(home, ".local/share/applications", `${identifier}.desktop`);
      execFileSync("gio", ["launch", entry], { env: { ...process.env, MARKER: marker } });
      const startedAs = await pollUntil(
        () => existsSync(marker) && readFileSync(marker, "utf8").endsWith("\x1e") && readFileSync(marker, "utf8"),
        { timeout: 20000, message: `${file} to start` },
      );
      assert.equal(startedAs.slice(0, -1), path.join(build, file));
    }
  });

  test("running again replaces the files and adds none; XDG_DATA_HOME moves them", () => {
    const data = path.join(home, ".local/share");
    const before = filesBelow(data);
    run();
    assert.deepEqual(filesBelow(data), before);

    const elsewhere = path.join(root, "data");
    run({ XDG_DATA_HOME: elsewhere });
    assert.ok(existsSync(path.join(elsewhere, "applications/com.warderlyn.desktop.desktop")));
  });

  test("doubles a percent sign, so no field code is read into the path", () => {
    const data = path.join(root, "percent data");
    const percent = makeBuild("50% %f build");
    run({ WARDERLYN_BUILD_DIR: percent, XDG_DATA_HOME: data });
    const text = readFileSync(path.join(data, "applications/com.warderlyn.desktop.desktop"), "utf8");
    assert.ok(text.includes(`Exec="${root}/50%% %%f build/warderlyn"\n`), text);
    assert.equal(
      execFileSync("desktop-file-validate", [path.join(data, "applications/com.warderlyn.desktop.desktop")], {
        encoding: "utf8",
      }),
      "",
    );
  });

  test("refuses a build without the programs", () => {
    const empty = path.join(root, "empty build");
    mkdirSync(empty, { recursive: true });
    assert.throws(
      () =>
        execFileSync("bash", [script], {
          env: { ...process.env, HOME: home, WARDERLYN_BUILD_DIR: empty },
          stdio: "pipe",
        }),
      (error) => error.status === 1 && /build first/.test(error.stderr.toString()),
    );
  });
});
