// Puts the real page skeleton into the test document and gives each test fresh frame modules.
import { readFileSync } from "node:fs";
import path from "node:path";
import { vi } from "vitest";

export const indexHtml = readFileSync(path.join(import.meta.dirname, "../../../../ui/index.html"), "utf8");

export function mountSkeleton(): void {
  const parsed = new DOMParser().parseFromString(indexHtml, "text/html");
  document.body.className = "";
  document.body.innerHTML = parsed.body.innerHTML;
  document.documentElement.className = "";
  delete document.documentElement.dataset.booted;
}

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> | undefined }[];
  listeners: Record<string, (payload: unknown) => void>;
}

/** A stand-in for the native bridge: `replies` maps a command to a value or to an Error to reject. */
export function installBridge(replies: Record<string, unknown>): FakeBridge {
  const fake: FakeBridge = { calls: [], listeners: {} };
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      fake.calls.push({ cmd, args });
      if (!(cmd in replies)) return Promise.reject(`command ${cmd} not found`);
      const reply = replies[cmd];
      return reply instanceof Error ? Promise.reject(reply.message) : Promise.resolve(reply);
    },
    listen(event, handler) {
      fake.listeners[event] = handler;
      return Promise.resolve(() => {});
    },
    closeWindow: () => Promise.resolve(),
  };
  return fake;
}

export function removeBridge(): void {
  delete window.__WARDERLYN__;
}

/** Lets pending promise callbacks (and the bridge's dynamic import) run. */
export async function settle(): Promise<void> {
  // The page loads the bridge modules on first use; once they are in the module cache their
  // import resolves within a few turns, however busy the machine is.
  await Promise.all([import("../../../../ui/src/bridge/core"), import("../../../../ui/src/bridge/event")]);
  for (let round = 0; round < 10; round++) await new Promise((resolve) => setTimeout(resolve, 0));
}

export function freshModules(): void {
  vi.resetModules();
  window.localStorage.clear();
  removeBridge();
}
