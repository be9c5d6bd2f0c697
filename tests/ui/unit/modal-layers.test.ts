import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

type Layers = typeof import("../../../ui/src/frame/modal-layers");

// jsdom lays nothing out: every element counts as drawn, so the layers can tell what Tab reaches.
const realRects = HTMLElement.prototype.getClientRects;
let layers: Layers;
const opened: { close(): void }[] = [];

beforeEach(async () => {
  HTMLElement.prototype.getClientRects = () => [new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList;
  vi.resetModules();
  layers = await import("../../../ui/src/frame/modal-layers");
  document.body.innerHTML = `
    <div class="app-shell">
      <div id="decor" aria-hidden="true"></div>
      <section id="gate"><button id="gate-first">First</button><button id="gate-last">Last</button></section>
      <section id="notice" role="status"></section>
      <main id="page" inert><div id="host"><button data-action="open" data-item="2">Open</button></div></main>
      <section id="modal"><button id="modal-only">Later</button></section>
    </div>`;
});

afterEach(() => {
  for (const layer of opened.splice(0)) layer.close();
  HTMLElement.prototype.getClientRects = realRects;
});

const open = (id: string, options: Parameters<Layers["openLayer"]>[1]) => {
  const layer = layers.openLayer(document.getElementById(id)!, options);
  opened.push(layer);
  return layer;
};

/** Each top section's inert and aria-hidden attributes, as they stand. */
const attributes = () =>
  Object.fromEntries(
    [...document.querySelector(".app-shell")!.children].map((element) => [
      element.id,
      [element.hasAttribute("inert"), element.getAttribute("aria-hidden")],
    ]),
  );

const press = (key: string, shiftKey = false) => {
  const event = new KeyboardEvent("keydown", { key, shiftKey, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event;
};

describe("modal layers", () => {
  test("the topmost by level shields the rest, announcements aside, and closing restores what was there", () => {
    const before = attributes();
    const gate = open("gate", { level: 60 });
    expect(attributes()).toEqual({
      decor: [true, "true"],
      gate: [false, null],
      notice: [false, null],
      page: [true, "true"],
      modal: [true, "true"],
    });
    const modal = open("modal", { level: 180 });
    // Opened later but lower: the modal stays on top.
    open("page", { level: 10 });
    expect(attributes().gate).toEqual([true, "true"]);
    expect(attributes().modal).toEqual([false, null]);
    modal.close();
    expect(attributes().gate).toEqual([false, null]);
    gate.close();
    opened.splice(0).forEach((layer) => layer.close());
    expect(attributes()).toEqual(before);
  });

  test("Escape goes to the topmost layer alone, which also keeps it from the page", () => {
    const calls: string[] = [];
    open("gate", { level: 60, onEscape: () => calls.push("gate") });
    open("modal", { level: 180, onEscape: () => calls.push("modal") });
    const event = press("Escape");
    expect([calls, layers.isTakenByLayer(event), event.defaultPrevented]).toEqual([["modal"], true, true]);
    opened.pop()!.close();
    press("Escape");
    expect(calls).toEqual(["modal", "gate"]);
    expect(layers.layerHoldsPageKeys()).toBe(true);
  });

  test("focus goes in on opening, Tab wraps at either end, and closing gives it back to the opener", () => {
    const opener = document.getElementById("gate-last")!;
    opener.focus();
    const modal = open("modal", { level: 180 });
    expect(document.activeElement?.id).toBe("modal-only");
    expect(press("Tab").defaultPrevented).toBe(true);
    expect(document.activeElement?.id).toBe("modal-only");
    modal.close();
    expect(document.activeElement).toBe(opener);

    const gate = open("gate", { level: 60 });
    document.getElementById("gate-last")!.focus();
    press("Tab");
    expect(document.activeElement?.id).toBe("gate-first");
    press("Tab", true);
    expect(document.activeElement?.id).toBe("gate-last");
    gate.close();
  });

  test("an opener rebuilt while the layer was open is found again by its data, and a rebuilt layer keeps focus", () => {
    document.getElementById("page")!.removeAttribute("inert");
    document.querySelector<HTMLElement>("[data-action='open']")!.focus();
    const mark = layers.markFocus();
    // The page draws again, its button a new element, and the dialog with it.
    document.getElementById("host")!.innerHTML =
      `<button data-action="open" data-item="1">Other</button><button data-action="open" data-item="2">Open</button>`;
    const dialog = open("modal", { level: 10, opener: mark });
    expect(document.activeElement?.id).toBe("modal-only");
    const rebuilt = document.createElement("section");
    rebuilt.innerHTML = `<button id="modal-again">Later</button>`;
    document.getElementById("modal")!.replaceWith(rebuilt);
    dialog.replace(rebuilt);
    expect(document.activeElement?.id).toBe("modal-again");
    rebuilt.hidden = true;
    dialog.close();
    expect(document.activeElement?.textContent).toBe("Open");
    expect((document.activeElement as HTMLElement).dataset.item).toBe("2");
  });

  test("an opener whose data no selector can spell closes the layer all the same", () => {
    document.getElementById("page")!.removeAttribute("inert");
    const host = document.getElementById("host")!;
    host.innerHTML = `<button data-action="open">Open</button>`;
    const button = host.querySelector<HTMLElement>("button")!;
    button.dataset.item = 'rw-inc"\n]\u0000';
    button.focus();
    const mark = layers.markFocus();
    host.innerHTML = `<button data-action="open">Open</button>`;
    const dialog = open("modal", { level: 10, opener: mark });
    expect(() => dialog.close()).not.toThrow();
    expect(attributes().page).toEqual([false, null]);
  });
});
