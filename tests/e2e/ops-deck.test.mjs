// The operations deck, the back-end sync, the onboarding modal and the account and store pages in
// the real window against the simulated agent, on a device whose onboarding is still pending.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { secureDnsOutage } from "../agent-sim/data/scenarios.mjs";
import { closeDialog } from "./support/dialogs.mjs";
import { typeInto as type } from "./support/elements.mjs";
import { limits, pollUntil } from "./support/poll.mjs";
import { launchAgainst } from "./support/program.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { click, waitForPage } from "./support/suite-pages.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { TrayMenu } from "./support/tray.mjs";

const user = "ops.lead@warderlyn.test";
const syncPaths = [
  "/metrics/summary",
  "/v1/local-agent/account/summary",
  "/v1/local-agent/network-security/secure-dns/summary",
  "/v1/local-agent/expertise",
  "/v1/local-agent/profiles/catalog",
];

const deckCounters = () => ({
  state: document.getElementById("ops-sync-state").textContent,
  success: Number(document.getElementById("ops-sync-success").textContent),
  failure: Number(document.getElementById("ops-sync-failure").textContent),
  dns: document.getElementById("ops-dns-state").textContent,
});

const finishedCycles = async (session) => {
  const { success, failure } = await session.execute(deckCounters);
  return success + failure;
};

describe("operations deck, sync and onboarding in the window", () => {
  const { sim, app } = useProgramWithAgent({
    start: async (sim) => {
      await sim.control.onboardingPending();
      return launchAgainst(sim);
    },
  });
  before(() => signIn(app.session, user));

  test("onboarding: the modal opens after sign-in, typed text survives two syncs, Apply completes it", async () => {
    await app.session.waitFor(() => !document.getElementById("desktop-onboarding-modal").hidden, {
      message: "onboarding modal shown",
    });
    await app.session.waitFor(() => document.fonts.status === "loaded", { message: "fonts" });
    await screenshot(app.session, "onboarding-modal.png");

    await type(app.session, "#desktop-onboarding-role-title", "Incident commander");
    await type(app.session, "#desktop-onboarding-notes", "Quiet alerts during drills");
    await click(app.session, "#desktop-onboarding-goals label:first-child span");
    const cyclesBefore = await finishedCycles(app.session);
    // Each sync cycle reloads what the modal shows.
    await pollUntil(async () => (await finishedCycles(app.session)) >= cyclesBefore + 2, {
      timeout: limits.long,
      interval: 250,
      message: "two sync cycles",
    });
    const form = await app.session.execute(() => ({
      shown: !document.getElementById("desktop-onboarding-modal").hidden,
      title: document.getElementById("desktop-onboarding-role-title").value,
      notes: document.getElementById("desktop-onboarding-notes").value,
      goals: [...document.querySelectorAll("#desktop-onboarding-goals input:checked")].map((box) => box.value),
    }));
    assert.deepEqual(form, {
      shown: true,
      title: "Incident commander",
      notes: "Quiet alerts during drills",
      goals: ["protect_devices", "incident_response", "developer_integrations"],
    });

    await sim.control.clearLog();
    await click(app.session, "#desktop-onboarding-apply-btn");
    await app.session.waitFor(() => document.getElementById("desktop-onboarding-modal").hidden, {
      message: "modal closed after applying",
    });
    const [sent] = (await sim.control.log()).filter(
      (entry) => entry.method === "POST" && entry.path === "/v1/local-agent/onboarding/complete",
    );
    const body = JSON.parse(sent.body.utf8);
    assert.deepEqual(
      [body.version, body.expertise_level, body.apply_recommended_profile, body.source_surface, body.current_step],
      [3, "guided", true, "desktop", "launch"],
    );
    assert.deepEqual(
      [body.profile.role_title, body.profile.notes, body.profile.goals],
      [
        "Incident commander",
        "Quiet alerts during drills",
        ["protect_devices", "incident_response", "developer_integrations"],
      ],
    );
    assert.equal((await sim.control.state()).core.experience.onboarding_completed, true);
    assert.equal(
      await app.session.execute(() => document.getElementById("notice").textContent),
      "Desktop onboarding applied.",
    );
    const stored = await app.session.execute(() =>
      JSON.parse(window.localStorage.getItem("warderlyn.desktop.preferences.v2")),
    );
    assert.deepEqual([stored.onboardingCompleted, stored.onboardingVersion], [true, 3]);

    // The next cycles find it applied: the modal stays closed.
    const cycles = await finishedCycles(app.session);
    await pollUntil(async () => (await finishedCycles(app.session)) > cycles, {
      message: "a sync after applying",
    });
    assert.deepEqual(
      await app.session.execute(() => [
        document.getElementById("desktop-onboarding-modal").hidden,
        document.getElementById("expertise-state").textContent,
      ]),
      [true, "Guided • onboarding complete • v3"],
    );
  });

  test("a sync cycle sends its five reads one after another, in order", async () => {
    // The menu-bar menu's account item shows the deck (its sidebar toggle is an expert control).
    const menu = await TrayMenu.find({ home: app.home });
    menu.click(menu.items().find((item) => item.label.startsWith("Account: ")).label);
    await app.session.waitFor(() => !document.getElementById("ops-stage").hidden, { message: "deck shown" });
    await sim.control.clearLog();
    await click(app.session, "#ops-refresh-btn");
    // Timer-driven cycles may run beside this one; one of them has its five reads side by side.
    const window = await pollUntil(
      async () => {
        const paths = (await sim.control.log())
          .filter((entry) => entry.server === "agent" && syncPaths.includes(entry.path))
          .map((entry) => entry.path);
        return paths.some((_, i) => syncPaths.every((path, k) => paths[i + k] === path)) && paths;
      },
      { message: "the five reads of one cycle in order" },
    );
    assert.ok(window.length >= 5);
    await app.session.waitFor(
      () => document.getElementById("ops-action-output").textContent.startsWith("Ops deck refreshed."),
      {
        message: "refresh reported",
      },
    );
    // A timer-driven cycle may have begun since: read the deck once no cycle is running.
    await app.session.waitFor(() => document.getElementById("ops-sync-state").textContent !== "syncing", {
      message: "no sync cycle running",
    });
    const deck = await app.session.execute(() =>
      Object.fromEntries(
        [
          "ops-auth-state",
          "ops-auth-meta",
          "ops-account-tier",
          "ops-account-entitlements",
          "ops-connected-state",
          "ops-sync-state",
        ].map((id) => [id, document.getElementById(id).textContent]),
      ),
    );
    assert.deepEqual(deck, {
      "ops-auth-state": "Authenticated",
      "ops-auth-meta": "Credentials",
      "ops-account-tier": "Deluxe",
      "ops-account-entitlements": "3",
      "ops-connected-state": "Idle",
      "ops-sync-state": "healthy",
    });
    await screenshot(app.session, "ops-deck.png");
  });

  test("secure DNS failing while the rest answers: degraded, and only the failure counter grows", async () => {
    const before = await app.session.execute(deckCounters);
    const outage = await sim.control.scenario(secureDnsOutage);
    try {
      const degraded = await app.session.waitFor(
        (failures) => {
          const shown = {
            state: document.getElementById("ops-sync-state").textContent,
            failure: Number(document.getElementById("ops-sync-failure").textContent),
          };
          return shown.state === "degraded" && shown.failure > failures && shown;
        },
        { message: "a degraded cycle" },
        before.failure,
      );
      const counted = await app.session.execute(deckCounters);
      await pollUntil(async () => (await app.session.execute(deckCounters)).failure >= degraded.failure + 1, {
        message: "another degraded cycle",
      });
      const after = await app.session.execute(deckCounters);
      assert.equal(after.state, "degraded");
      assert.equal(after.success, counted.success, "no cycle counted healthy during the outage");
      // DNS protection falls back to the metrics' flag.
      assert.equal(after.dns, "Enabled");
      const log = await sim.control.log();
      assert.ok(log.some((entry) => entry.path === secureDnsOutage.path));
      await screenshot(app.session, "ops-deck-degraded.png");
    } finally {
      await sim.control.removeScenario(outage.id);
    }
    await app.session.waitFor(() => document.getElementById("ops-sync-state").textContent === "healthy", {
      message: "healthy again",
    });
    assert.equal((await app.session.execute(deckCounters)).dns, "Enabled • Enforce • 118 rules • DNSSEC");
  });

  test("the account page shows the agent's figures and follows the next sync", async () => {
    const account = await sim.control.scenario({
      server: "agent",
      method: "GET",
      path: "/v1/local-agent/account/summary",
      json: {
        subscription: { status: "past_due", tier: "pro" },
        plan: { key: "plus", tier: "pro", name: "Warderlyn Plus" },
        entitlements: ["secure_routing", "identity_monitor"],
        credit_balance_cents: 1234,
        contact_email: user,
        extension_profile: null,
        sync_provider: "iCloud",
      },
    });
    try {
      await app.session.execute(() => (window.location.hash = "#/suite/account"));
      await waitForPage(app.session, "Ops Lead");
      const shown = await app.session.waitFor(
        () => {
          const host = document.getElementById("suite-page-host");
          const rows = [...host.querySelectorAll(".suite-table-row")].map((row) =>
            [...row.children].map((cell) => cell.textContent.trim()).join(" "),
          );
          return (
            rows.includes("Credits $12.34 credit balance") && {
              email: host.querySelector(".suite-page-head p").textContent,
              badge: host.querySelector(".suite-page-head .suite-badge").textContent,
              plan: host.querySelector(".account-hero h3").textContent,
              label: host.querySelector(".account-hero p").textContent,
              rows,
            }
          );
        },
        { message: "the account summary's figures" },
      );
      assert.deepEqual(shown, {
        email: user,
        badge: "Past Due",
        plan: "Warderlyn Plus",
        label: "Warderlyn Plus • Past Due",
        rows: [
          "Subscription Open",
          "Profile settings Open",
          "Billing information See more",
          "Manage devices Open",
          "Credits $12.34 credit balance",
          "Sign out Sign out",
        ],
      });
      await screenshot(app.session, "suite-account.png");
      await click(app.session, "#suite-page-host [data-page='account-subscription']");
      await waitForPage(app.session, "Subscription");
      const rows = await app.session.execute(() =>
        [...document.querySelectorAll("#suite-page-host .suite-list-row")].map((row) =>
          [...row.children].map((cell) => cell.textContent.trim()).join(" "),
        ),
      );
      assert.deepEqual(rows, [
        "Plan Warderlyn Plus",
        "Status Past Due",
        "Seat usage 1 protected Mac",
        "Upgrade path Review Plus",
      ]);
      // The deck behind the suite is drawn once the suite closes; it takes the summary from its
      // own sync cycle, which may come after the page's load.
      await click(app.session, "#suite-back-to-vpn");
      const figures = (ids) => ids.map((id) => document.getElementById(id).textContent);
      await app.session.waitFor(
        (ids, wanted) => ids.map((id) => document.getElementById(id).textContent).join(" | ") === wanted,
        { message: "the deck's account figures", seen: figures },
        ["ops-account-tier", "ops-account-credits", "ops-account-entitlements", "ops-account-provider"],
        ["Pro", "$12.34", "2", "iCloud"].join(" | "),
      );
    } finally {
      await sim.control.removeScenario(account.id);
    }
  });

  test("the store: its first slide, then the second by a real click", async () => {
    await app.session.execute(() => (window.location.hash = "#/suite/store"));
    await waitForPage(app.session, "Store");
    await screenshot(app.session, "suite-store.png");
    await click(app.session, "#suite-page-host [data-suite-action='store-next']");
    const titles = await app.session.waitFor(() => {
      const shown = [...document.querySelectorAll("#suite-page-host .suite-store-card h4")].map(
        (node) => node.textContent,
      );
      return shown[0] === "Privacy Monitor" && shown;
    });
    assert.deepEqual(titles, ["Privacy Monitor", "Remote Tune-up", "Home Title Watch"]);
    await click(app.session, "#suite-page-host [data-item='privacy-monitor']");
    await app.session.waitFor(
      () =>
        JSON.parse(window.localStorage.getItem("warderlyn.desktop.suite.v3")).inbox[0]?.title ===
        "Privacy Monitor enabled",
      {
        message: "the store's item in the stored inbox",
        seen: () => JSON.parse(window.localStorage.getItem("warderlyn.desktop.suite.v3")).inbox[0] ?? null,
      },
    );
  });

  test("export copies the JSON summary; sign-out asks first and signs out only on yes", async () => {
    const menu = await TrayMenu.find({ home: app.home });
    menu.click(menu.items().find((item) => item.label.startsWith("Account: ")).label);
    await app.session.waitFor(() => !document.getElementById("ops-stage").hidden, { message: "deck shown" });
    await click(app.session, "#ops-action-export-btn");
    await app.session.waitFor(
      () => document.getElementById("ops-action-output").textContent === "Diagnostics copied to clipboard as JSON.",
      { message: "export reported" },
    );
    const copied = JSON.parse(await app.session.execute(() => navigator.clipboard.readText()));
    assert.deepEqual(Object.keys(copied), ["generatedAt", "route", "auth", "experience", "backend"]);
    assert.deepEqual(copied.auth.gatePassed, true);
    assert.deepEqual(copied.experience.onboardingCompleted, true);

    const question = "Sign out now? This will clear local session state and return to the welcome screen.";
    await click(app.session, "#ops-action-signout-btn");
    assert.equal(await closeDialog(app.session, false), question);
    await app.session.waitFor(
      () => document.getElementById("ops-action-output").textContent === "Sign out cancelled.",
      { message: "sign-out cancelled" },
    );
    assert.equal((await sim.control.state()).core.session?.email, user);

    await click(app.session, "#ops-action-signout-btn");
    assert.equal(await closeDialog(app.session, true), question);
    await app.session.waitFor(() => !document.getElementById("auth-gate").hidden, { message: "signed out" });
    assert.equal((await sim.control.state()).core.session, null);
  });
});
