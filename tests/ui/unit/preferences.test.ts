import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshModules } from "./support/page";

const key = "warderlyn.desktop.preferences.v2";
const defaultModules = ["vpn_core", "threat_rampart", "privacy_guard", "identity_monitor", "performance_optimizer"];

async function load(stored: unknown) {
  if (stored !== undefined)
    window.localStorage.setItem(key, typeof stored === "string" ? stored : JSON.stringify(stored));
  const before = window.localStorage.getItem(key);
  const setItem = vi.spyOn(Storage.prototype, "setItem");
  const module = await import("../../../ui/src/frame/preferences");
  module.loadPreferences();
  const written = setItem.mock.calls.length > 0;
  setItem.mockRestore();
  return { prefs: module.desktopPreferences, module, written, before };
}

beforeEach(() => freshModules());

describe("defaults", () => {
  test("31 keys in the specified order; nothing stored loads them and writes nothing", async () => {
    const { prefs, module, written } = await load(undefined);
    expect(Object.keys(module.defaultPreferences)).toEqual([
      "email",
      "useSession",
      "region",
      "planTier",
      "expertiseLevel",
      "onboardingCompleted",
      "onboardingVersion",
      "shellLayoutVersion",
      "enableKillswitch",
      "enableDns",
      "secureCore",
      "netrampartMode",
      "portForward",
      "activeTab",
      "activeFeature",
      "featurePanelOpen",
      "routeMode",
      "activeProfile",
      "lastCountry",
      "mapZoom",
      "showSecondaryView",
      "autoReroute",
      "rerouteThreshold",
      "mapVisible",
      "mapFocus",
      "rightView",
      "authGatePassed",
      "authMethod",
      "lastAuthAt",
      "cardOffsets",
      "businessModules",
    ]);
    expect(prefs).toEqual({ ...module.defaultPreferences, businessModules: defaultModules, cardOffsets: {} });
    expect(written).toBe(false);
  });

  test("changing the live object never changes the defaults", async () => {
    const { prefs, module } = await load(undefined);
    prefs.businessModules.push("resilience_ai");
    prefs.cardOffsets["mode-rack"] = { x: 1, y: 2 };
    expect(module.defaultPreferences.businessModules).toEqual(defaultModules);
    expect(module.defaultPreferences.cardOffsets).toEqual({});
  });
});

describe("loading a stored object", () => {
  const current = { shellLayoutVersion: 2 };
  test.each([
    [
      "session without authGatePassed passes the gate",
      { ...current, authMethod: "session" },
      { authMethod: "session", authGatePassed: true },
    ],
    [
      "an unknown method locks the gate",
      { ...current, authMethod: "admin", authGatePassed: true },
      { authMethod: "locked", authGatePassed: false },
    ],
    [
      "locked forces the gate closed",
      { ...current, authMethod: "locked", authGatePassed: true },
      { authMethod: "locked", authGatePassed: false },
    ],
    [
      "a boolean gate flag is kept",
      { ...current, authMethod: "passkey", authGatePassed: false },
      { authGatePassed: false },
    ],
    ["zoom above the range", { ...current, mapZoom: 5 }, { mapZoom: 2.2 }],
    ["zoom below the range", { ...current, mapZoom: 0.5 }, { mapZoom: 0.9 }],
    ["zoom of the wrong kind", { ...current, mapZoom: "big" }, { mapZoom: 1.02 }],
    ["onboarding version rounded down", { ...current, onboardingVersion: 2.9 }, { onboardingVersion: 2 }],
    ["onboarding version never negative", { ...current, onboardingVersion: -3 }, { onboardingVersion: 0 }],
    ["unknown reroute threshold", { ...current, rerouteThreshold: "loose" }, { rerouteThreshold: "normal" }],
    ["unknown expertise level", { ...current, expertiseLevel: "guru" }, { expertiseLevel: "guided" }],
    ["only unknown modules", { ...current, businessModules: ["x", "y"] }, { businessModules: defaultModules }],
    [
      "known modules keep order, lose repeats, gain the locked one",
      { ...current, businessModules: ["privacy_guard", "x", "privacy_guard", "resilience_ai"] },
      { businessModules: ["privacy_guard", "resilience_ai", "vpn_core"] },
    ],
    [
      "a known module and an unknown one",
      { ...current, businessModules: ["privacy_guard", "nope"] },
      { businessModules: ["privacy_guard", "vpn_core"] },
    ],
    [
      "a repeated module keeps its first position",
      { ...current, businessModules: ["resilience_ai", "vpn_core", "resilience_ai"] },
      { businessModules: ["resilience_ai", "vpn_core"] },
    ],
    [
      "module entries that are not text",
      { ...current, businessModules: [7, null, "identity_monitor"] },
      { businessModules: ["identity_monitor", "vpn_core"] },
    ],
    ["an empty module list", { ...current, businessModules: [] }, { businessModules: defaultModules }],
    ["modules that are not a list", { ...current, businessModules: "vpn_core" }, { businessModules: defaultModules }],
    [
      "null map flags take the defaults",
      { ...current, autoReroute: null, mapVisible: null, mapFocus: null },
      { autoReroute: true, mapVisible: true, mapFocus: false },
    ],
    ["a current layout keeps the secondary view", { ...current, showSecondaryView: true }, { showSecondaryView: true }],
    [
      "values of another kind fall back",
      { ...current, email: 42, routeMode: "warp", rightView: "grid", lastAuthAt: 5 },
      { email: "", routeMode: "balanced", rightView: "mesh", lastAuthAt: null },
    ],
    [
      "valid plain values are adopted",
      { ...current, email: "a@b.c", routeMode: "stealth", lastCountry: "jp", lastAuthAt: "2026-01-01T00:00:00.000Z" },
      { email: "a@b.c", routeMode: "stealth", lastCountry: "jp", lastAuthAt: "2026-01-01T00:00:00.000Z" },
    ],
  ])("%s", async (_, stored, expected) => {
    const { prefs, written } = await load(stored);
    expect(prefs).toMatchObject(expected);
    expect(written).toBe(false);
  });

  test("unknown members are not adopted", async () => {
    const { prefs } = await load({ ...current, futureFlag: true });
    expect(prefs).not.toHaveProperty("futureFlag");
    expect(Object.keys(prefs)).toHaveLength(31);
  });

  test("card offsets are rounded, clamped and filtered", async () => {
    const { prefs } = await load({
      ...current,
      cardOffsets: {
        "mode-rack": { x: "700.4", y: -12.6 },
        "route-intel": { x: -12.5, y: 400 },
        "ops-hints": 7,
        "edge-weather": { x: "left", y: 0 },
        "flight-deck": null,
      },
    });
    expect(prefs.cardOffsets).toEqual({ "mode-rack": { x: 460, y: -13 }, "route-intel": { x: -12, y: 320 } });
  });
});

describe("layout migration and failures", () => {
  test("an object before layout version 2 loses the secondary view and is saved at once", async () => {
    const { prefs, written } = await load({ shellLayoutVersion: 1, showSecondaryView: true, routeMode: "stealth" });
    expect(prefs.showSecondaryView).toBe(false);
    expect(prefs.shellLayoutVersion).toBe(2);
    expect(written).toBe(true);
    expect(JSON.parse(window.localStorage.getItem(key)!)).toMatchObject({
      shellLayoutVersion: 2,
      showSecondaryView: false,
      routeMode: "stealth",
    });
  });

  test.each([
    ["text that is not JSON", "{broken"],
    ["JSON that is not an object", "[1,2]"],
    ["JSON null", "null"],
  ])("%s loads the defaults and leaves the stored text alone", async (_, text) => {
    const { prefs, module, written, before } = await load(text);
    expect(prefs.authMethod).toBe("locked");
    expect(prefs).toEqual({ ...module.defaultPreferences, businessModules: defaultModules, cardOffsets: {} });
    expect(written).toBe(false);
    expect(window.localStorage.getItem(key)).toBe(before);
  });

  test("saving writes the whole object as one JSON text; a write the storage refuses is dropped", async () => {
    const { prefs, module } = await load(undefined);
    prefs.routeMode = "performance";
    module.savePreferences();
    const saved = window.localStorage.getItem(key)!;
    expect(saved).toBe(JSON.stringify(prefs));
    expect(Object.keys(JSON.parse(saved))).toEqual(Object.keys(module.defaultPreferences));
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    prefs.routeMode = "stealth";
    expect(() => module.savePreferences()).not.toThrow();
    refuse.mockRestore();
    expect(window.localStorage.getItem(key)).toBe(saved);
    expect(prefs.routeMode).toBe("stealth");
  });

  test("the build mode is the compiled constant, trimmed and lower-cased", async () => {
    const { module } = await load(undefined);
    expect([module.buildMode, module.isInstallerBuild, module.isUninstallerBuild]).toEqual(["desktop", false, false]);
  });
});
