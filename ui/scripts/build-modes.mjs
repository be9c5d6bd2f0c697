// Builds the interface once per program mode: <out>/desktop and <out>/installer.
import { build } from "vite";
import { fileURLToPath } from "node:url";
import path from "node:path";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const flag = process.argv.indexOf("--out");
const out = flag > 0 ? path.resolve(process.argv[flag + 1]) : path.join(root, "dist");

for (const mode of ["desktop", "installer"]) {
  await build({ root, mode, logLevel: "warn", build: { outDir: path.join(out, mode), emptyOutDir: true } });
}
