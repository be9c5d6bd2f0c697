import { beforeEach, describe, expect, test } from "vitest";
import { skeletonIds } from "../../../ui/src/frame/skeleton-ids";
import { freshModules, indexHtml, mountSkeleton } from "./support/page";

const parsed = new DOMParser().parseFromString(indexHtml, "text/html");

describe("page skeleton", () => {
  test("the id list and index.html name the same elements, each once", () => {
    const ids = [...parsed.querySelectorAll("[id]")].map((element) => element.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toEqual([...skeletonIds]);
  });

  test("the head holds, in order, the title, the one inline script, the icon, the module and the sheet", () => {
    const head = [...parsed.head.children].map((element) => element.outerHTML.slice(0, 40));
    expect(head.map((text) => text.split(/[\s>]/)[0])).toEqual([
      "<meta",
      "<meta",
      "<title",
      "<script",
      "<link",
      "<script",
      "<link",
    ]);
    const scripts = [...parsed.querySelectorAll("script")];
    expect(scripts.filter((script) => !script.src)).toHaveLength(1);
    expect(parsed.querySelector("script[type=module]")?.getAttribute("crossorigin")).toBe("");
    expect(parsed.querySelector("link[rel=stylesheet]")?.getAttribute("crossorigin")).toBe("");
    expect(parsed.documentElement.lang).toBe("en");
    expect(indexHtml).not.toMatch(/\son[a-z]+=/i);
  });

  test("the shell's sections come in their order, with the initially hidden ones hidden", () => {
    const shell = parsed.querySelector(".app-shell")!;
    const order = [...shell.children].map((child) => child.id || child.className);
    expect(order).toEqual([
      "ambient ambient-a",
      "ambient ambient-b",
      "auth-gate",
      "installer-app-shell",
      "top-status",
      "notice",
      "desktop-onboarding-modal",
      "legacy-layout",
      "suite-stage",
      "modal-overlay",
    ]);
    const hidden = [...shell.children].filter((child) => child.hasAttribute("hidden")).map((child) => child.id);
    expect(hidden).toEqual([
      "installer-app-shell",
      "notice",
      "desktop-onboarding-modal",
      "suite-stage",
      "modal-overlay",
    ]);
    const nav = [...parsed.querySelectorAll(".suite-nav [data-suite-nav]")].map((button) =>
      button.getAttribute("data-suite-nav"),
    );
    expect(nav).toEqual(["home", "security", "performance", "privacy", "identity", "store", "settings"]);
    expect(parsed.querySelectorAll(".panel-card.secondary-panel")).toHaveLength(5);
    expect(parsed.querySelectorAll("#forecast-bars span")).toHaveLength(16);
    expect(parsed.querySelectorAll("#throughput-bars span")).toHaveLength(14);
  });

  test("a missing element stops the module with its id", async () => {
    freshModules();
    mountSkeleton();
    const { requireSkeleton } = await import("../../../ui/src/frame/elements");
    expect(() => requireSkeleton()).not.toThrow();
    document.getElementById("ops-action-output")!.remove();
    expect(() => requireSkeleton()).toThrow("Missing element: ops-action-output");
    document.querySelector(".app-shell")!.classList.remove("app-shell");
    expect(() => requireSkeleton()).toThrow("Missing app shell");
  });
});

describe("pre-boot script", () => {
  const source = parsed.querySelector("script:not([src])")!.textContent!;
  const key = "warderlyn.desktop.preferences.v2";

  beforeEach(() => {
    window.localStorage.clear();
    document.documentElement.className = "";
  });

  test.each([
    ["nothing stored", null, false],
    ["an empty value", "", false],
    ["session and passed", JSON.stringify({ authGatePassed: true, authMethod: "session" }), true],
    ["credentials and passed", JSON.stringify({ authGatePassed: true, authMethod: "credentials" }), true],
    ["passed given as text", JSON.stringify({ authGatePassed: "true", authMethod: "session" }), false],
    ["a locked method", JSON.stringify({ authGatePassed: true, authMethod: "locked" }), false],
    ["an unknown method", JSON.stringify({ authGatePassed: true, authMethod: "admin" }), false],
    ["no gate flag", JSON.stringify({ authMethod: "passkey" }), false],
    ["malformed JSON", "{oops", false],
    ["JSON null", "null", false],
  ])("%s", (_, stored, marked) => {
    if (stored !== null) window.localStorage.setItem(key, stored);
    const before = window.localStorage.getItem(key);
    expect(() => new Function(source)()).not.toThrow();
    expect(document.documentElement.classList.contains("app-preboot-authenticated")).toBe(marked);
    expect(window.localStorage.getItem(key)).toBe(before);
  });
});
