import { afterEach, describe, expect, test, vi } from "vitest";
import { $, connectedStatus, loadDashboard, press, stubSizes, text } from "./dashboard-harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const shell = () => document.querySelector<HTMLElement>(".app-shell")!;
const classes = () => ({
  widget: shell().classList.contains("widget-mode"),
  focus: shell().classList.contains("map-focus"),
  compact: $("map-stage").classList.contains("compact-mode"),
  hidden: $("map-stage").classList.contains("map-hidden"),
});

describe("layout thresholds", () => {
  test.each([
    [1400, 900, false, false],
    [1081, 900, false, false],
    [1080, 900, true, false],
    [1050, 700, true, false],
    [981, 700, true, false],
    [980, 760, true, true],
    [900, 700, true, true],
    [980, 700, true, false],
    [860, 900, true, true],
    [1300, 640, false, true],
    [1000, 720, true, false],
  ])("%i × %i: compact %s, widget-sized %s", async (width, height, compact, widget) => {
    const { isCompactSize, isWidgetSize } = await import("../../../ui/src/dashboard/layout-modes");
    expect([isCompactSize(width), isWidgetSize(width, height)]).toEqual([compact, widget]);
  });

  test("a widget-sized window shows the widget panel; enlarging the map leaves widget mode", async () => {
    stubSizes([900, 700]);
    const page = await loadDashboard({}, { wire: true });
    page.layout.applyLayoutMode();
    expect(classes()).toEqual({ widget: true, focus: false, compact: false, hidden: false });
    expect($("widget-panel").hidden).toBe(false);
    expect(["widget-state", "widget-country", "widget-ip", "widget-mode", "widget-load"].map(text)).toEqual([
      "OFFLINE",
      "Selected: Netherlands",
      "IP: Assigned on connect",
      "Balanced",
      "Load --",
    ]);
    $("map-focus-toggle").click();
    expect(classes()).toEqual({ widget: false, focus: true, compact: false, hidden: false });
    expect([$("widget-panel").hidden, text("map-focus-toggle"), page.stored().mapFocus]).toEqual([
      true,
      "Exit Enlarge",
      true,
    ]);
  });

  test("in a widget window, key m and the widget's map button each hide the map on the first press", async () => {
    stubSizes([900, 700]);
    const page = await loadDashboard({}, { wire: true });
    page.layout.applyLayoutMode();
    page.hooks.dispatchDashboardKey(press("m"));
    expect([classes().hidden, text("widget-map-toggle-btn"), page.stored().mapVisible]).toEqual([
      true,
      "Open Map",
      false,
    ]);
    page.hooks.dispatchDashboardKey(press("m"));
    expect([classes().hidden, text("widget-map-toggle-btn")]).toEqual([false, "Hide Map"]);
    $("widget-map-toggle-btn").click();
    expect([classes().hidden, page.stored().mapVisible]).toEqual([true, false]);
  });

  test("the widget panel while connected and while routing", async () => {
    stubSizes([860, 600]);
    const page = await loadDashboard({}, { preferences: { lastCountry: "jp" } });
    page.state.routeState.agentStatusSnapshot = { ...connectedStatus };
    page.layout.applyLayoutMode();
    expect(["widget-state", "widget-country", "widget-ip", "widget-load", "widget-toggle-btn"].map(text)).toEqual([
      "ONLINE",
      "Protected in: Japan",
      "IP: 10.8.5.2",
      "Load 53%",
      "Stop Tunnel",
    ]);
    page.state.routeState.routingInProgress = true;
    page.layout.renderWidgetPanel();
    expect([text("widget-toggle-btn"), ($("widget-toggle-btn") as HTMLButtonElement).disabled]).toEqual([
      "Routing...",
      true,
    ]);
  });

  test("a compact shell shows the map on entry and keeps its own visibility", async () => {
    stubSizes([1050, 800]);
    const page = await loadDashboard({}, { preferences: { mapVisible: false }, wire: true });
    page.layout.applyLayoutMode();
    expect(classes()).toEqual({ widget: false, focus: false, compact: true, hidden: false });
    expect([page.state.frameState.compactMapVisible, text("map-visibility-toggle")]).toEqual([true, "Hide Map"]);
    $("map-visibility-toggle").click();
    expect(classes().hidden).toBe(true);
    expect([page.state.frameState.compactMapVisible, page.prefs().mapVisible, text("map-visibility-toggle")]).toEqual([
      false,
      false,
      "Open Map",
    ]);
    expect($("map-visibility-toggle").getAttribute("aria-pressed")).toBe("false");
  });

  test("a hidden map hides the tooltip and the callout and stops the HUD fading", async () => {
    vi.useFakeTimers();
    stubSizes([1400, 900]);
    const page = await loadDashboard({}, { wire: true });
    page.layout.applyLayoutMode();
    page.map.renderMapPins();
    expect($("map-callout").hidden).toBe(false);
    $("map-tooltip").hidden = false;
    $("map-stage").classList.add("hud-idle");
    $("map-visibility-toggle").click();
    expect([$("map-callout").hidden, $("map-tooltip").hidden, $("map-stage").classList.contains("hud-idle")]).toEqual([
      true,
      true,
      false,
    ]);
    vi.advanceTimersByTime(6000);
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
  });
});

describe("map viewport", () => {
  const transform = () => $("map-canvas").style.transform;

  test("zooming in at the centre keeps the pan at 0; the transform has one and three decimals", async () => {
    stubSizes([1400, 900], [1000, 600]);
    const page = await loadDashboard({});
    page.viewport.resetMapView(false);
    page.viewport.zoomMapBy(0.08, { x: 500, y: 300 });
    expect([page.state.frameState.mapPanX, page.state.frameState.mapPanY, page.prefs().mapZoom]).toEqual([0, 0, 1.1]);
    expect(page.viewport.mapTransformText(-12.345, 7, 1.1)).toBe("translate3d(-12.3px, 7.0px, 0) scale(1.100)");
  });

  test("the point under the pointer stays under it, within the pan limits", async () => {
    stubSizes([1400, 900], [1000, 600]);
    const page = await loadDashboard({});
    page.viewport.resetMapView(false);
    const { frameState } = page.state;
    page.viewport.zoomMapBy(0.5, { x: 800, y: 400 });
    // At 1.52 the map point (294.1, 98.0) from the centre stays at (300, 100).
    const zoom = page.prefs().mapZoom;
    expect(zoom).toBeCloseTo(1.52);
    expect(frameState.mapPanX).toBeCloseTo(300 - (300 / 1.02) * zoom);
    expect(frameState.mapPanY).toBeCloseTo(100 - (100 / 1.02) * zoom);
    frameState.mapPanX = 5000;
    frameState.mapPanY = -5000;
    page.viewport.applyMapTransform();
    expect([frameState.mapPanX, frameState.mapPanY]).toEqual([260, -156]);
    expect(transform()).toBe(page.viewport.mapTransformText(260, -156, zoom));
  });

  test.each([
    [0.9, 0, 0],
    [1, 0, 0],
    [2.2, 600, 360],
  ])("at zoom %s the pan reaches ±%i × ±%i", async (zoom, maxX, maxY) => {
    const { panLimits } = await import("../../../ui/src/dashboard/map-viewport");
    const limits = panLimits(zoom, { width: 1000, height: 600 });
    expect(limits.maxX).toBeCloseTo(maxX);
    expect(limits.maxY).toBeCloseTo(maxY);
  });

  test("zoom stays within 0.9..2.2 and the buttons store it", async () => {
    stubSizes([1400, 900]);
    const page = await loadDashboard({}, { wire: true });
    for (let i = 0; i < 20; i++) $("zoom-in").click();
    expect([page.prefs().mapZoom, page.stored().mapZoom]).toEqual([2.2, 2.2]);
    for (let i = 0; i < 30; i++) $("zoom-out").click();
    expect(page.stored().mapZoom).toBe(0.9);
  });

  test("a wheel over the map zooms about the pointer; over a card or a pin it does nothing", async () => {
    stubSizes([1400, 900]);
    const page = await loadDashboard({}, { wire: true });
    page.layout.applyLayoutMode();
    page.map.renderMapPins();
    const wheel = (target: Element, deltaY: number) => {
      const event = new WheelEvent("wheel", { deltaY, clientX: 500, clientY: 300, bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(wheel($("mesh-network-canvas"), -100)).toBe(true);
    expect(page.prefs().mapZoom).toBeCloseTo(1.1);
    expect(wheel(document.querySelector(".country-pin")!, -100)).toBe(false);
    expect(wheel($("map-callout"), 100)).toBe(false);
    expect(page.prefs().mapZoom).toBeCloseTo(1.1);
    expect(wheel($("mesh-network-canvas"), 100)).toBe(true);
    expect(page.stored().mapZoom).toBeCloseTo(1.02);
  });

  test("dragging pans the map, and a double click resets it", async () => {
    stubSizes([1400, 900]);
    const page = await loadDashboard({}, { wire: true, preferences: { mapZoom: 2 } });
    page.layout.applyLayoutMode();
    const canvas = $("mesh-network-canvas");
    const pointer = (type: string, x: number, y: number) =>
      canvas.dispatchEvent(new PointerEvent(type, { pointerId: 7, button: 0, clientX: x, clientY: y, bubbles: true }));
    pointer("pointerdown", 100, 100);
    expect($("map-viewport").classList.contains("dragging")).toBe(true);
    pointer("pointermove", 180, 60);
    expect([page.state.frameState.mapPanX, page.state.frameState.mapPanY]).toEqual([80, -40]);
    pointer("pointerup", 180, 60);
    expect($("map-viewport").classList.contains("dragging")).toBe(false);
    pointer("pointermove", 400, 400);
    expect(page.state.frameState.mapPanX).toBe(80);
    canvas.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    expect([page.state.frameState.mapPanX, page.prefs().mapZoom, page.stored().mapZoom]).toEqual([0, 1.02, 1.02]);
  });
});

describe("HUD cards", () => {
  const card = (id: string) => $(id);
  const pointer = (target: Element, type: string, x: number, y: number, button = 0) =>
    target.dispatchEvent(
      new PointerEvent(type, { pointerId: 3, button, clientX: x, clientY: y, bubbles: true, cancelable: true }),
    );

  test("stacking starts at 24 plus the card's place, and a press raises the card above the rest", async () => {
    const page = await loadDashboard({}, { wire: true });
    page.cards.initHudCardStacking();
    const ids = [...document.querySelectorAll("#map-hud .panel-card[id]")].map((node) => node.id);
    expect(ids.map((id) => card(id).style.zIndex)).toEqual(ids.map((_, i) => String(24 + i)));
    pointer(card("route-ledger").querySelector("button")!, "pointerdown", 0, 0);
    pointer(card("mode-rack").querySelector(".mode-label")!, "pointerdown", 0, 0);
    expect([card("route-ledger").style.zIndex, card("mode-rack").style.zIndex]).toEqual(["41", "42"]);
  });

  test("a drag moves the card within ±460 × ±320 and stores the offset at release", async () => {
    const page = await loadDashboard({}, { wire: true });
    const intel = card("route-intel");
    pointer(intel.querySelector(".intel-kicker")!, "pointerdown", 100, 100);
    expect(intel.classList.contains("dragging-card")).toBe(true);
    pointer(intel, "pointermove", 700, 40);
    expect([intel.style.getPropertyValue("--card-offset-x"), intel.style.getPropertyValue("--card-offset-y")]).toEqual([
      "460px",
      "-60px",
    ]);
    // Nothing is saved while the pointer moves.
    expect(page.stored().cardOffsets).toBeUndefined();
    pointer(intel, "pointerup", 700, 40);
    expect(intel.classList.contains("dragging-card")).toBe(false);
    expect(page.stored().cardOffsets).toEqual({ "route-intel": { x: 460, y: -60 } });
    page.cards.setHudCardOffset("route-intel", -1000.4, 999.6);
    expect(page.stored().cardOffsets["route-intel"]).toEqual({ x: -460, y: 320 });
  });

  test.each([
    ["a button", "#mode-rack .mode-btn"],
    ["a key cap", "#ops-hints kbd"],
    ["the ledger list", "#ledger-list"],
    ["the forecast bars", "#forecast-bars"],
    ["the shortcut rows", "#ops-hints .ops-rows span"],
  ])("a press on %s raises the card but does not drag it", async (_, selector) => {
    const page = await loadDashboard({}, { wire: true });
    const target = document.querySelector(selector)!;
    const owner = target.closest<HTMLElement>(".panel-card")!;
    pointer(target, "pointerdown", 0, 0);
    pointer(owner, "pointermove", 200, 200);
    expect([owner.classList.contains("dragging-card"), owner.style.getPropertyValue("--card-offset-x")]).toEqual([
      false,
      "",
    ]);
    expect(owner.style.zIndex).toBe("41");
    expect(page.state.frameState.cardDrag.card).toBeNull();
  });

  test("a secondary button press raises but never drags", async () => {
    const page = await loadDashboard({}, { wire: true });
    pointer(card("route-intel"), "pointerdown", 0, 0, 2);
    expect([card("route-intel").style.zIndex, page.state.frameState.cardDrag.card]).toEqual(["41", null]);
  });
});

describe("secondary view and map keys", () => {
  test("the details toggle shows the secondary cards and says so", async () => {
    const page = await loadDashboard({}, { wire: true, preferences: { showSecondaryView: false } });
    page.layout.setSecondaryView(false, false);
    expect([$("map-stage").classList.contains("secondary-collapsed"), text("secondary-toggle")]).toEqual([
      true,
      "Show Details",
    ]);
    $("secondary-toggle").click();
    expect([
      $("map-stage").classList.contains("secondary-collapsed"),
      text("secondary-toggle"),
      $("secondary-toggle").getAttribute("aria-pressed"),
      text("ops-hint-status"),
      page.stored().showSecondaryView,
    ]).toEqual([false, "Hide Details", "true", "Ready to protect", true]);
  });

  test.each([
    ["v", "showSecondaryView", true],
    ["M", "mapVisible", false],
    ["e", "mapFocus", true],
  ] as const)("key %s flips %s to %s", async (key, name, after) => {
    stubSizes([1400, 900]);
    const page = await loadDashboard({});
    page.hooks.dispatchDashboardKey(press(key));
    expect([page.prefs()[name], page.stored()[name]]).toEqual([after, after]);
  });

  test("key 0 resets the view; key p pins the HUD and unpins it", async () => {
    vi.useFakeTimers();
    stubSizes([1400, 900]);
    const page = await loadDashboard({}, { preferences: { mapZoom: 1.8 } });
    page.state.frameState.mapPanX = 40;
    page.hooks.dispatchDashboardKey(press("0"));
    expect([page.stored().mapZoom, page.state.frameState.mapPanX]).toEqual([1.02, 0]);

    $("map-stage").classList.add("hud-idle");
    page.hooks.dispatchDashboardKey(press("p"));
    expect([$("map-stage").className, text("notice")]).toEqual(["map-stage hud-pinned", "HUD pinned"]);
    vi.advanceTimersByTime(6000);
    expect($("map-stage").classList.contains("hud-idle")).toBe(false);
    page.hooks.dispatchDashboardKey(press("P"));
    expect([$("map-stage").classList.contains("hud-pinned"), text("notice")]).toEqual([false, "HUD auto-hide enabled"]);
    vi.advanceTimersByTime(5000);
    expect($("map-stage").classList.contains("hud-idle")).toBe(true);
  });
});
