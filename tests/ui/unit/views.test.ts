import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshModules, mountSkeleton } from "./support/page";

const $ = (id: string) => document.getElementById(id)!;

beforeEach(() => {
  freshModules();
  mountSkeleton();
});

afterEach(() => vi.useRealTimers());

describe("notice toast", () => {
  test("a second toast replaces the first and hides on its own timer", async () => {
    vi.useFakeTimers();
    const { showToast } = await import("../../../ui/src/frame/notice");
    showToast("Session restored.", "error");
    vi.advanceTimersByTime(5000);
    showToast("Dashboard ready.");
    expect([$("notice").textContent, $("notice").dataset.tone, $("notice").hidden]).toEqual([
      "Dashboard ready.",
      "info",
      false,
    ]);
    vi.advanceTimersByTime(3399);
    expect($("notice").hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect([$("notice").hidden, $("notice").textContent, $("notice").dataset.tone]).toEqual([true, "", undefined]);
  });

  test("an error stays 7,800 ms; hiding at once cancels the timer", async () => {
    vi.useFakeTimers();
    const { hideToast, showToast } = await import("../../../ui/src/frame/notice");
    showToast("Failed.", "error");
    vi.advanceTimersByTime(7799);
    expect($("notice").hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect($("notice").hidden).toBe(true);
    showToast("Again.", "error");
    hideToast();
    expect(vi.getTimerCount()).toBe(0);
    showToast("Later.");
    vi.advanceTimersByTime(3000);
    expect($("notice").textContent).toBe("Later.");
  });
});

describe("sign-in gate setters", () => {
  test.each([
    ["welcome", ["auth-stage-welcome", "auth-welcome-logo-global"], ["auth-card--welcome"], false],
    ["sign-in", ["auth-form"], [], false],
    ["installer", ["auth-stage-installer"], ["auth-card--installer"], true],
  ] as const)("%s shows exactly its stage", async (stage, shown, cardClasses, installerGate) => {
    const views = await import("../../../ui/src/frame/views");
    const { frameState } = await import("../../../ui/src/frame/state");
    views.setAuthStage("installer");
    views.setAuthStage(stage);
    expect(frameState.authStage).toBe(stage);
    const candidates = ["auth-stage-welcome", "auth-form", "auth-stage-installer", "auth-welcome-logo-global"];
    expect(candidates.filter((id) => !$(id).hidden)).toEqual(shown);
    const card = [...$("auth-card").classList].filter((name) => name.startsWith("auth-card--"));
    expect(card).toEqual(cardClasses);
    expect($("auth-gate").classList.contains("auth-gate--installer")).toBe(installerGate);
  });

  test("the error line hides when emptied; status and gate visibility are plain setters", async () => {
    const views = await import("../../../ui/src/frame/views");
    views.setAuthError("No valid session found.");
    expect([$("auth-error").hidden, $("auth-error").textContent]).toEqual([false, "No valid session found."]);
    views.setAuthError("");
    expect([$("auth-error").hidden, $("auth-error").textContent]).toEqual([true, ""]);
    views.setAuthError("x");
    views.setAuthError(null);
    expect($("auth-error").hidden).toBe(true);
    views.setAuthStatus("Session active.");
    expect($("auth-status").textContent).toBe("Session active.");
    views.setAuthGateVisible(false);
    expect($("auth-gate").hidden).toBe(true);
    document.documentElement.classList.add("app-preboot-authenticated");
    views.dropPrebootClass();
    expect(document.documentElement.classList.contains("app-preboot-authenticated")).toBe(false);
  });
});

describe("right view, overlay points and operations line", () => {
  test("setRightView switches the stages and the toggle, saving only when asked", async () => {
    const views = await import("../../../ui/src/frame/views");
    views.setRightView("ops", false);
    expect([$("map-stage").hidden, $("ops-stage").hidden]).toEqual([true, false]);
    expect([$("ops-view-toggle").textContent, $("ops-view-toggle").getAttribute("aria-pressed")]).toEqual([
      "Back to connection map",
      "true",
    ]);
    expect(window.localStorage.length).toBe(0);
    views.setRightView("mesh");
    expect([$("map-stage").hidden, $("ops-stage").hidden]).toEqual([false, true]);
    expect([$("ops-view-toggle").textContent, $("ops-view-toggle").getAttribute("aria-pressed")]).toEqual([
      "Open desktop diagnostics",
      "false",
    ]);
    expect(JSON.parse(window.localStorage.getItem("warderlyn.desktop.preferences.v2")!).rightView).toBe("mesh");
  });

  test("overlay points are plain text items, and the list hides when empty", async () => {
    const views = await import("../../../ui/src/frame/views");
    views.setOverlayPoints(["<b>bold</b> stays text", "second"]);
    expect([...$("modal-points").children].map((item) => item.textContent)).toEqual([
      "<b>bold</b> stays text",
      "second",
    ]);
    expect($("modal-points").querySelector("b")).toBeNull();
    expect($("modal-points").hidden).toBe(false);
    views.setOverlayPoints([]);
    expect([$("modal-points").children.length, $("modal-points").hidden]).toEqual([0, true]);
    views.setOpsActionOutput("HUD layout reset.");
    expect($("ops-action-output").textContent).toBe("HUD layout reset.");
  });
});

describe("HUD idle fade", () => {
  test.each([
    ["an active map fades after 5,000 ms", {}, true],
    ["a pinned HUD never fades", { pinned: true }, false],
    ["a hidden map never fades", { mapVisible: false }, false],
    ["widget mode never fades", { widget: true }, false],
  ])("%s", async (_, given: { pinned?: boolean; mapVisible?: boolean; widget?: boolean }, fades) => {
    vi.useFakeTimers();
    const { wakeHud } = await import("../../../ui/src/frame/hud");
    const { frameState } = await import("../../../ui/src/frame/state");
    const { desktopPreferences } = await import("../../../ui/src/frame/preferences");
    frameState.hudPinned = given.pinned ?? false;
    frameState.widgetMode = given.widget ?? false;
    desktopPreferences.mapVisible = given.mapVisible ?? true;
    $("map-stage").classList.add("hud-idle");
    wakeHud();
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
    vi.advanceTimersByTime(4999);
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
    vi.advanceTimersByTime(1);
    expect($("map-stage").classList.contains("hud-idle")).toBe(fades);
  });

  test("activity restarts the wait; cancelling stops it", async () => {
    vi.useFakeTimers();
    const { cancelHudIdle, wakeHud } = await import("../../../ui/src/frame/hud");
    wakeHud();
    vi.advanceTimersByTime(4000);
    wakeHud();
    vi.advanceTimersByTime(4000);
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
    cancelHudIdle();
    vi.advanceTimersByTime(10000);
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
  });
});
