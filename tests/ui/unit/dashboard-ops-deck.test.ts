import { afterEach, describe, expect, test, vi } from "vitest";
import { $, text } from "./dashboard-harness";
import { settle } from "./support/page";
import { loadOpsDeck, syncCommands, syncReplies } from "./ops-harness";
import { removeSuiteListeners } from "./suite-harness";

afterEach(() => {
  vi.restoreAllMocks();
  // Toast timers and listeners of one test must not act in the next.
  removeSuiteListeners();
});

const signedIn = { authGatePassed: true, authMethod: "credentials", email: "jane.doe@example.com" };
const locked = { authGatePassed: false, authMethod: "locked" };

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

describe("back-end sync cycle", () => {
  test("reads metrics, account, secure DNS, expertise and profiles one after another, then counts a healthy cycle", async () => {
    const seenWhileRunning: string[] = [];
    const page = await loadOpsDeck({
      agent_metrics_summary: () => {
        seenWhileRunning.push(text("ops-sync-state")!);
        return syncReplies.agent_metrics_summary;
      },
    });
    await page.sync.runBackendSync();
    expect(page.bridge.names()).toEqual(syncCommands);
    expect(seenWhileRunning).toEqual(["syncing"]);
    expect(["ops-sync-state", "ops-sync-success", "ops-sync-failure"].map(text)).toEqual(["healthy", "1", "0"]);
    expect(text("ops-sync-last")).not.toBe("--");
    expect(text("ops-dns-state")).toBe("Enabled • Enforce • 118 rules • DNSSEC");
  });

  test("a refused secure-DNS read degrades the cycle, the others still land, DNS falls back to the metrics", async () => {
    const page = await loadOpsDeck({
      agent_secure_dns_summary: new Error("local-agent error (503 Service Unavailable)"),
      agent_metrics_summary: { connected: true, killswitch_enabled: false, dns_enabled: false, reconnect_attempts: 3 },
    });
    await page.sync.runBackendSync();
    await page.sync.runBackendSync();
    expect(page.bridge.names()).toEqual([...syncCommands, ...syncCommands]);
    expect(["ops-sync-state", "ops-sync-success", "ops-sync-failure"].map(text)).toEqual(["degraded", "0", "2"]);
    expect(
      ["ops-connected-state", "ops-reconnect-attempts", "ops-dns-state", "ops-killswitch-state"].map(text),
    ).toEqual(["Protected", "3", "Disabled", "Disabled"]);
    expect(text("ops-account-tier")).toBe("Deluxe");
    expect(page.state.frameState.accountSummarySnapshot).not.toBeNull();
  });

  test.each(["agent_metrics_summary", "agent_account_summary", "agent_get_expertise", "agent_profiles_catalog"])(
    "a refused %s alone makes the cycle degraded",
    async (command) => {
      const page = await loadOpsDeck({ [command]: new Error("local-agent unavailable") });
      await page.sync.runBackendSync();
      expect(page.bridge.names()).toEqual(syncCommands);
      expect([text("ops-sync-state"), text("ops-sync-failure")]).toEqual(["degraded", "1"]);
    },
  );

  test("overlapping cycles each write what they fetched and are each counted", async () => {
    const pending: ReturnType<typeof deferred<unknown>>[] = [];
    const page = await loadOpsDeck({
      agent_metrics_summary: () => {
        const reply = deferred<unknown>();
        pending.push(reply);
        return reply.promise;
      },
    });
    const first = page.sync.runBackendSync();
    await settle();
    const second = page.sync.runBackendSync();
    await settle();
    expect(pending).toHaveLength(2);
    pending[0]!.resolve({ connected: false, killswitch_enabled: true, dns_enabled: true, reconnect_attempts: 1 });
    await first;
    // The first cycle finished while the second still waits.
    expect([text("ops-sync-state"), text("ops-reconnect-attempts")]).toEqual(["healthy", "1"]);
    pending[1]!.resolve({ connected: true, killswitch_enabled: true, dns_enabled: true, reconnect_attempts: 5 });
    await second;
    expect([text("ops-sync-success"), text("ops-reconnect-attempts")]).toEqual(["2", "5"]);
  });

  test("the account read adopts a new plan tier, saves it and redraws the feature card", async () => {
    const page = await loadOpsDeck(
      { agent_account_summary: { subscription: { tier: "Enterprise" }, entitlements: [] } },
      { preferences: { ...signedIn, planTier: "free" } },
    );
    const redraws = vi.fn();
    page.hooks.provide({ renderFeatureCard: redraws });
    await page.sync.runBackendSync();
    expect(page.stored().planTier).toBe("enterprise");
    expect(redraws).toHaveBeenCalledTimes(1);
    await page.sync.runBackendSync();
    expect(redraws).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["an answer shows them, gate closed", { authGatePassed: false, authMethod: "locked" }, true, true],
    ["a refusal hides them while the gate is closed", locked, false, false],
    ["a refusal keeps them while the gate is open", signedIn, false, true],
  ])("stored-session buttons: %s", async (_case, preferences, answers, shown) => {
    const page = await loadOpsDeck(answers ? {} : { agent_account_summary: new Error("unauthenticated") }, {
      preferences,
    });
    page.hooks.hooks.setStoredSessionAvailable!(true);
    await page.sync.runBackendSync();
    expect($("auth-welcome-session-btn").hidden).toBe(!shown);
  });
});

describe("deck figures", () => {
  test.each([
    ["a list of three", ["a", { key: "b" }, { key: null }], "3"],
    ["a map of two", { routing: true, vault: false }, "2"],
    ["none", undefined, "0"],
    ["something else", "secure_routing", "0"],
  ])("entitlements: %s", async (_case, entitlements, shown) => {
    const page = await loadOpsDeck();
    page.state.frameState.accountSummarySnapshot = { entitlements };
    page.opsDeck.renderOpsDeck();
    expect(text("ops-account-entitlements")).toBe(shown);
  });

  test.each([
    ["no snapshot, stored tier", null, "pro", ["Pro", "$0.00", "Desktop only"]],
    ["no snapshot, no tier", null, "", ["Free", "$0.00", "Desktop only"]],
    [
      "a balance and a provider",
      { plan: { tier: "pro" }, credit_balance_cents: 1234, sync_provider: "iCloud" },
      "",
      ["Pro", "$12.34", "iCloud"],
    ],
    [
      "an unreadable balance",
      { credit_balance_cents: "many", sync_provider: "Warderlyn Desktop" },
      "",
      ["Free", "--", "Desktop only"],
    ],
  ])("account card: %s", async (_case, summary, planTier, shown) => {
    const page = await loadOpsDeck({}, { preferences: { ...signedIn, planTier } });
    page.state.frameState.accountSummarySnapshot = summary as Record<string, unknown> | null;
    page.opsDeck.renderOpsDeck();
    expect(["ops-account-tier", "ops-account-credits", "ops-account-provider"].map(text)).toEqual(shown);
    expect([text("ops-account-breach"), text("ops-account-dark-web")]).toEqual(["--", "--"]);
  });

  test.each([
    [
      "enforcing with DNSSEC",
      { enabled: true, enforcement_mode: "enforce", dnssec_validation: true },
      118,
      "Enabled • Enforce • 118 rules • DNSSEC",
    ],
    [
      "paused monitor",
      { enabled: false, enforcement_mode: "monitor", dnssec_validation: false },
      3,
      "Paused • Monitor • 3 rules • No DNSSEC",
    ],
    [
      "an unknown mode counts as enforcing",
      { enabled: true, enforcement_mode: "audit", dnssec_validation: false },
      0,
      "Enabled • Enforce • 0 rules • No DNSSEC",
    ],
  ])("DNS protection: %s", async (_case, policy, rules, shown) => {
    const page = await loadOpsDeck();
    page.opsState.opsState.secureDnsSnapshot = {
      version: 1,
      updated_at: "",
      policy: { ...policy, doh_endpoints: [] },
      active_rule_count: rules,
      active_allow_rule_count: 0,
      active_block_rule_count: 0,
      doh_endpoint_count: 0,
    };
    page.opsDeck.renderOpsDeck();
    expect(text("ops-dns-state")).toBe(shown);
  });

  test("without any snapshot the runtime rows and the platform card say so", async () => {
    const page = await loadOpsDeck({}, { preferences: locked });
    page.opsDeck.renderOpsDeck();
    expect(
      [
        "ops-auth-state",
        "ops-auth-meta",
        "ops-auth-last",
        "ops-connected-state",
        "ops-reconnect-attempts",
        "ops-dns-state",
        "ops-killswitch-state",
        "ops-platform-summary",
        "ops-sync-last",
      ].map(text),
    ).toEqual(["Locked", "Locked", "--", "--", "--", "--", "--", "Unavailable", "--"]);
    expect($("ops-platform-summary").title).toBe("Platform snapshot unavailable");
    expect([...$("ops-platform-list").children].map((item) => [item.className, item.textContent])).toEqual([
      ["offline", "Platform snapshot unavailable"],
    ]);
  });

  test("a signed-in gate without a sign-in time reads just now; the platform lists its services", async () => {
    const page = await loadOpsDeck({}, { preferences: { authGatePassed: true, authMethod: "social" } });
    page.state.frameState.platformStatusSnapshot = {
      status: "degraded",
      summary: { total: 2, online: 1, offline: 1 },
      services: [
        { service: "identity-sync", state: "online", latency_ms: 24, detail: "Cached", url: "https://x.test/" },
        { service: "rampart-api", state: "offline", detail: "", url: "" },
      ],
    };
    page.opsDeck.renderOpsDeck();
    expect(["ops-auth-state", "ops-auth-meta", "ops-auth-last", "ops-platform-summary"].map(text)).toEqual([
      "Authenticated",
      "Social",
      "just now",
      "Needs attention",
    ]);
    expect($("ops-platform-summary").title).toBe("1/2 services online • degraded");
    expect(
      [...$("ops-platform-list").children].map((item) => [
        item.className,
        item.textContent,
        (item as HTMLElement).title,
      ]),
    ).toEqual([
      ["online", "Identity Sync: Ready • 24ms", "Cached • https://x.test/"],
      ["offline", "Rampart Api: Unavailable", ""],
    ]);
  });

  test("recommended setup follows the preferences; preparation steps are numbered", async () => {
    const page = await loadOpsDeck(
      {},
      {
        preferences: {
          ...signedIn,
          expertiseLevel: "expert",
          businessModules: ["vpn_core", "identity_monitor"],
          netrampartMode: "full",
          routeMode: "performance",
          enableKillswitch: false,
          autoReroute: true,
          rerouteThreshold: "strict",
        },
      },
    );
    page.state.frameState.gatewayHealthSnapshot = { online: true, detail: "healthy" };
    page.opsDeck.renderOpsDeck();
    const items = (id: string) => [...$(id).children].map((item) => item.textContent);
    expect(items("ops-usecase-list")).toEqual([
      "Guidance level: Expert",
      "Enabled modules: Secure Routing Core, Identity Monitor",
      "Browsing protection: Ads and trackers blocked",
      "Connection style: Performance",
      "Traffic lock: Off",
      "Smart reroute: Strict trigger",
      "Gateway health: Healthy",
    ]);
    expect(items("ops-execution-list")[0]).toBe("1) The account session is confirmed for this device.");
    expect(items("ops-execution-list")).toHaveLength(5);
    page.prefs().autoReroute = false;
    page.state.frameState.gatewayHealthSnapshot = null;
    page.opsDeck.renderOpsDeck();
    expect(items("ops-usecase-list").slice(5)).toEqual([
      "Smart reroute: Manual only",
      "Gateway health: Needs attention",
    ]);
  });
});

describe("diagnostics export", () => {
  function clipboard(write: (text: string) => Promise<void>) {
    Object.defineProperty(navigator, "clipboard", { value: { writeText: vi.fn(write) }, configurable: true });
    return navigator.clipboard.writeText as ReturnType<typeof vi.fn>;
  }

  test("copies two-space JSON with its members in a fixed order", async () => {
    const page = await loadOpsDeck(
      {},
      {
        preferences: {
          ...signedIn,
          lastAuthAt: "2026-03-01T09:00:00.000Z",
          lastCountry: "jp",
          routeMode: "stealth",
          expertiseLevel: "beginner",
          onboardingCompleted: true,
          onboardingVersion: 3,
          businessModules: ["vpn_core"],
        },
        wire: true,
      },
    );
    page.state.frameState.gatewayHealthSnapshot = { online: false, detail: "unreachable" };
    Object.assign(page.opsState.opsState, {
      backendSyncState: "degraded",
      lastBackendSyncAt: "2026-03-01T10:00:00.000Z",
    });
    const write = clipboard(async () => {});
    $("ops-action-export-btn").click();
    await settle();
    const copied = write.mock.calls[0]![0] as string;
    const parsed = JSON.parse(copied);
    expect(copied).toBe(JSON.stringify(parsed, null, 2));
    expect(Object.keys(parsed)).toEqual(["generatedAt", "route", "auth", "experience", "backend"]);
    expect({ ...parsed, generatedAt: "" }).toEqual({
      generatedAt: "",
      route: { country: "Japan", mode: "stealth", connected: false },
      auth: { gatePassed: true, method: "credentials", lastAuthAt: "2026-03-01T09:00:00.000Z" },
      experience: { level: "beginner", onboardingCompleted: true, onboardingVersion: 3, businessModules: ["vpn_core"] },
      backend: {
        syncState: "degraded",
        syncLastAt: "2026-03-01T10:00:00.000Z",
        gatewayOnline: false,
        platformStatus: null,
      },
    });
    expect(Object.keys(parsed.backend)).toEqual(["syncState", "syncLastAt", "gatewayOnline", "platformStatus"]);
    expect(text("ops-action-output")).toBe("Diagnostics copied to clipboard as JSON.");
    expect(text("notice")).toBe("Diagnostics exported to clipboard.");
  });

  test("a refused clipboard is reported on the line and as an error notice", async () => {
    await loadOpsDeck({}, { wire: true });
    clipboard(() => Promise.reject(new Error("NotAllowedError")));
    $("ops-action-export-btn").click();
    await settle();
    expect(text("ops-action-output")).toBe("Diagnostics export failed. Clipboard access unavailable.");
    expect([text("notice"), $("notice").dataset.tone]).toEqual([
      "Unable to access clipboard for diagnostics export.",
      "error",
    ]);
  });
});

describe("quick actions", () => {
  test("route probe reports gateway, platform and the sync state", async () => {
    const page = await loadOpsDeck(
      { gateway_health: { online: false, detail: "unreachable" }, platform_status: new Error("gateway unavailable") },
      { wire: true },
    );
    $("ops-action-probe-btn").click();
    await settle();
    const reads = page.bridge
      .names()
      .filter((name) => name !== "agent_emit_settings_events" && name !== "set_tray_tooltip");
    expect(reads).toEqual(["gateway_health", "platform_status", ...syncCommands]);
    expect(text("ops-action-output")).toBe(
      "Probe complete. Gateway degraded; platform unknown; account connection healthy.",
    );
    expect(text("notice")).toBe("Route probe completed.");
  });

  test("reroute needs the gate open and no running route operation", async () => {
    const page = await loadOpsDeck({}, { preferences: locked, wire: true });
    $("ops-action-reroute-btn").click();
    await settle();
    expect(text("ops-action-output")).toBe("Reroute blocked: authentication required.");
    expect([$("auth-gate").hidden, $("auth-stage-welcome").hidden]).toEqual([false, false]);
    page.state.routeState.routingInProgress = true;
    $("ops-action-reroute-btn").click();
    await settle();
    expect(text("ops-action-output")).toBe("Route operation already active.");
    expect(page.bridge.names()).not.toContain("agent_connect");
  });

  test("reroute while idle picks a fresh region and connects to it", async () => {
    const page = await loadOpsDeck(
      { agent_connect: { status: "connected", node_id: "edge-eu-central-01", endpoint: "10.8.1.2:51820" } },
      { preferences: { ...signedIn, lastCountry: "jp" }, wire: true },
    );
    $("ops-action-reroute-btn").click();
    await settle();
    const after = page.state.routeState.selectedRegion.name;
    expect(after).not.toBe("Japan");
    expect(page.bridge.names()).toContain("agent_connect");
    expect(text("ops-action-output")).toBe(`Reroute command executed: Japan -> ${after}.`);
  });

  test("sign-out asks first; declining keeps the session", async () => {
    const page = await loadOpsDeck({ agent_clear_session: { status: "cleared" } }, { wire: true });
    const ask = vi.spyOn(window, "confirm").mockReturnValue(false);
    $("ops-action-signout-btn").click();
    await settle();
    expect(ask).toHaveBeenCalledWith(
      "Sign out now? This will clear local session state and return to the welcome screen.",
    );
    expect([text("ops-action-output"), page.prefs().authGatePassed]).toEqual(["Sign out cancelled.", true]);
    ask.mockReturnValue(true);
    $("ops-action-signout-btn").click();
    await settle();
    expect(page.bridge.names()).toContain("agent_clear_session");
    expect([page.prefs().authGatePassed, page.prefs().email]).toEqual([false, ""]);
  });

  test("lock keeps the e-mail; session validation then fails when the agent has no session", async () => {
    const page = await loadOpsDeck({ agent_account_summary: new Error("unauthenticated") }, { wire: true });
    $("ops-action-lock-btn").click();
    expect([page.prefs().authGatePassed, page.prefs().email]).toEqual([false, "jane.doe@example.com"]);
    expect([text("ops-action-output"), text("auth-status")]).toEqual([
      "Auth gate locked. Existing session remains available until sign-out.",
      "Security gate locked on this Mac.",
    ]);
    $("ops-action-session-btn").click();
    await settle();
    expect(text("ops-action-output")).toBe(
      "Session validation failed. Sign in with your account or restore an existing session.",
    );
  });

  test("the sidebar toggle shows the deck, drawn, and goes back to the map", async () => {
    const page = await loadOpsDeck({}, { wire: true });
    $("ops-view-toggle").click();
    expect([$("ops-stage").hidden, $("map-stage").hidden, text("ops-view-toggle")]).toEqual([
      false,
      true,
      "Back to connection map",
    ]);
    expect(text("ops-auth-state")).toBe("Authenticated");
    $("ops-view-toggle").click();
    expect([$("ops-stage").hidden, page.stored().rightView]).toEqual([true, "mesh"]);
  });
});

describe("while the agent cannot be read", () => {
  const failing = new Error("local-agent unavailable");

  test("the plan stays the last one the agent reported in this session, in the deck and the suite", async () => {
    const page = await loadOpsDeck({ agent_clear_session: { status: "cleared" } });
    const shown = () => {
      const profile = page.account.suiteAccountProfile();
      const readFailed = (page.hooks.suiteApiMembers.getAccountReadFailed as () => boolean)();
      return [text("ops-account-tier"), `${profile.planName} • ${profile.planStatus}`, readFailed];
    };
    await page.sync.runBackendSync();
    expect(shown()).toEqual(["Deluxe", "Warderlyn Deluxe • Active", false]);
    page.bridge.replies.agent_account_summary = failing;
    await page.sync.runBackendSync();
    expect(shown()).toEqual(["Deluxe", "Warderlyn Deluxe • Active", true]);
    expect(page.state.frameState.accountSummarySnapshot).toBeNull();
    // Signing out ends the session whose plan it was.
    await page.gate.signOut();
    await page.sync.runBackendSync();
    expect(shown()).toEqual(["Free", "Warderlyn Free • Locked", true]);
  });

  test.each([
    ["Refresh Sync", "ops-refresh-btn", "Ops deck refreshed. Sync state: healthy."],
    [
      "Run Route Probe",
      "ops-action-probe-btn",
      "Probe complete. Gateway healthy; platform ok; account connection healthy.",
    ],
  ])("the line %s wrote gives way to the failure of a later cycle", async (_button, id, healthy) => {
    const page = await loadOpsDeck({}, { wire: true });
    $(id).click();
    await settle();
    expect(text("ops-action-output")).toBe(healthy);
    page.bridge.replies.agent_metrics_summary = failing;
    await page.sync.runBackendSync();
    expect([text("ops-sync-state"), text("ops-action-output")]).toEqual([
      "degraded",
      "Sync state: degraded. Some agent data could not be read.",
    ]);
  });

  test("a full sync that could not read everything does not say it completed", async () => {
    await loadOpsDeck({ agent_secure_dns_summary: failing }, { wire: true });
    $("ops-sync-btn").click();
    await settle();
    expect(text("ops-action-output")).toBe("Sync state: degraded. Some agent data could not be read.");
  });

  test("a line that reports no sync stays", async () => {
    const page = await loadOpsDeck({}, { wire: true });
    $("ops-action-reset-layout-btn").click();
    page.bridge.replies.agent_metrics_summary = failing;
    await page.sync.runBackendSync();
    expect(text("ops-action-output")).toBe("HUD card positions and map viewport reset to baseline.");
  });
});

describe("a refresh that brings nothing new", () => {
  test("leaves the deck's, the panels' and the hidden onboarding modal's nodes in place, its choices back at the agent's", async () => {
    const page = await loadOpsDeck({
      agent_get_expertise: () => ({
        ...(syncReplies.agent_get_expertise as () => Record<string, unknown>)(),
        onboarding_completed: false,
      }),
    });
    page.state.frameState.platformStatusSnapshot = {
      status: "healthy",
      summary: { total: 1, online: 1, offline: 0 },
      services: [{ service: "identity-sync", state: "online", latency_ms: 24, detail: "Cached", url: "" }],
    };
    const redraw = async () => {
      await page.sync.runBackendSync();
      page.opsDeck.renderOpsDeck();
      page.layout.renderWidgetPanel();
    };
    await redraw();
    $("desktop-onboarding-modal").hidden = true;
    page.onboarding.renderOnboardingModal();
    const nodes = () => [
      ...["ops-usecase-list", "ops-execution-list", "ops-platform-list"].map((id) => $(id).firstElementChild),
      ...["widget-state", "expertise-state", "expertise-matrix", "starter-profiles-list"].map((id) => $(id).firstChild),
      ...["desktop-onboarding-role-track", "desktop-onboarding-goals", "desktop-onboarding-tooltips"].map(
        (id) => $(id).firstElementChild,
      ),
      $("desktop-onboarding-status").firstChild,
    ];
    const before = nodes();
    expect(before.every((node) => node !== null)).toBe(true);
    const track = $("desktop-onboarding-role-track") as HTMLSelectElement;
    const goals = () =>
      [...$("desktop-onboarding-goals").querySelectorAll<HTMLInputElement>("input")].map((box) => box.checked);
    const agentTrack = track.value;
    const agentGoals = goals();
    // What a user left in the modal before putting it off goes back to the agent's draft.
    track.selectedIndex = (track.selectedIndex + 1) % track.options.length;
    for (const box of $("desktop-onboarding-goals").querySelectorAll<HTMLInputElement>("input"))
      box.checked = !box.checked;

    await redraw();
    expect(nodes().map((node, index) => node === before[index])).toEqual(before.map(() => true));
    expect([track.value, goals()]).toEqual([agentTrack, agentGoals]);
  });
});
