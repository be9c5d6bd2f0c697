import { afterEach, describe, expect, test, vi } from "vitest";
import { regionsByName, seededRandom } from "../../../ui/src/frame/regions";
import {
  fallbackHoles,
  fallbackIsLand,
  fallbackOutlines,
  landTest,
  type LandTest,
} from "../../../ui/src/dashboard/map/land";
import {
  buildMesh,
  highlightMeshRoute,
  isRouteLink,
  meshHubs,
  meshRouteCodes,
  routePairs,
} from "../../../ui/src/dashboard/map/mesh";
import { buildOutlines, loadOutlineSources, loadShippedOutlines } from "../../../ui/src/dashboard/map/outlines";
import { fitMapBox, projectMapPoint } from "../../../ui/src/dashboard/map/projection";
import { $, connectedStatus, loadDashboard, stubSizes } from "./dashboard-harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const fallbackLand = landTest(null);
const { topology, topojson, geo } = await loadOutlineSources();
const countries = () => topojson.feature(topology, (topology.objects as { countries: never }).countries);

describe("built-in outlines", () => {
  const box = (polygon: readonly (readonly [number, number])[]) => [
    Math.min(...polygon.map(([x]) => x)),
    Math.max(...polygon.map(([x]) => x)),
    Math.min(...polygon.map(([, y]) => y)),
    Math.max(...polygon.map(([, y]) => y)),
    polygon.length,
  ];

  test("16 land masses and 3 inland waters, each in its fixed box", () => {
    expect(fallbackOutlines.map(box)).toEqual([
      [4, 34, 10, 47, 23],
      [24, 39, 4, 18, 10],
      [22, 28, 40, 49, 8],
      [22, 34, 49, 94, 17],
      [40, 51, 19, 28, 10],
      [39, 41, 21, 25, 6],
      [43, 57, 30, 74, 17],
      [54, 60, 37, 48, 7],
      [50, 90, 22, 59, 23],
      [62, 67, 44, 55, 7],
      [67, 74, 50, 62, 7],
      [81, 85, 34, 42, 6],
      [74, 88, 64, 81, 11],
      [56, 60, 70, 81, 6],
      [88, 92, 82, 90, 6],
      [36, 40, 11, 15, 6],
    ]);
    expect(fallbackHoles.map(box)).toEqual([
      [20, 26, 23, 30, 6],
      [58, 65, 33, 39, 5],
      [69, 75, 31, 37, 5],
    ]);
  });

  test.each([
    [15, 30, true, "North America"],
    [23, 26, false, "Hudson Bay"],
    [61, 36, false, "the Caspian Sea"],
    [80, 72, true, "Australia"],
    [40, 60, false, "the Atlantic"],
    [50, 50, true, "Africa"],
  ])("(%s, %s) is land: %s (%s)", (x, y, land) => {
    expect(fallbackIsLand(x, y)).toBe(land);
  });
});

describe("country outlines", () => {
  test("the shipped topology gives every country but Antarctica, in 0..100", async () => {
    const collection = countries() as unknown as { features: { properties: { name: string } }[] };
    const outlines = (await loadShippedOutlines())!;
    expect(outlines).toEqual(buildOutlines(collection, geo));
    expect(outlines.paths).toHaveLength(collection.features.length - 1);
    expect(collection.features.some((entry) => entry.properties.name === "Antarctica")).toBe(true);
    const { minX, minY, maxX, maxY } = outlines.bounds;
    expect(minX).toBeCloseTo(0, 0);
    expect(maxX).toBeCloseTo(100, 0);
    expect(minY).toBeGreaterThan(0);
    expect(maxY).toBeLessThan(100);
    // Without the far south the world is much wider than high.
    expect((maxX - minX) / (maxY - minY)).toBeGreaterThan(2.4);
  });

  const square = (name: Record<string, string>, south: number) => ({
    type: "Feature",
    properties: name,
    geometry: {
      type: "Polygon",
      coordinates: [
        [
          [0, south],
          [0, south + 5],
          [10, south + 5],
          [10, south],
          [0, south],
        ],
      ],
    },
  });

  test.each([
    ["no features", { features: [] }, null],
    ["not a collection", "countries", null],
    ["only Antarctica by its admin name", { features: [square({ ADMIN: "ANTARCTICA" }, 10)] }, null],
    ["only land south of 58° S", { features: [square({ name: "Far South" }, -70)] }, null],
    [
      "a point and a polygon",
      {
        features: [
          { type: "Feature", geometry: { type: "Point", coordinates: [0, 0] } },
          square({ name_long: "Squareland" }, 10),
        ],
      },
      1,
    ],
  ])("%s", (_, collection, paths) => {
    const outlines = buildOutlines(collection, geo);
    expect(outlines === null ? null : outlines.paths.length).toBe(paths);
  });
});

describe("map box and projection", () => {
  test.each([
    // viewport, aspect, stretch → box
    [1000, 600, 2, false, { left: 10.8, top: 55.4, width: 978.4, height: 489.2 }],
    [1000, 300, 2, false, { left: 212, top: 6, width: 576, height: 288 }],
    [1000, 600, 3, false, { left: 10.8, top: 300 - 978.4 / 2.4 / 2, width: 978.4, height: 978.4 / 2.4 }],
    [
      400,
      500,
      2,
      true,
      { left: 200 - 0.9 * 485.6, top: 250 - (0.9 * 485.6) / 2, width: 0.9 * 485.6 * 2, height: 0.9 * 485.6 },
    ],
  ])("%i × %i with aspect %s (stretched %s)", (width, height, aspect, stretch, expected) => {
    const box = fitMapBox(width, height, aspect, stretch);
    for (const key of ["left", "top", "width", "height"] as const) expect(box[key]).toBeCloseTo(expected[key]!, 6);
  });

  test("points pass through without a box and are clamped to the viewport with one", () => {
    expect(projectMapPoint({ width: 0, height: 0, box: null }, 120, -4)).toEqual({ x: 100, y: 0 });
    const view = { width: 1000, height: 600, box: { left: 100, top: 50, width: 800, height: 400 } };
    expect(projectMapPoint(view, 50, 50)).toEqual({ x: 50, y: (250 / 600) * 100 });
    expect(projectMapPoint(view, 0, 0)).toEqual({ x: 10, y: (50 / 600) * 100 });
  });
});

// Building a mesh is the heaviest work here: generous bounds, so that a busy machine is no failure.
describe("mesh", { timeout: 60000 }, () => {
  let built: ReturnType<typeof buildMesh> | null = null;
  /** One mesh on the built-in land, shared by the tests that only read it. */
  const shared = () => (built ??= buildMesh(regionsByName, fallbackLand));

  test("the same land test gives the same mesh: 42 anchors, 146 clusters, 26 hubs", () => {
    const first = shared();
    const second = buildMesh(regionsByName, fallbackLand);
    expect(second.points).toEqual(first.points);
    const shape = (mesh: typeof first) =>
      mesh.links.map(({ from, to, strength, speed, kind }) => [from, to, strength, speed, kind]);
    expect(shape(second)).toEqual(shape(first));
    expect(second.particles.map(({ position, speed, alpha, size }) => [position, speed, alpha, size])).toEqual(
      first.particles.map(({ position, speed, alpha, size }) => [position, speed, alpha, size]),
    );
    const roles = (role: string) => first.points.filter((point) => point.role === role).length;
    expect([roles("anchor"), roles("cluster"), roles("hub")]).toEqual([42, 146, 26]);
    expect(first.particles).toHaveLength(158);
    expect([...first.anchors.keys()]).toEqual(regionsByName.map((region) => region.code));
    const stars = first.points.filter((point) => point.role === "star");
    expect(stars.filter((star) => star.land).length).toBeLessThanOrEqual(15600);
    expect(stars.filter((star) => !star.land).length).toBe(1180);
    expect(stars.filter((star) => fallbackIsLand(star.x, star.y) !== star.land)).toEqual([]);
  });

  test("links join two points once each, from the smaller index, with strength in 0.2..1", () => {
    const mesh = shared();
    const pairs = new Set(mesh.links.map((link) => `${link.from}-${link.to}`));
    expect(pairs.size).toBe(mesh.links.length);
    const misfits = mesh.links.filter(
      (link) =>
        !(link.from < link.to && link.strength >= 0.2 && link.strength <= 1 && link.phase >= 0 && link.phase < 1),
    );
    expect(misfits).toEqual([]);
    const anchor = (code: string) => mesh.anchors.get(code)!;
    const longhaul = mesh.links.find(
      (link) => link.from === Math.min(anchor("us"), anchor("gb")) && link.to === Math.max(anchor("us"), anchor("gb")),
    );
    expect(longhaul).toMatchObject({ kind: "longhaul", strength: 0.92 });
  });

  test("draws come in the specified order: clusters, hubs, then land stars", () => {
    const land: LandTest = { isLand: () => true, edgeFactor: () => 0 };
    const mesh = buildMesh(regionsByName, land);
    const g = seededRandom(9021047);
    const argentina = regionsByName[0]!;
    const angle = g() * Math.PI * 2;
    const reach = 0.7 + g() * 2.3;
    expect(mesh.points[1]).toEqual({
      x: Math.min(97, Math.max(3, argentina.x + Math.cos(angle) * reach)),
      y: Math.min(96, Math.max(4, argentina.y + Math.sin(angle) * reach)),
      intensity: 0.3 + g() * 0.48,
      role: "cluster",
    });
    // Every other cluster takes three draws; then the first star attempt follows the hubs.
    for (let draw = 3; draw < 146 * 3; draw++) g();
    const firstStar = mesh.points.findIndex((point) => point.role === "star");
    expect(firstStar).toBe(42 + 146 + meshHubs.length);
    let expected: { x: number; y: number; intensity: number } | null = null;
    while (!expected) {
      const x = g() * 100;
      const y = g() * 100;
      let boost = 0;
      for (const [sx, sy, radius, spot] of [
        [22, 39, 21, 0.04],
        [48, 35, 16, 0.05],
        [60, 52, 18, 0.04],
        [72, 40, 24, 0.04],
        [30, 67, 17, 0.03],
        [83, 69, 12, 0.03],
      ] as const) {
        const d = Math.hypot(x - sx, y - sy);
        if (d < radius) boost = Math.max(boost, spot * (1 - d / radius));
      }
      if (g() > Math.min(0.96, Math.max(0.48, 0.62 + boost))) continue;
      expected = { x, y, intensity: Math.min(0.9, Math.max(0.18, 0.22 + g() * 0.4 + boost * 0.14)) };
    }
    expect(mesh.points[firstStar]).toEqual({ ...expected, role: "star", land: true });
    // With everything land the 15,600 land stars fill up and no sea star is found.
    expect(mesh.points.filter((point) => point.role === "star" && point.land)).toHaveLength(15600);
    expect(mesh.points.some((point) => point.role === "star" && !point.land)).toBe(false);
  });

  test.each([
    ["a region west of 37", "us", "balanced", false, ["us"]],
    ["Germany in stealth through the relay", "de", "stealth", true, ["de", "gb", "is"]],
    ["Japan with the relay", "jp", "balanced", true, ["sg", "is", "jp"]],
    ["the UK in stealth", "gb", "stealth", false, ["de", "gb"]],
  ])("mesh route for %s", (_, code, mode, relay, codes) => {
    const region = regionsByName.find((entry) => entry.code === code)!;
    expect(meshRouteCodes(region, mode, relay)).toEqual(codes);
  });

  test("a route links its consecutive anchors; earlier route links stay but leave the route", () => {
    const mesh = buildMesh(regionsByName, fallbackLand);
    const before = mesh.links.length;
    const anchor = (code: string) => mesh.anchors.get(code)!;
    highlightMeshRoute(mesh, ["sg", "is", "jp"]);
    expect(mesh.route).toEqual([anchor("sg"), anchor("is"), anchor("jp")]);
    const onRoute = () => mesh.links.filter((link) => isRouteLink(routePairs(mesh), link));
    expect(onRoute().map((link) => [link.from, link.to].sort())).toEqual(
      [
        [anchor("sg"), anchor("is")],
        [anchor("is"), anchor("jp")],
      ].map((pair) => pair.sort()),
    );
    const added = mesh.links.length - before;
    highlightMeshRoute(mesh, ["de", "nl"]);
    expect(mesh.links.length - before).toBeGreaterThanOrEqual(added);
    expect(onRoute()).toHaveLength(1);
  });
});

describe("pins, callout and route path", () => {
  const connect = (page: Awaited<ReturnType<typeof loadDashboard>>) => {
    page.state.routeState.agentStatusSnapshot = { ...connectedStatus };
  };
  const path = () => ({
    points: $("path-route").getAttribute("points"),
    background: $("path-route-bg").getAttribute("points"),
    overlay: $("path-overlay").getAttribute("class"),
    a: $("path-waypoint-a").classList.contains("visible")
      ? [$("path-waypoint-a").getAttribute("cx"), $("path-waypoint-a").getAttribute("cy")]
      : null,
    b: $("path-waypoint-b").classList.contains("visible")
      ? [$("path-waypoint-b").getAttribute("cx"), $("path-waypoint-b").getAttribute("cy")]
      : null,
    pulse: [$("path-pulse").getAttribute("cx"), $("path-pulse").getAttribute("cy")],
  });

  test("one pin per region in name order; the selected one is active, and connected while the route is up", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "jp" } });
    connect(page);
    page.map.renderMapPins();
    const pins = [...document.querySelectorAll<HTMLElement>("#pin-layer .country-pin")];
    expect(pins.map((pin) => pin.getAttribute("aria-label"))).toEqual(regionsByName.map((region) => region.name));
    expect(
      pins
        .filter((pin) => pin.classList.contains("active"))
        .map((pin) => [pin.getAttribute("aria-label"), pin.className]),
    ).toEqual([["Japan", "country-pin active connected"]]);
    // No canvas size yet: positions pass through in percent.
    expect([pins[0]!.style.left, pins[0]!.style.top]).toEqual(["30.4%", "71.6%"]);
    pins[0]!.dispatchEvent(new MouseEvent("mouseenter"));
    expect([$("map-tooltip").textContent, $("map-tooltip").hidden, $("map-tooltip").style.left]).toEqual([
      "Argentina | route ready",
      false,
      "30.4%",
    ]);
    pins[0]!.dispatchEvent(new MouseEvent("mouseleave"));
    expect($("map-tooltip").hidden).toBe(true);
    pins[1]!.click();
    expect(page.state.routeState.selectedRegion.name).toBe("Australia");
  });

  test("the callout names the region, its mode, route and load, clamped into the viewport", async () => {
    stubSizes([1400, 900]);
    const page = await loadDashboard(
      {},
      { preferences: { lastCountry: "au", secureCore: true, routeMode: "stealth" } },
    );
    page.map.renderMapCallout();
    const callout = () => [
      $("map-callout").hidden,
      parseFloat($("map-callout").style.left).toFixed(2),
      parseFloat($("map-callout").style.top).toFixed(2),
      $("callout-name").textContent,
      $("callout-badge").textContent,
      $("callout-meta").textContent,
    ];
    expect(callout()).toEqual([false, "87.40", "62.70", "Australia", "Stealth", "Protected relay • 52% load • idle"]);
    connect(page);
    page.map.renderMapCallout();
    expect(callout().slice(4)).toEqual(["Stealth live", "Protected relay • 52% load • 3 hops"]);
    expect($("map-callout").classList.contains("connected")).toBe(true);
  });

  test("not connected, the path rests at 50,6 → 50,50 with the pulse at the centre", async () => {
    const page = await loadDashboard({});
    connect(page);
    page.map.renderRoutePath();
    page.state.routeState.agentStatusSnapshot = null;
    page.map.renderRoutePath();
    expect(path()).toEqual({
      points: "50,6 50,50",
      background: "50,6 50,50",
      overlay: "path-overlay",
      a: null,
      b: null,
      pulse: ["50.00", "50.00"],
    });
  });

  test.each([
    [
      "a region west of 42 in stealth mode without the relay",
      { lastCountry: "us", routeMode: "stealth" },
      "50.00,6.00 41.80,31.60 23.10,44.80",
      ["41.80", "31.60"],
      null,
    ],
    [
      "the relay exit for the Emirates",
      { lastCountry: "ae", secureCore: true },
      "50.00,6.00 50.50,28.90 50.80,40.40 58.10,46.90",
      ["50.50", "28.90"],
      ["50.80", "40.40"],
    ],
    ["a direct route", { lastCountry: "jp" }, "50.00,6.00 82.20,44.10", ["82.20", "44.10"], null],
  ])("the path for %s", async (_, preferences, points, a, b) => {
    const page = await loadDashboard({}, { preferences });
    connect(page);
    page.map.renderRoutePath();
    const shown = path();
    expect([shown.points, shown.background, shown.a, shown.b]).toEqual([points, points, a, b]);
    const hops = points.split(" ").length;
    expect(shown.overlay).toBe(hops > 2 ? "path-overlay multi-hop active" : "path-overlay active");
    expect(shown.pulse).toEqual(points.split(" ").at(-1)!.split(","));
  });

  test("at x 40 the stealth entry relay is the western one; east of 68 the eastern one", async () => {
    const page = await loadDashboard({}, { preferences: { routeMode: "stealth" } });
    const region = regionsByName.find((entry) => entry.code === "de")!;
    expect(page.map.routePathPoints({ ...region, x: 40 })).toEqual([
      { x: 50, y: 6 },
      { x: 41.8, y: 31.6 },
      { x: 40, y: region.y },
    ]);
    expect(page.map.routePathPoints({ ...region, x: 70 })[1]).toEqual({ x: 63.8, y: 33.5 });
  });
});

/** Stands in for canvas drawing (jsdom has none) and counts the calls on each canvas. */
function stubCanvas() {
  const counts = new Map<HTMLCanvasElement, Record<string, number>>();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    const canvas = this;
    const tally: Record<string, number> = {};
    counts.set(canvas, tally);
    return new Proxy({ canvas } as Record<string | symbol, unknown>, {
      get(target, name) {
        if (name in target) return target[name];
        return () => {
          tally[String(name)] = (tally[String(name)] ?? 0) + 1;
        };
      },
      set(target, name, value) {
        target[name] = value;
        return true;
      },
    }) as never;
  });
  const total = (method: string) => [...counts.values()].reduce((sum, tally) => sum + (tally[method] ?? 0), 0);
  const of = (canvas: HTMLCanvasElement, method: string) => counts.get(canvas)?.[method] ?? 0;
  const others = (canvas: HTMLCanvasElement, method: string) => total(method) - of(canvas, method);
  return { total, of, others };
}

describe("drawing and the frame loop", { timeout: 60000 }, () => {
  test("outlines load from the shipped topology; loading never rejects", async () => {
    stubSizes([1400, 900], [1000, 600]);
    stubCanvas();
    const page = await loadDashboard({});
    await page.map.loadWorldMap();
    page.map.resizeMeshCanvas();
    // The outlines' aspect (about 2.6) is held at 2.4: the box is as wide as the viewport allows.
    const pin = document.querySelector<HTMLElement>('.country-pin[aria-label="Argentina"]')!;
    const margin = 10.8;
    const box = { width: 1000 - 2 * margin, height: (1000 - 2 * margin) / 2.4 };
    expect(parseFloat(pin.style.left)).toBeCloseTo(((margin + 0.304 * box.width) / 1000) * 100, 6);
    expect(parseFloat(pin.style.top)).toBeCloseTo((((600 - box.height) / 2 + 0.716 * box.height) / 600) * 100, 6);
  });

  test.each([
    ["fails", () => Promise.reject(new Error("topology chunk missing"))],
    ["gives no outlines", () => Promise.resolve(null)],
  ])("when the shipped topology %s, the built-in outlines stay and nothing is shown", async (_, load) => {
    vi.doMock("../../../ui/src/dashboard/map/outlines", async (original) => ({
      ...(await original<object>()),
      loadShippedOutlines: load,
    }));
    try {
      stubSizes([1400, 900], [1000, 600]);
      stubCanvas();
      const page = await loadDashboard({});
      page.map.buildMesh();
      await expect(page.map.loadWorldMap()).resolves.toBeUndefined();
      page.map.resizeMeshCanvas();
      // The built-in aspect of 2 places the pins.
      const pin = document.querySelector<HTMLElement>('.country-pin[aria-label="Argentina"]')!;
      const height = (1000 - 2 * 10.8) / 2;
      expect(parseFloat(pin.style.top)).toBeCloseTo((((600 - height) / 2 + 0.716 * height) / 600) * 100, 6);
      expect([$("notice").hidden, document.querySelectorAll(".country-pin").length]).toEqual([true, 42]);
    } finally {
      vi.doUnmock("../../../ui/src/dashboard/map/outlines");
    }
  });

  test("a frame draws only what moves, on its own canvas; the layers under and over it stay as drawn", async () => {
    stubSizes([1400, 900], [1000, 600]);
    const canvas = stubCanvas();
    const page = await loadDashboard({});
    await page.map.loadWorldMap();
    const stars = canvas.total("fillRect");
    const strokes = canvas.total("stroke");
    expect(stars).toBeGreaterThan(10000);
    const moving = $("mesh-moving-canvas") as HTMLCanvasElement;
    // Just large enough for the particles' paths and the anchors: inside the viewport, no taller
    // than the map box (600 high, the box about 407) and its room around.
    const place = [moving.style.left, moving.style.top, moving.style.width, moving.style.height].map(parseFloat);
    expect(place[0]).toBeGreaterThanOrEqual(0);
    expect(place[2]! + place[0]!).toBeLessThanOrEqual(1000);
    expect(place[3]).toBeLessThan(440);
    const arcs = canvas.of(moving, "arc");
    page.map.drawMap(0.016);
    page.map.drawMap(0.016);
    expect([canvas.total("fillRect"), canvas.total("stroke")]).toEqual([stars, strokes]);
    const perFrame = (canvas.of(moving, "arc") - arcs) / 2;
    // Every particle, and every anchor, cluster and hub (42 + 146 + 26).
    expect(perFrame).toBe(158 + 214);
    expect(canvas.others(moving, "drawImage")).toBe(0);
    // A new route redraws the links, not the stars; a new size redraws both.
    page.state.routeState.agentStatusSnapshot = { ...connectedStatus };
    page.regions.selectRegion("jp");
    page.map.drawMap(0.016);
    expect(canvas.total("fillRect")).toBe(stars);
    expect(canvas.total("stroke")).toBeGreaterThan(strokes);
    stubSizes([1400, 900], [800, 600]);
    page.map.resizeMeshCanvas();
    page.map.drawMap(0.016);
    expect(canvas.total("fillRect")).toBe(2 * stars);
  });

  test.each([
    [16, null, 5, 0.016],
    [1000, 990, 5, 0.01],
    [1000, 1000, 5, 0.001],
    // After a pause: a frame and a half of the clock at its resting rate, at least 0.05 s.
    [9000, 1000, 5, 0.3],
    [9000, 1000, 60, 0.05],
  ])("the step at %i after %s at %i frames a second is %s s", async (now, previous, rate, step) => {
    const { frameStep } = await import("../../../ui/src/dashboard/world-map");
    expect(frameStep(now, previous, rate)).toBeCloseTo(step, 9);
  });

  test("at rest the clock runs at its resting rate; with the route drawn at the live one", async () => {
    stubSizes([1400, 900], [1000, 600]);
    stubCanvas();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const page = await loadDashboard({});
    await page.map.loadWorldMap();
    $("auth-gate").hidden = true;
    // The clock subtracts a frame's own time from its wait: on the page's clock, a frame here takes
    // none, however busy the machine.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    page.map.startMeshAnimation();
    /** Runs the frame asked for, then answers how long the clock waits before asking for the next. */
    const wait = () => {
      frames.shift()!(performance.now());
      let waited = 0;
      while (frames.length === 0 && waited < 1000) {
        vi.advanceTimersByTime(10);
        waited += 10;
      }
      return waited;
    };
    wait();
    expect(wait()).toBe(1000 / 5);
    $("path-overlay").classList.add("active");
    await Promise.resolve();
    wait();
    expect(wait()).toBe(1000 / 10);
    $("path-overlay").classList.remove("active");
    await Promise.resolve();
    wait();
    expect(wait()).toBe(1000 / 5);
  });

  test("frames stop while the map, the stage, the window or the gate hides it, and resume after", async () => {
    stubSizes([1400, 900], [1000, 600]);
    const canvas = stubCanvas();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const page = await loadDashboard({});
    await page.map.loadWorldMap();
    $("auth-gate").hidden = true;
    // The clock's timers only: its frames come from the stand-in above.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    page.map.startMeshAnimation();
    page.map.startMeshAnimation();
    expect(frames).toHaveLength(1);
    const moving = $("mesh-moving-canvas") as HTMLCanvasElement;
    let at = 0;
    /** The clock's next frame, if it asks for one: whether the map was drawn in it. */
    const frame = () => {
      vi.advanceTimersByTime(200);
      const next = frames.shift();
      if (!next) return null;
      const before = canvas.of(moving, "arc");
      next((at += 200));
      return canvas.of(moving, "arc") > before;
    };
    frames.shift()!(0);
    expect(frame()).toBe(true);
    const hideAndShow = async (hide: () => void, show: () => void) => {
      hide();
      await Promise.resolve();
      // The frame asked for before it hid draws nothing and asks for no other.
      expect(frame()).toBe(false);
      expect(frame()).toBe(null);
      show();
      document.dispatchEvent(new Event("visibilitychange"));
      await Promise.resolve();
      expect(frames).toHaveLength(1);
      expect(frame()).toBe(true);
    };
    await hideAndShow(
      () => ($("map-stage").hidden = true),
      () => ($("map-stage").hidden = false),
    );
    await hideAndShow(
      () => $("map-stage").classList.add("map-hidden"),
      () => $("map-stage").classList.remove("map-hidden"),
    );
    await hideAndShow(
      () => ($("legacy-layout").hidden = true),
      () => ($("legacy-layout").hidden = false),
    );
    await hideAndShow(
      () => ($("auth-gate").hidden = false),
      () => ($("auth-gate").hidden = true),
    );
    await hideAndShow(
      () => Object.defineProperty(document, "hidden", { value: true, configurable: true }),
      () => Reflect.deleteProperty(document, "hidden"),
    );
    // Nothing visible changed: no second stream of frames.
    $("map-stage").classList.add("hud-idle");
    await Promise.resolve();
    expect(frames).toHaveLength(0);
    expect(frame()).toBe(true);
    expect(frames).toHaveLength(0);
  });
});
