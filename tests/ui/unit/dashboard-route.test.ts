import { afterEach, describe, expect, test, vi } from "vitest";
import { settle } from "./support/page";
import {
  $,
  connectedStatus,
  idleStatus,
  ledgerTitles,
  loadDashboard,
  press,
  signedIn,
  text,
} from "./dashboard-harness";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const regionNames = () => [...document.querySelectorAll("#country-list .country-name")].map((node) => node.textContent);

describe("region catalogue", () => {
  test.each([
    ["land", ["Finland", "Iceland", "Ireland", "Netherlands", "Poland", "Switzerland"]],
    ["  LAND ", ["Finland", "Iceland", "Ireland", "Netherlands", "Poland", "Switzerland"]],
    ["united", ["United Arab Emirates", "United Kingdom", "United States"]],
  ])("searching %j", async (query, names) => {
    const page = await loadDashboard({}, { wire: true });
    const search = $("country-search") as HTMLInputElement;
    search.value = query;
    search.dispatchEvent(new Event("input"));
    expect(regionNames()).toEqual(names);
  });

  test("no match shows one empty-state line; an empty query lists all 42 in name order", async () => {
    const page = await loadDashboard({}, { wire: true });
    const search = $("country-search") as HTMLInputElement;
    search.value = "zz";
    search.dispatchEvent(new Event("input"));
    expect([...$("country-list").children].map((node) => [node.className, node.textContent])).toEqual([
      ["empty-state", "No regions match your search."],
    ]);
    search.value = "";
    page.regions.renderRegionList();
    expect(regionNames()).toHaveLength(42);
    expect(regionNames().slice(0, 3)).toEqual(["Argentina", "Australia", "Austria"]);
  });

  test("a row names the flag, group, protocol, exit and load; the connected selection reads active", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "ch" } });
    page.state.routeState.agentStatusSnapshot = { connected: true };
    page.regions.renderRegionList();
    const row = [...document.querySelectorAll<HTMLElement>(".country-row")].find((node) =>
      node.textContent?.includes("Switzerland"),
    )!;
    expect(row.className).toBe("country-row active connected");
    expect([row.querySelector(".flag")!.textContent, row.querySelector<HTMLElement>(".flag")!.title]).toEqual([
      "🇨🇭",
      "CH",
    ]);
    expect(row.querySelector(".country-meta")!.textContent).toBe("Eu Central • WireGuard");
    expect(row.querySelector(".country-icons")!.textContent).toBe("relay option • 33% load");
    const action = row.querySelector<HTMLElement>(".row-action")!;
    expect([action.textContent, action.className, action.title]).toEqual([
      "active",
      "row-action live",
      "Switzerland is active",
    ]);
    const other = document.querySelector<HTMLElement>(".country-row:not(.active) .row-action")!;
    expect([other.textContent, other.title]).toEqual(["connect", "Connect to Argentina"]);
  });

  test("rows are list items whose two buttons are the controls; a redraw keeps them, a rebuild keeps focus on the same button", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "de" } });
    page.regions.renderRegionList();
    const rowOf = (name: string) =>
      [...document.querySelectorAll<HTMLElement>(".country-row")].find((node) => node.textContent?.includes(name))!;
    const germany = rowOf("Germany");
    expect([$("country-list").getAttribute("role"), germany.getAttribute("role")]).toEqual(["list", "listitem"]);
    expect([...germany.querySelectorAll("button")].map((button) => button.className)).toEqual([
      "country-main",
      "row-action",
    ]);
    expect(germany.querySelector(".country-main")!.getAttribute("aria-current")).toBe("true");
    expect(rowOf("France").querySelector(".country-main")!.hasAttribute("aria-current")).toBe(false);
    const france = rowOf("France");
    france.querySelector<HTMLElement>(".row-action")!.focus();
    // A status refresh with nothing new for the list leaves its rows alone.
    page.regions.renderRegionList();
    expect(rowOf("France")).toBe(france);
    // The route going live changes the selected row: the list is built anew.
    page.state.routeState.agentStatusSnapshot = { connected: true };
    page.regions.renderRegionList();
    expect(rowOf("France")).not.toBe(france);
    expect(rowOf("Germany").className).toBe("country-row active connected");
    expect(document.activeElement).toBe(rowOf("France").querySelector(".row-action"));
  });

  test("pickers: lowest load is Netherlands, a fresh region is never the selected one", async () => {
    const { lowestLoadRegion, randomOtherRegion, regionsByName } = await import("../../../ui/src/frame/regions");
    expect(lowestLoadRegion().name).toBe("Netherlands");
    const japan = regionsByName.findIndex((region) => region.code === "jp");
    const draws = [japan / 42 + 0.001, japan / 42 + 0.001, 0];
    vi.spyOn(Math, "random").mockImplementation(() => draws.shift() ?? 0);
    expect(randomOtherRegion("jp").name).toBe("Argentina");
    expect(draws).toEqual([]);
  });

  test.each([
    ["eu-central", "Eu Central"],
    ["latam", "Latam"],
    ["ap-south", "Ap South"],
  ])("group label of %s", async (group, label) => {
    const { regionGroupLabel } = await import("../../../ui/src/frame/regions");
    expect(regionGroupLabel(group)).toBe(label);
  });

  test("flags, hops and the seeded generator", async () => {
    const page = await loadDashboard({});
    const { regionFlag, hopCount, seededRandom } = await import("../../../ui/src/frame/regions");
    expect([regionFlag("jp"), regionFlag("abc")]).toEqual(["🇯🇵", "ABC"]);
    const prefs = page.prefs();
    const hops = [hopCount(false)];
    for (const [mode, relay] of [
      ["balanced", false],
      ["stealth", false],
      ["stealth", true],
    ] as const) {
      prefs.routeMode = mode;
      prefs.secureCore = relay;
      hops.push(hopCount(true));
    }
    expect(hops).toEqual([0, 1, 2, 3]);
    const draw = seededRandom(9021047);
    const first = (9021047 * 1664525 + 1013904223) % 4294967296;
    expect(draw()).toBe(first / 4294967296);
    expect(draw()).toBe(((first * 1664525 + 1013904223) % 4294967296) / 4294967296);
  });
});

describe("selecting regions", () => {
  test("selection is remembered with its group; selecting it again logs nothing", async () => {
    const page = await loadDashboard({});
    page.regions.selectRegion("jp");
    expect(page.stored()).toMatchObject({ lastCountry: "jp", region: "ap-south" });
    expect(ledgerTitles()).toEqual(["Region targeted"]);
    expect(text("session-logline")).toBe("Region selected: Japan • Balanced profile");
    page.regions.selectRegion("jp");
    page.regions.selectRegion("xx");
    expect(ledgerTitles()).toEqual(["Region targeted"]);
    expect(page.state.routeState.selectedRegion.name).toBe("Japan");
  });

  test.each([
    ["nl-ams-3", "Netherlands", ["Region targeted"]],
    ["NL_ams", "Netherlands", ["Region targeted"]],
    ["xx-1", "Japan", []],
    ["nl1", "Japan", []],
    ["edge-ap-south-01", "Japan", []],
    [null, "Japan", []],
  ])("a status with node id %j leaves %s selected", async (nodeId, selected, events) => {
    const page = await loadDashboard(
      { agent_status: { ...idleStatus, node_id: nodeId } },
      { preferences: { lastCountry: "jp" } },
    );
    await page.connection.refreshAgentStatus();
    expect(page.state.routeState.selectedRegion.name).toBe(selected);
    expect(ledgerTitles().filter((title) => title === "Region targeted")).toEqual(events);
  });

  test("route profiles and quick actions pick regions but never connect", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "jp" }, wire: true });
    page.regions.renderRouteProfiles();
    const profiles = [...document.querySelectorAll<HTMLElement>(".profile-item")];
    expect(profiles.map((item) => [item.className, item.textContent])).toEqual([
      ["profile-item active", "Best AvailableChoose the lowest-load region automatically"],
      ["profile-item", "Fresh RegionStart each connection from a different region"],
    ]);
    profiles[0]!.click();
    expect(page.state.routeState.selectedRegion.name).toBe("Netherlands");
    $("macro-random").click();
    expect(page.state.routeState.selectedRegion.name).not.toBe("Netherlands");
    $("macro-fastest").click();
    expect([page.state.routeState.selectedRegion.name, text("session-logline")]).toEqual([
      "Netherlands",
      "Best-speed shortcut selected Netherlands",
    ]);
    $("macro-relay").click();
    expect([page.prefs().secureCore, page.prefs().routeMode, text("session-logline")]).toEqual([
      true,
      "stealth",
      "Privacy-first shortcut enabled the protected relay",
    ]);
    document.querySelectorAll<HTMLElement>(".profile-item")[1]!.click();
    expect(page.prefs().activeProfile).toBe("random");
    expect(page.bridge.names()).not.toContain("agent_connect");
  });

  test("the Routes tab hides the regions and closes the feature card", async () => {
    const page = await loadDashboard({}, { preferences: { featurePanelOpen: true }, wire: true });
    $("tab-profiles").click();
    expect([$("panel-countries").hidden, $("panel-profiles").hidden, $("feature-card").hidden]).toEqual([
      true,
      false,
      true,
    ]);
    expect([$("tab-profiles").getAttribute("aria-selected"), $("tab-countries").classList.contains("active")]).toEqual([
      "true",
      false,
    ]);
    expect(page.stored()).toMatchObject({ activeTab: "profiles", featurePanelOpen: false });
  });
});

describe("connection style", () => {
  test("a change is themed, logged once and reported to the operations deck", async () => {
    const page = await loadDashboard({}, { preferences: { lastCountry: "jp" }, wire: true });
    const reported: string[] = [];
    page.hooks.provide({ emitRouteModeChanged: (previous, mode) => reported.push(`${previous}->${mode}`) });
    $("mode-performance").click();
    $("mode-performance").click();
    expect(document.querySelector<HTMLElement>(".app-shell")!.dataset.routeMode).toBe("performance");
    expect([...document.querySelectorAll(".mode-btn.active")].map((node) => node.id)).toEqual(["mode-performance"]);
    expect(ledgerTitles()).toEqual(["Connection style updated"]);
    expect(page.deck.deckState.routeLedger[0]!.detail).toBe("Balanced -> Performance on Japan");
    expect(reported).toEqual(["balanced->performance"]);
    expect(text("session-logline")).toBe("Connection style set to Performance • Japan");
  });

  test.each([
    ["1", "stealth"],
    ["2", "balanced"],
    ["3", "performance"],
  ])("key %s sets %s", async (key, mode) => {
    const page = await loadDashboard({}, { preferences: { routeMode: "balanced" } });
    page.prefs().routeMode = mode === "balanced" ? "stealth" : "balanced";
    page.hooks.dispatchDashboardKey(press(key));
    expect(page.prefs().routeMode).toBe(mode);
  });
});

describe("status refresh", () => {
  test("a connected status fills the strip and card, mirrors the options and logs the route", async () => {
    const page = await loadDashboard(
      {
        agent_status: {
          ...connectedStatus,
          killswitch_enabled: false,
          dns_enabled: true,
          last_error: "handshake retried",
        },
      },
      // Japan with Traffic lock off is risky enough for a smart reroute, which would move it.
      { preferences: { lastCountry: "jp", routeMode: "performance", autoReroute: false } },
    );
    await page.connection.refreshAgentStatus();
    expect(["top-status-label", "top-status-meta", "top-status-text"].map(text)).toEqual([
      "ONLINE",
      "Japan • 1 hops",
      "Protected route live",
    ]);
    expect($("top-status").className).toBe("status-arch connected");
    expect(["summary-state", "summary-ip", "summary-load", "summary-protocol", "status-error"].map(text)).toEqual([
      "Protected in Japan",
      "10.8.5.2",
      "53% Load",
      "WireGuard • Performance profile",
      "handshake retried",
    ]);
    expect(text("summary-meta")).toMatch(/^Secure route active • synced .+/);
    expect([
      $("load-row").hidden,
      $("connect-btn").hidden,
      $("disconnect-btn").hidden,
      $("change-server-btn").hidden,
    ]).toEqual([false, true, false, false]);
    expect([($("killswitch") as HTMLInputElement).checked, page.prefs().enableKillswitch]).toEqual([false, false]);
    expect(ledgerTitles()).toEqual(["Route active"]);
    expect(text("session-logline")).toBe("Protection active in Japan • Performance profile");
    expect(page.bridge.names()).toEqual([
      "agent_status",
      "set_tray_tooltip",
      "gateway_health",
      "set_tray_tooltip",
      "platform_status",
    ]);
  });

  test("the bridge goes offline once and is restored once, however many fetches fail", async () => {
    let agentUp = true;
    const page = await loadDashboard({
      agent_status: () => (agentUp ? idleStatus : new Error("local-agent unavailable")),
    });
    await page.connection.refreshAgentStatus();
    agentUp = false;
    for (let round = 0; round < 3; round++) await page.connection.refreshAgentStatus();
    expect([text("status-error"), text("notice"), text("session-logline")]).toEqual([
      "Protection service unavailable",
      "Desktop protection service is unavailable. Open Desktop health for details.",
      "Desktop protection service unavailable",
    ]);
    expect(page.state.routeState.agentStatusSnapshot).toBeNull();
    agentUp = true;
    await page.connection.refreshAgentStatus();
    await page.connection.refreshAgentStatus();
    expect(ledgerTitles()).toEqual(["Desktop bridge restored", "Desktop bridge offline"]);
    expect([$("notice").hidden, text("status-error")]).toEqual([true, "None reported"]);
  });

  test("the countdown steps every second and refreshes on each return to 5", async () => {
    vi.useFakeTimers();
    const page = await loadDashboard({});
    const seen: number[] = [];
    page.hooks.provide({ renderFlightDeck: () => seen.push(page.deck.deckState.statusCountdown) });
    page.connection.startStatusCountdown();
    page.connection.startStatusCountdown();
    await vi.advanceTimersByTimeAsync(10000);
    expect(seen.filter((_, index) => index < 6)).toEqual([4, 3, 2, 1, 5, 5]);
    expect(page.bridge.names().filter((name) => name === "agent_status")).toHaveLength(2);
  });
});

describe("connect and disconnect", () => {
  const connectReplies = (log: string[]) => {
    let connected = false;
    return {
      agent_connect: () => {
        log.push("connect");
        connected = true;
        return { status: "connected" };
      },
      agent_disconnect: () => {
        log.push("disconnect");
        connected = false;
        return { status: "disconnected" };
      },
      agent_status: () => (connected ? connectedStatus : idleStatus),
    };
  };

  test("Japan in performance mode sends exactly region, planTier, routeMode and the two boxes", async () => {
    const page = await loadDashboard(connectReplies([]), {
      preferences: {
        ...signedIn,
        lastCountry: "jp",
        routeMode: "performance",
        enableKillswitch: true,
        enableDns: false,
      },
    });
    ($("killswitch") as HTMLInputElement).checked = true;
    ($("dns") as HTMLInputElement).checked = false;
    await page.connection.connectRoute();
    const sent = page.bridge.calls.find((call) => call.cmd === "agent_connect")!.args as {
      request: Record<string, unknown>;
    };
    expect(Object.keys(sent)).toEqual(["request"]);
    expect(Object.entries(sent.request)).toEqual([
      ["region", "ap-south"],
      ["planTier", null],
      ["routeMode", "performance"],
      ["enable_killswitch", true],
      ["enable_dns", false],
    ]);
    expect(ledgerTitles()).toEqual(["Handshake complete", "Route active", "Route requested"]);
    expect(text("top-status-label")).toBe("ONLINE");
    expect(page.state.routeState.routingInProgress).toBe(false);
  });

  test("with the gate closed nothing is sent and the gate opens", async () => {
    const page = await loadDashboard(
      { agent_account_summary: new Error("unauthenticated") },
      { preferences: { authGatePassed: true, authMethod: "locked" } },
    );
    await page.connection.connectRoute();
    expect(page.bridge.names()).not.toContain("agent_connect");
    expect([$("auth-gate").hidden, text("auth-status"), text("notice")]).toEqual([
      false,
      "Authenticate to launch a tunnel.",
      "Authenticate before launching route controls.",
    ]);
  });

  test("while a route operation runs, a second one, Space and restart do nothing", async () => {
    const log: string[] = [];
    let release: () => void = () => {};
    const replies = connectReplies(log);
    const page = await loadDashboard(
      {
        ...replies,
        agent_connect: () =>
          new Promise((resolve) => {
            release = () => resolve(replies.agent_connect());
          }),
      },
      { preferences: signedIn },
    );
    const first = page.connection.connectRoute();
    await settle();
    expect(["top-status-label", "top-status-meta", "top-status-text"].map(text)).toEqual([
      "ROUTING",
      "Negotiating Balanced route",
      "Handshake active",
    ]);
    expect([($("connect-btn") as HTMLButtonElement).disabled, $("top-status").classList.contains("routing")]).toEqual([
      true,
      true,
    ]);
    await page.connection.connectRoute();
    await page.connection.disconnectRoute();
    const space = press(" ");
    page.hooks.dispatchDashboardKey(space);
    expect(space.defaultPrevented).toBe(true);
    expect(page.bridge.names().filter((name) => name === "agent_connect" || name === "agent_disconnect")).toEqual([
      "agent_connect",
    ]);
    release();
    await first;
    expect([text("top-status-label"), ($("disconnect-btn") as HTMLButtonElement).disabled]).toEqual(["ONLINE", false]);
    page.hooks.dispatchDashboardKey(press(" "));
    await settle();
    expect(log).toEqual(["connect", "disconnect"]);
    expect(ledgerTitles().slice(0, 3)).toEqual(["Route stopped", "Route offline", "Handshake complete"]);
    expect(text("session-logline")).toBe("Protection stopped • direct connection restored");
  });

  test("the row action on another region while connected connects again without disconnecting", async () => {
    const log: string[] = [];
    const page = await loadDashboard(connectReplies(log), {
      preferences: { ...signedIn, lastCountry: "jp" },
      wire: true,
    });
    await page.connection.connectRoute();
    page.regions.renderRegionList();
    const germany = [...document.querySelectorAll<HTMLElement>(".country-row")].find((row) =>
      row.textContent?.includes("Germany"),
    )!;
    germany.querySelector<HTMLElement>(".row-action")!.click();
    await settle();
    expect(log).toEqual(["connect", "connect"]);
    const regions = page.bridge.calls
      .filter((call) => call.cmd === "agent_connect")
      .map((call) => (call.args!.request as { region: string }).region);
    expect(regions).toEqual(["ap-south", "eu-central"]);
  });

  test.each([
    [
      "connect",
      "agent_connect",
      ["Route launch failed", "Route requested"],
      "Route launch failed • review Desktop health",
    ],
    [
      "disconnect",
      "agent_disconnect",
      ["Stop request failed"],
      "Unable to stop protection • desktop service still reports an active route",
    ],
  ])(
    "a failed %s is logged with the agent's text and makes no status refresh",
    async (operation, command, titles, line) => {
      const page = await loadDashboard({ [command]: new Error("local-agent unavailable") }, { preferences: signedIn });
      const overlays: string[] = [];
      page.hooks.provide({ showOverlay: (kind) => overlays.push(kind) });
      await (operation === "connect" ? page.connection.connectRoute() : page.connection.disconnectRoute());
      expect(ledgerTitles()).toEqual(titles);
      expect(page.deck.deckState.routeLedger[0]!.detail).toBe("local-agent unavailable");
      expect([text("notice"), text("session-logline")]).toEqual(["local-agent unavailable", line]);
      expect(page.bridge.names()).not.toContain("agent_status");
      expect(overlays).toEqual(operation === "connect" ? ["connecting", "none"] : []);
      expect([page.state.routeState.routingInProgress, ($("connect-btn") as HTMLButtonElement).disabled]).toEqual([
        false,
        false,
      ]);
    },
  );

  test("the overlay shows the connect progress, then the outcome", async () => {
    const page = await loadDashboard(connectReplies([]), { preferences: { ...signedIn, lastCountry: "jp" } });
    const overlays: unknown[][] = [];
    page.hooks.provide({ showOverlay: (...args) => overlays.push(args) });
    await page.connection.connectRoute();
    await page.connection.disconnectRoute();
    expect(overlays).toEqual([
      ["connecting"],
      ["connected", "Connection established", "Protected connection established in Japan.", "Done", "Protected"],
      ["disconnected", "Protection stopped", "Your protected connection has been closed.", "Done", "Offline"],
    ]);
  });
});

describe("route ledger", () => {
  test("keeps the eight newest events, newest first; Clear leaves exactly one", async () => {
    const page = await loadDashboard({}, { wire: true });
    page.ledger.renderRouteLedger();
    expect([...$("ledger-list").children].map((node) => [node.className, node.textContent])).toEqual([
      ["ledger-event placeholder", "No route events yet."],
    ]);
    for (let n = 1; n <= 10; n++) page.ledger.logRouteEvent(`Event ${n}`, `detail ${n}`, n % 2 ? "warn" : "success");
    expect(ledgerTitles()).toEqual([
      "Event 10",
      "Event 9",
      "Event 8",
      "Event 7",
      "Event 6",
      "Event 5",
      "Event 4",
      "Event 3",
    ]);
    const first = $("ledger-list").firstElementChild!;
    expect(first.className).toBe("ledger-event tone-success");
    expect(first.querySelector(".ledger-time")!.textContent).toMatch(/^\d\d:\d\d:\d\d$/);
    $("ledger-clear").click();
    expect(ledgerTitles()).toEqual(["Ledger cleared"]);
    expect(page.deck.deckState.routeLedger[0]).toMatchObject({
      id: 11,
      tone: "info",
      detail: "Route event history reset.",
    });
  });

  test("the time is the local wall clock on a 24-hour clock", async () => {
    const page = await loadDashboard({});
    expect(page.ledger.ledgerTime(new Date(2026, 0, 2, 21, 5, 7).getTime())).toBe("21:05:07");
  });
});
