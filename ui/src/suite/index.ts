// The suite module, loaded by the desktop start as its own chunk. Every page family lives in a
// folder of its own and registers its pages, loaders and actions when imported (see registry.ts).
import "./frame-actions";

import.meta.glob("./*/index.ts", { eager: true });

export { initUmbravelleSuite, resolveSuitePageFromHash } from "./entry";
