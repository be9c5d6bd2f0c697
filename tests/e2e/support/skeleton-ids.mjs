// The page skeleton's element ids, read from the interface's own list (which the page checks at
// load) rather than from index.html, so a test of the built page does not grade it against itself.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../ui/src/frame/skeleton-ids.ts");

function readSkeletonIds() {
  const list = /skeletonIds\b[^=]*=\s*\[([\s\S]*?)\]/.exec(readFileSync(source, "utf8"));
  if (!list) throw new Error(`no skeletonIds array in ${source}`);
  return [...list[1].matchAll(/"([^"]+)"/g)].map((match) => match[1]);
}

export const skeletonIds = readSkeletonIds();
