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

/** A reply: a value, an Error to reject with its message, or a function of the arguments. */
export type Reply = unknown | Error | ((args: Record<string, unknown> | undefined) => unknown);

export interface FakeBridge {
  calls: { cmd: string; args: Record<string, unknown> | undefined }[];
  /** Read at each call, so a test may change a reply midway. */
  replies: Record<string, Reply>;
  listeners: Record<string, (payload: unknown) => void>;
  names(): string[];
}

/** A stand-in for the native bridge; a reply function that throws rejects with its message. */
export function installBridge(replies: Record<string, Reply>): FakeBridge {
  const fake: FakeBridge = { calls: [], replies, listeners: {}, names: () => fake.calls.map((call) => call.cmd) };
  window.__WARDERLYN__ = {
    invoke(cmd, args) {
      fake.calls.push({ cmd, args });
      if (!(cmd in fake.replies)) return Promise.reject(`command ${cmd} not found`);
      try {
        const reply = fake.replies[cmd];
        const value = typeof reply === "function" ? (reply as (a: unknown) => unknown)(args) : reply;
        return value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
      } catch (error) {
        return Promise.reject(error instanceof Error ? error.message : String(error));
      }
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
