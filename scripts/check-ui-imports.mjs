#!/usr/bin/env node
// Checks the dashboard's import rule (written down in ui/src/frame/hooks.ts): a dashboard feature
// reaches another feature only through the frame's hooks, so
//   - no dashboard feature file imports another dashboard feature file;
//   - a dashboard file imports only ui/src/frame/, ui/src/contracts/, ui/src/assets/, packages and
//     the shared dashboard modules below;
//   - the shared modules plug nothing into the frame (no runtime import of frame/hooks.ts) and
//     import no feature file;
//   - no import circle joins dashboard files.
// Usage: node scripts/check-ui-imports.mjs [interface source folder, ui/src by default]
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const srcDir = path.resolve(process.argv[2] ?? path.join(here, "../ui/src"));
const dashboardDir = path.join(srcDir, "dashboard");

/** State and pure helpers that several features read; they own no operation of the frame. */
const sharedDashboardModules = new Set(["account.ts", "route-deck-state.ts", "map-stage-state.ts", "route-figures.ts"]);
/** Folders of such modules: the world map's drawing code, loaded on demand by the map feature. */
const sharedDashboardFolders = ["map/"];

const allowedFolders = ["frame", "contracts", "assets"].map((folder) => path.join(srcDir, folder) + path.sep);
const hooksFile = path.join(srcDir, "frame", "hooks.ts");

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return filesUnder(full);
    return /\.(ts|mts|js|mjs)$/.test(name) && !name.endsWith(".d.ts") ? [full] : [];
  });
}

// Comments go, string literals stay (a "//" inside a string is no comment).
const stringsAndComments = /("(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|`(?:\\.|[^`\\])*`)|\/\*[\s\S]*?\*\/|\/\/[^\n]*/g;
const staticImport = /\b(import|export)\s+(type\s+)?(?:[\w$*{}\s,]+?\s+from\s+)?["']([^"']+)["']/g;
const dynamicImport = /\bimport\s*\(\s*["']([^"']+)["']\s*\)/g;

/** The module specifiers a file imports, each with whether only types come through it. */
function importsOf(file) {
  const source = readFileSync(file, "utf8").replace(stringsAndComments, (match, string) => string ?? "");
  const found = [];
  for (const [, , typeOnly, specifier] of source.matchAll(staticImport))
    found.push({ specifier, typeOnly: !!typeOnly });
  for (const [, specifier] of source.matchAll(dynamicImport)) found.push({ specifier, typeOnly: false });
  return found;
}

function resolveRelative(from, specifier) {
  const base = path.resolve(path.dirname(from), specifier);
  const candidates = [base, base.replace(/\.js$/, ".ts"), `${base}.ts`, path.join(base, "index.ts")];
  return candidates.find((candidate) => existsSync(candidate) && statSync(candidate).isFile()) ?? base;
}

const show = (file) => path.relative(srcDir, file);
const isDashboard = (file) => file.startsWith(dashboardDir + path.sep);
const isShared = (file) => {
  if (!isDashboard(file)) return false;
  const name = path.relative(dashboardDir, file).split(path.sep).join("/");
  return sharedDashboardModules.has(name) || sharedDashboardFolders.some((folder) => name.startsWith(folder));
};

const problems = [];
const edges = new Map();

for (const file of filesUnder(dashboardDir)) {
  const targets = [];
  for (const { specifier, typeOnly } of importsOf(file)) {
    if (!specifier.startsWith(".")) continue; // a package
    const target = resolveRelative(file, specifier);
    if (isDashboard(target)) {
      targets.push(target);
      if (!isShared(target))
        problems.push(
          `${show(file)} imports the dashboard feature ${show(target)}: reach it through hooks (ui/src/frame/hooks.ts)`,
        );
    } else if (!allowedFolders.some((folder) => target.startsWith(folder))) {
      problems.push(
        `${show(file)} imports ${show(target)}: a dashboard file imports only frame/, contracts/ and assets/`,
      );
    }
    if (isShared(file) && target === hooksFile && !typeOnly)
      problems.push(`${show(file)} is a shared dashboard module and must not plug into the frame (frame/hooks.ts)`);
  }
  edges.set(file, targets);
}

// Circles, each reported once from its first file in visiting order.
const done = new Set();
function visit(file, trail) {
  if (trail.includes(file)) {
    const circle = [...trail.slice(trail.indexOf(file)), file].map(show).join(" -> ");
    problems.push(`import circle: ${circle}`);
    return;
  }
  if (done.has(file)) return;
  for (const target of edges.get(file) ?? []) visit(target, [...trail, file]);
  done.add(file);
}
for (const file of edges.keys()) visit(file, []);

if (problems.length > 0) {
  console.error(`Dashboard import rule broken:\n${problems.map((line) => `  ${line}`).join("\n")}`);
  process.exit(1);
}
console.log(`Dashboard imports: ${edges.size} files follow the rule.`);
