import { afterEach, describe, expect, test } from "vitest";
import { connectedStatus, loadDashboard, signedIn, text } from "./dashboard-harness";
import { settle } from "./support/page";

const setHidden = (hidden: boolean) => {
  Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
};

afterEach(() => {
  Reflect.deleteProperty(document, "hidden");
});

/** A suite controller that counts its refreshes. */
function stubSuite(frameState: { suiteController: unknown }) {
  const suite = { refreshes: 0, refresh: () => (suite.refreshes += 1) };
  frameState.suiteController = suite;
  return suite;
}

describe("drawWhenSeen", () => {
  test("runs at once while seen; while hidden each draw waits and runs once, in order, when shown", async () => {
    const { drawWhenSeen } = await import("../../../ui/src/frame/page-sight");
    const runs: string[] = [];
    const first = () => runs.push("first");
    const second = () => {
      runs.push("second");
      // A draw that runs another waiting one leaves it nothing to do later.
      drawWhenSeen(third);
    };
    const third = () => runs.push("third");
    drawWhenSeen(first);
    expect(runs).toEqual(["first"]);
    setHidden(true);
    for (const draw of [first, second, first, third, second]) drawWhenSeen(draw);
    expect(runs).toEqual(["first"]);
    setHidden(false);
    expect(runs).toEqual(["first", "first", "second", "third"]);
    setHidden(true);
    setHidden(false);
    expect(runs).toHaveLength(4);
  });
});

describe("a minimised dashboard", () => {
  test("its refreshes ask all they ask when seen and keep the tray current, but change nothing on the page until it is shown", async () => {
    const replies = {
      agent_status: { ...connectedStatus, node_id: "nl-ams-1" },
      gateway_health: { online: true, detail: "ok" } as Record<string, unknown>,
      agent_metrics_summary: { connected: true, reconnect_attempts: 4, killswitch_enabled: true },
      agent_account_summary: {},
      agent_secure_dns_summary: {},
    };
    const page = await loadDashboard(replies, { preferences: signedIn, wire: true });
    await import("../../../ui/src/dashboard/ops-deck");
    await import("../../../ui/src/dashboard/backend-sync");
    const suite = stubSuite(page.state.frameState);
    await page.connection.refreshAgentStatus();
    expect(text("summary-state")).toBe("Protected in Netherlands");
    const refreshedWhileSeen = suite.refreshes;
    expect(refreshedWhileSeen).toBeGreaterThan(0);

    setHidden(true);
    // While nobody looks, the route drops, the gateway goes down and the agent counts a reconnect.
    page.bridge.replies.agent_status = { ...replies.agent_status, connected: false };
    page.bridge.replies.gateway_health = { online: false, detail: "gateway down" };
    page.bridge.replies.agent_metrics_summary = { ...replies.agent_metrics_summary, reconnect_attempts: 5 };
    const changed = new Set<string>();
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        const target = record.target instanceof Element ? record.target : record.target.parentElement;
        changed.add(target?.closest("[id]")?.id ?? "?");
      }
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    const asked = page.bridge.calls.length;
    await page.connection.refreshAgentStatus();
    page.metrics.updateLinkMetrics(false);
    page.deck.deckState.statusCountdown = 3;
    page.metrics.renderFlightDeck();
    await settle();
    observer.disconnect();

    const names = page.bridge.calls.slice(asked).map((call) => call.cmd);
    expect(names).toEqual(
      expect.arrayContaining(["agent_status", "gateway_health", "platform_status", "agent_metrics_summary"]),
    );
    const tooltip = page.bridge.calls.filter((call) => call.cmd === "set_tray_tooltip").at(-1);
    expect(JSON.stringify(tooltip?.args)).toContain("Gateway: Offline");
    // Only the ledger's event of the dropped route is written as it happens.
    expect([...changed].filter((id) => id !== "ledger-list")).toEqual([]);
    // The suite's redraw, which reloads its page's data, waits with the page.
    expect(suite.refreshes).toBe(refreshedWhileSeen);

    setHidden(false);
    expect(suite.refreshes).toBe(refreshedWhileSeen + 1);
    expect([
      text("summary-state"),
      text("gateway-status"),
      text("ops-reconnect-attempts"),
      text("deck-window"),
    ]).toEqual(["Protection is offline", "Offline", "5", "Sync in 3s"]);
    expect(text("session-logline")).toBe("Ready to protect in Netherlands");
  });
});

describe("the dashboard behind the suite", () => {
  test("waits while the suite covers it and is drawn once the suite closes", async () => {
    const page = await loadDashboard(
      { agent_status: { ...connectedStatus, node_id: "nl-ams-1" }, gateway_health: { online: true, detail: "ok" } },
      { preferences: signedIn, wire: true },
    );
    const suite = stubSuite(page.state.frameState);
    await page.connection.refreshAgentStatus();
    const layout = document.getElementById("legacy-layout")!;
    layout.hidden = true;
    const refreshedBefore = suite.refreshes;
    page.bridge.replies.gateway_health = { online: false, detail: "gateway down" };
    const changed: Node[] = [];
    const observer = new MutationObserver((records) => changed.push(...records.map((record) => record.target)));
    observer.observe(layout, { subtree: true, childList: true, attributes: true, characterData: true });
    await page.connection.refreshAgentStatus();
    page.metrics.updateLinkMetrics(true);
    await settle();
    observer.disconnect();
    // Only the ledger's events are written as they happen.
    expect(changed.filter((node) => !document.getElementById("ledger-list")!.contains(node))).toEqual([]);
    expect(text("gateway-status")).toBe("Healthy");
    // The suite over it is seen, and keeps its page's data fresh.
    expect(suite.refreshes).toBeGreaterThan(refreshedBefore);

    layout.hidden = false;
    await settle();
    expect(text("gateway-status")).toBe("Offline");
    expect(text("metric-latency")).toMatch(/^\d+ms$/);
  });
});

describe("a minimised suite", () => {
  test("is drawn once shown again, from the state of then, while what it stores is stored at once", async () => {
    const { startSuite, removeSuiteListeners, suiteStorageKey } = await import("./suite-harness");
    const markup = { stamp: 0 };
    const suite = await startSuite({
      before: ({ registerPages }) =>
        registerPages({ "smart-firewall": () => `<p id="probe" data-stamp="${markup.stamp}">page</p>` }),
    });
    try {
      suite.controller.open("smart-firewall");
      const shown = document.getElementById("probe");
      setHidden(true);
      for (markup.stamp = 1; markup.stamp <= 3; markup.stamp += 1) suite.controller.refresh();
      suite.frame.navigateSuite("home");
      expect(document.getElementById("probe")).toBe(shown);
      expect(JSON.parse(window.localStorage.getItem(suiteStorageKey) ?? "{}").page).toBe("home");

      suite.frame.navigateSuite("smart-firewall");
      setHidden(false);
      expect(document.getElementById("probe")?.dataset.stamp).toBe("4");
    } finally {
      removeSuiteListeners();
    }
  });
});
