// The dashboard as an earlier revision drew it beside the dashboard now, at every window size, to
// be looked at side by side after a change that should not change the picture (the map's
// particles are random, the bars tick: everything else should match). By hand:
//
//   node bench/dashboard_look_before_after.mjs --before <revision> [--after <interface dist>]
//
// The earlier revision's interface is built from a worktree of it into a temporary folder (its
// node_modules are this checkout's); "after" is the built interface of build/interface unless
// named. Both run in Chromium in browser mode, signed in, the map HUD awake and then faded.
// Writes build/screenshots/before-after/{size}[-idle].png, each the two pictures side by side.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, unlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as support from "../tests/ui/browser/support.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const before = option("before");
if (!before) {
  console.error("usage: node bench/dashboard_look_before_after.mjs --before <revision> [--after <dist>]");
  process.exit(2);
}
const outDir = path.join(repoRoot, "build", "screenshots", "before-after");
const sizes = [
  [1280, 840],
  [1050, 800],
  [460, 560],
  [1920, 1080],
];

function buildRevision(revision) {
  const scratch = mkdtempSync(path.join(tmpdir(), "warderlyn-before-"));
  const tree = path.join(scratch, "tree");
  execFileSync("git", ["-C", repoRoot, "worktree", "add", "--detach", tree, revision], { stdio: "inherit" });
  symlinkSync(path.join(repoRoot, "ui", "node_modules"), path.join(tree, "ui", "node_modules"));
  const dist = path.join(scratch, "dist");
  execFileSync("node", ["scripts/build-modes.mjs", "--out", dist], { cwd: path.join(tree, "ui"), stdio: "inherit" });
  return {
    dist,
    remove: () => {
      // The link goes first, so that removing the worktree cannot reach this checkout's modules.
      unlinkSync(path.join(tree, "ui", "node_modules"));
      execFileSync("git", ["-C", repoRoot, "worktree", "remove", "--force", tree]);
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

/** Screenshots of the dashboard served from `dist`, as PNG buffers by name. */
async function shoot(dist) {
  // The browser support reads the dist each time it serves.
  process.env.WARDERLYN_UI_DIST = dist;
  const server = await support.serve("desktop");
  const browser = await support.launchBrowser();
  const shots = new Map();
  try {
    for (const [width, height] of sizes) {
      const view = await support.openPage(browser.context, server.url, {
        width,
        height,
        storage: support.signedInStorage,
      });
      try {
        await support.putOffOnboarding(view.page);
        // The world's outlines arrive by a request of their own.
        await view.page.waitForLoadState("networkidle");
        await view.page.evaluate(() => document.fonts.ready);
        for (const [suffix, idle] of [
          ["", false],
          ["-idle", true],
        ]) {
          await view.page.evaluate(async (faded) => {
            document.getElementById("map-stage").classList.toggle("hud-idle", faded);
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const transitions = document.getAnimations().filter((animation) => animation instanceof CSSTransition);
            await Promise.all(transitions.map((animation) => animation.finished.catch(() => {})));
          }, idle);
          shots.set(`${width}x${height}${suffix}`, await view.page.screenshot());
        }
        if (view.errors.length > 0) console.warn(`${dist} ${width}x${height}:`, view.errors);
      } finally {
        await view.close();
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  return shots;
}

/** The two pictures side by side, drawn by the browser itself. */
async function sideBySide(pairs) {
  const browser = await support.launchBrowser();
  try {
    for (const [name, [left, right]] of pairs) {
      const page = await browser.context.newPage();
      const [width, height] = name.split("-")[0].split("x").map(Number);
      await page.setViewportSize({ width: width * 2 + 8, height });
      const image = (png) => `<img src="data:image/png;base64,${png.toString("base64")}">`;
      await page.setContent(
        `<body style="margin:0;background:#f0f;display:flex;gap:8px">${image(left)}${image(right)}</body>`,
      );
      await page.evaluate(() => Promise.all([...document.images].map((img) => img.decode())));
      await page.screenshot({ path: path.join(outDir, `${name}.png`) });
      await page.close();
    }
  } finally {
    await browser.close();
  }
}

const built = buildRevision(before);
try {
  mkdirSync(outDir, { recursive: true });
  const earlier = await shoot(built.dist);
  const now = await shoot(option("after", path.join(repoRoot, "build", "interface")));
  const pairs = [...earlier].map(([name, png]) => [name, [png, now.get(name)]]);
  await sideBySide(pairs);
  console.log(`${before} (left) beside now (right): ${pairs.length} pictures in ${path.relative(repoRoot, outDir)}/`);
} finally {
  built.remove();
}
