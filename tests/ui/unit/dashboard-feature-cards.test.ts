import { describe, expect, test } from "vitest";
import { $, ledgerTitles, loadDashboard, text } from "./dashboard-harness";

const featureButton = (feature: string) =>
  document.querySelector<HTMLElement>(`.feature-btn[data-feature="${feature}"]`)!;
const checked = (id: string) => ($(id) as HTMLInputElement).checked;
const toggle = (id: string, on: boolean) => {
  const box = $(id) as HTMLInputElement;
  box.checked = on;
  box.dispatchEvent(new Event("change"));
};
const card = () => ({
  shown: !$("feature-card").hidden,
  open: $("panel-countries").classList.contains("feature-open"),
  title: text("feature-title"),
  main: [text("feature-toggle-main"), $("feature-toggle-main").dataset.value],
  alt: [text("feature-toggle-alt"), $("feature-toggle-alt").dataset.value],
  third: $("feature-upgrade").hidden ? null : text("feature-upgrade"),
});

describe("feature buttons and card", () => {
  test("the open card's own button closes it; another button switches it and keeps it open", async () => {
    const page = await loadDashboard({}, { wire: true });
    featureButton("secure-core").click();
    expect(card()).toMatchObject({ shown: true, open: true, title: "Hardened Relay" });
    expect(text("feature-desc")).toBe(
      "Send traffic through a protected relay before the exit region when privacy matters more than raw speed.",
    );
    expect(text("feature-learn")).toBe("How it works");
    featureButton("kill-switch").click();
    expect(card()).toMatchObject({ shown: true, title: "Traffic Lock" });
    expect(
      [...document.querySelectorAll(".feature-btn.active")].map((node) => (node as HTMLElement).dataset.feature),
    ).toEqual(["kill-switch"]);
    featureButton("kill-switch").click();
    expect(card()).toMatchObject({ shown: false, open: false });
    expect(page.stored()).toMatchObject({ activeFeature: "kill-switch", featurePanelOpen: false });
  });

  test.each([
    ["secure-core", { secureCore: true }, ["Relay on", "on"], ["Relay off", "off"], null],
    ["secure-core", { secureCore: false }, ["Relay off", "off"], ["Relay on", "on"], null],
    ["kill-switch", { enableKillswitch: false }, ["Traffic lock off", "off"], ["Traffic lock on", "on"], null],
    ["port-forward", { portForward: true }, ["Port access on", "on"], ["Port access off", "off"], null],
    ["netrampart", { netrampartMode: "off" }, ["Rampart off", "off"], ["Block malware", "malware"], "Max filter"],
    ["netrampart", { netrampartMode: "malware" }, ["Block malware", "malware"], ["Rampart off", "off"], "Max filter"],
    [
      "netrampart",
      { netrampartMode: "full" },
      ["Block malware, ads, trackers", "full"],
      ["Block malware", "malware"],
      "Use standard mode",
    ],
  ])("%s card with %j", async (feature, preferences, main, alt, third) => {
    await loadDashboard({}, { preferences: { ...preferences, activeFeature: feature, featurePanelOpen: true } });
    const { renderFeatureCard } = await import("../../../ui/src/dashboard/feature-cards");
    renderFeatureCard();
    expect(card()).toMatchObject({ main, alt, third });
  });
});

describe("options", () => {
  test("the main and alt buttons apply their value to the active feature and log it", async () => {
    const page = await loadDashboard(
      {},
      { preferences: { activeFeature: "secure-core", featurePanelOpen: true }, wire: true },
    );
    page.features.renderFeatureCard();
    $("feature-toggle-alt").click();
    expect([page.prefs().secureCore, card().main]).toEqual([true, ["Relay on", "on"]]);
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({
      title: "Hardened relay enabled",
      detail: "Traffic will route through an extra protected hop.",
      tone: "success",
    });
    page.features.applyFeatureOption("kill-switch", "off");
    expect([page.prefs().enableKillswitch, checked("killswitch")]).toEqual([false, false]);
    page.features.applyFeatureOption("port-forward", "on");
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({ title: "Port access enabled", tone: "warn" });
    expect(page.stored()).toMatchObject({ secureCore: true, enableKillswitch: false, portForward: true });
  });

  test("Threat Rampart's third button goes straight to full and returns to malware", async () => {
    const page = await loadDashboard(
      {},
      { preferences: { activeFeature: "netrampart", featurePanelOpen: true, enableDns: false }, wire: true },
    );
    toggle("dns", false);
    page.features.renderFeatureCard();
    $("feature-upgrade").click();
    expect([page.prefs().netrampartMode, page.prefs().enableDns, checked("dns"), card().third]).toEqual([
      "full",
      true,
      true,
      "Use standard mode",
    ]);
    $("feature-upgrade").click();
    expect([page.prefs().netrampartMode, card().third]).toEqual(["malware", "Max filter"]);
    expect(page.deck.deckState.routeLedger.slice(0, 2).map((event) => [event.detail, event.tone])).toEqual([
      ["Policy set to malware-only blocking.", "info"],
      ["Policy set to full blocking mode.", "success"],
    ]);
  });

  test("DNS protection and the filter depth stay tied", async () => {
    const page = await loadDashboard({}, { preferences: { netrampartMode: "full" }, wire: true });
    toggle("dns", false);
    expect([page.prefs().enableDns, page.prefs().netrampartMode]).toEqual([false, "off"]);
    toggle("dns", true);
    expect([page.prefs().enableDns, page.prefs().netrampartMode]).toEqual([true, "malware"]);
    page.features.applyFeatureOption("netrampart", "off");
    expect([page.prefs().enableDns, checked("dns")]).toEqual([false, false]);
    page.features.applyFeatureOption("netrampart", "full");
    expect([page.prefs().enableDns, checked("dns"), page.deck.deckState.routeLedger[0]!.detail]).toEqual([
      true,
      true,
      "Malware, ads, and trackers blocked.",
    ]);
    const logged = ledgerTitles().length;
    page.features.applyFeatureOption("netrampart", "maximum");
    expect([page.prefs().netrampartMode, ledgerTitles().length]).toEqual(["full", logged]);
    toggle("killswitch", false);
    expect(page.stored()).toMatchObject({ enableKillswitch: false, enableDns: true, netrampartMode: "full" });
  });

  test("the guide opens the overlay with the card's texts and its three points", async () => {
    const page = await loadDashboard(
      {},
      { preferences: { activeFeature: "port-forward", featurePanelOpen: true }, wire: true },
    );
    const overlays: unknown[][] = [];
    page.hooks.provide({ showOverlay: (...args) => overlays.push(args) });
    page.features.renderFeatureCard();
    $("feature-learn").click();
    expect(overlays).toEqual([
      [
        "disconnected",
        "Port Access guide",
        "Open a dedicated inbound port for trusted apps that need direct peer connectivity while protected routing stays active.",
        "Close",
        "Port Access",
      ],
    ]);
    expect([...$("modal-points").children].map((item) => item.textContent)).toEqual(
      page.features.featureGuide["port-forward"],
    );
  });
});
