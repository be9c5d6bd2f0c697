import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshModules, mountSkeleton } from "./support/page";

const $ = (id: string) => document.getElementById(id)!;

beforeEach(() => {
  freshModules();
  mountSkeleton();
});

describe("keyboard guard", () => {
  // The document outlives each test's modules, so the frame's key listener is caught here and
  // run for the pressed target alone instead of piling up on the document.
  let keyListener: ((event: KeyboardEvent) => void) | null = null;

  async function wired({ suiteOpen = false } = {}) {
    const hooks = await import("../../../ui/src/frame/hooks");
    const { frameState } = await import("../../../ui/src/frame/state");
    const keys: string[] = [];
    hooks.onDashboardKey((event) => keys.push(event.key));
    const { wireDashboardEvents } = await import("../../../ui/src/frame/boot");
    const attach = document.addEventListener.bind(document);
    const spy = vi.spyOn(document, "addEventListener").mockImplementation((type, listener, options) => {
      if (type === "keydown") keyListener = listener as (event: KeyboardEvent) => void;
      else attach(type, listener, options);
    });
    wireDashboardEvents();
    spy.mockRestore();
    frameState.suiteController = suiteOpen
      ? {
          open() {},
          close() {},
          toggle() {},
          refresh() {},
          runLiveUpdate: async () => {},
          runDiagnostics: async () => {},
          isOpen: () => true,
        }
      : null;
    return keys;
  }
  const press = (target: EventTarget, key: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
    const run = (pressed: Event) => keyListener?.(pressed as KeyboardEvent);
    target.addEventListener("keydown", run, { once: true });
    target.dispatchEvent(event);
    return event;
  };

  test("dashboard keys act only outside fields and without modifiers", async () => {
    const keys = await wired();
    press(document.body, "2");
    press($("country-search"), "2");
    press($("auth-email"), "f");
    press(document.body, "f", { altKey: true });
    press(document.body, "r", { ctrlKey: true });
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    Object.defineProperty(editable, "isContentEditable", { value: true });
    document.body.append(editable);
    press(editable, "v");
    press(document.body, " ");
    expect(keys).toEqual(["2", " "]);
  });

  test("Cmd+K or Ctrl+K focuses and selects the region search from any focus", async () => {
    const keys = await wired();
    const search = $("country-search") as HTMLInputElement;
    search.value = "land";
    for (const init of [{ metaKey: true }, { ctrlKey: true }]) {
      search.blur();
      const event = press($("auth-email"), "k", init);
      expect(event.defaultPrevented).toBe(true);
      expect(document.activeElement).toBe(search);
      expect([search.selectionStart, search.selectionEnd]).toEqual([0, 4]);
    }
    expect(keys).toEqual([]);
  });

  test("no key acts while the suite is open", async () => {
    const keys = await wired({ suiteOpen: true });
    const event = press(document.body, "k", { metaKey: true });
    press(document.body, "1");
    expect([event.defaultPrevented, keys]).toEqual([false, []]);
  });
});
