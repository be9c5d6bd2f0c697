// Breach Protection: the adapter's two list calls and the prompt action, the display order and
// status line, and the Identity page's cards drawn from state.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { IdentitySuiteMembers } from "../../../ui/src/contracts/suite/identity";
import { identityPageHtml } from "../../../ui/src/suite/identity/identity-page";
import { freshModules, installBridge } from "./support/page";
import { pageState, pageView, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const finding = (id: string, status: string, severity: string, risk: number, detected: string, extra = {}) => ({
  id,
  status,
  severity,
  risk_score: risk,
  last_detected_at: detected,
  title: `Finding ${id}`,
  detail: `Detail ${id}`,
  account_reference_label: null,
  signals: [],
  ...extra,
});
const prompt = (id: string, status: string, severity: string, risk: number, expires: string, extra = {}) => ({
  id,
  status,
  severity,
  risk_score: risk,
  expires_at: expires,
  account_reference_label: `Account ${id}`,
  guidance: [],
  ...extra,
});

describe("breach protection adapter", () => {
  async function identityMembers(replies: Record<string, unknown>) {
    freshModules();
    const bridge = installBridge(replies);
    await import("../../../ui/src/adapters/identity");
    const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
    return { bridge, api: suiteApiMembers as IdentitySuiteMembers };
  }

  test("both lists are asked for with status all and limit 40; odd replies give empty lists", async () => {
    const { bridge, api } = await identityMembers({
      agent_breach_credential_compromises: { findings: [{ id: "f1" }, "junk", null, ["x"]] },
      agent_breach_credential_rotation_prompts: { prompts: "none" },
    });
    expect(await api.loadBreachProtectionState()).toEqual({ findings: [{ id: "f1" }], prompts: [] });
    expect(bridge.calls).toEqual([
      { cmd: "agent_breach_credential_compromises", args: { query: { status: "all", limit: 40 } } },
      { cmd: "agent_breach_credential_rotation_prompts", args: { query: { status: "all", limit: 40 } } },
    ]);
  });

  test("a prompt action is sent, then both lists are loaded again; a failing list rejects the whole", async () => {
    const { bridge, api } = await identityMembers({
      agent_breach_credential_rotation_prompt_action: { prompt: {} },
      agent_breach_credential_compromises: { findings: [] },
      agent_breach_credential_rotation_prompts: { prompts: [{ id: "p1" }] },
    });
    expect(await api.applyBreachPromptAction("p/1", "dismiss")).toEqual({ findings: [], prompts: [{ id: "p1" }] });
    expect(bridge.calls[0]).toEqual({
      cmd: "agent_breach_credential_rotation_prompt_action",
      args: { promptId: "p/1", request: { action: "dismiss" } },
    });
    expect(bridge.names().slice(1).sort()).toEqual([
      "agent_breach_credential_compromises",
      "agent_breach_credential_rotation_prompts",
    ]);
    bridge.replies.agent_breach_credential_rotation_prompts = new Error("local-agent error (503 Service Unavailable)");
    await expect(api.loadBreachProtectionState()).rejects.toBe("local-agent error (503 Service Unavailable)");
  });
});

/** The suite with a breach agent whose lists a test may change; `fail` makes every call reject. */
async function identitySuite(findings: unknown[], prompts: unknown[]) {
  const agent = { findings, prompts, fail: false, actions: [] as [string, string][] };
  const load = async () => {
    if (agent.fail) throw "local-agent unavailable";
    return { findings: structuredClone(agent.findings), prompts: structuredClone(agent.prompts) } as never;
  };
  const suite = await startSuite({
    api: {
      loadBreachProtectionState: load,
      applyBreachPromptAction: async (id: string, action: string) => {
        agent.actions.push([id, action]);
        return load();
      },
      getAccountProfile: () => ({ email: "jo@example.com" }),
    },
  });
  suite.controller.open("identity");
  await suite.click("[data-suite-action='breach-refresh']");
  return Object.assign(suite, { agent });
}

describe("breach order and status line", () => {
  test("findings by status, then severity, risk and newest detection; prompts by status, severity, risk and earliest due", async () => {
    const suite = await identitySuite(
      [
        finding("resolved", "resolved", "critical", 99, "2026-03-09T00:00:00Z"),
        finding("old", "open", "high", 70, "2026-01-01T00:00:00Z"),
        finding("monitor", "monitoring", "critical", 95, "2026-03-01T00:00:00Z"),
        finding("new", "open", "high", 70, "2026-02-01T00:00:00Z"),
        finding("odd", "weird", "low", 1, "x"),
        finding("risky", "open", "high", 80, "2025-01-01T00:00:00Z"),
        finding("critical", "open", "critical", 10, "2025-01-01T00:00:00Z"),
      ],
      [
        prompt("expired", "expired", "critical", 99, "2026-01-01T00:00:00Z"),
        prompt("later", "pending", "high", 60, "2026-06-01T00:00:00Z"),
        prompt("ack", "acknowledged", "critical", 90, "2026-02-01T00:00:00Z"),
        prompt("sooner", "pending", "high", 60, "2026-04-01T00:00:00Z"),
        prompt("low", "pending", "low", 90, "2026-01-01T00:00:00Z"),
      ],
    );
    expect(suite.state.breachFindings.map((record) => record.id)).toEqual([
      "critical",
      "risky",
      "new",
      "old",
      "monitor",
      "resolved",
      "odd",
    ]);
    expect(suite.state.breachRotationPrompts.map((record) => record.id)).toEqual([
      "sooner",
      "later",
      "low",
      "ack",
      "expired",
    ]);
    expect(suite.state.breachMessage).toBe("Account sooner has a pending rotation prompt.");
  });

  test.each([
    [
      "only resolved findings name the first resolved one as active",
      [
        finding("r1", "resolved", "low", 18, "2026-01-01T00:00:00Z"),
        finding("r2", "resolved", "high", 40, "2026-01-01T00:00:00Z"),
      ],
      [prompt("done", "completed", "high", 1, "2026-01-01T00:00:00Z")],
      "Finding r2 is active at 40% risk.",
    ],
    [
      "an acknowledged prompt without a label",
      [],
      [prompt("p", "acknowledged", "medium", 5, "2026-01-01T00:00:00Z", { account_reference_label: null })],
      "Tracked credential has a acknowledged rotation prompt.",
    ],
    ["nothing", [], [], "Breach Protection is synced and no active credential exposures are open."],
  ])("status line with %s", async (_case, findings, prompts, line) => {
    const suite = await identitySuite(findings, prompts);
    expect(suite.state.breachMessage).toBe(line);
  });

  test("a failed refresh keeps the lists and the line; a failed action shows its sentence", async () => {
    const suite = await identitySuite([finding("f", "open", "high", 70, "")], [prompt("p", "pending", "high", 70, "")]);
    suite.agent.fail = true;
    await suite.click("[data-suite-action='breach-refresh']");
    expect([suite.state.breachFindings.length, suite.state.breachMessage]).toEqual([
      1,
      "Account p has a pending rotation prompt.",
    ]);
    await suite.click("[data-action-type='dismiss']");
    expect(suite.state.breachMessage).toBe(
      "Breach Protection could not save that update. Check your connection and try again.",
    );
    expect(suite.state.breachLoading).toBe(false);
    expect(suite.state.activity[0]?.title).toBe("Protection Center ready");
  });

  test.each([
    ["acknowledge", "Credential rotation prompt acknowledged.", "Credential rotation prompt acknowledged", "success"],
    ["dismiss", "Credential rotation prompt dismissed.", "Credential rotation prompt dismissed", "info"],
    ["complete", "Credential marked as rotated.", "Credential rotation completed", "success"],
  ])("%s: its line, its history entry linked to Identity", async (action, line, title, tone) => {
    const suite = await identitySuite([], [prompt("rp-1", "pending", "high", 70, "2026-05-01T00:00:00Z")]);
    await suite.click(`[data-action-type='${action}']`);
    expect(suite.agent.actions).toEqual([["rp-1", action]]);
    expect(suite.state.breachMessage).toBe(line);
    expect(suite.state.activity[0]).toMatchObject({ title, tone, ctaPage: "identity" });
    expect(suite.state.activity[0]?.detail).toBe(
      action === "complete"
        ? "The linked credential finding moved toward resolution from the desktop identity workspace."
        : "The desktop identity workspace recorded the rotation prompt update.",
    );
  });

  test("an action button with an unknown type or no prompt id does nothing", async () => {
    const suite = await identitySuite([], [prompt("rp-1", "pending", "high", 70, "")]);
    const handler = suite.registry.actionHandlers["breach-prompt-action"]!;
    await handler({ promptId: "rp-1", actionType: "delete" }, suite.host);
    await handler({ actionType: "dismiss" }, suite.host);
    expect(suite.agent.actions).toEqual([]);
  });
});

describe("the Identity page", () => {
  const drawn = (overrides: Parameters<typeof pageState>[0]) =>
    renderPage(
      identityPageHtml,
      pageState(overrides),
      pageView({ account: { ...pageView().account, email: "jo@example.com" } }),
    );

  test("an acknowledged top prompt offers Dismiss and Mark rotated but no Acknowledge", () => {
    const page = drawn({
      breachRotationPrompts: [
        prompt("rp", "acknowledged", "high", 61, "2026-05-01T10:00:00Z", { guidance: ["One.", "Two.", "Three."] }),
      ],
    });
    const actions = [...page.querySelectorAll<HTMLElement>("[data-suite-action='breach-prompt-action']")];
    expect(actions.map((node) => [node.textContent, node.dataset.promptId, node.dataset.actionType])).toEqual([
      ["Dismiss", "rp", "dismiss"],
      ["Mark rotated", "rp", "complete"],
    ]);
    expect(page.textContent).toContain("One. Two.");
    expect(page.textContent).not.toContain("Three.");
    expect(texts(page, ".suite-table-row")).toContain("Risk score61");
  });

  test("a pending prompt adds Acknowledge; every breach button is disabled while loading", () => {
    const page = drawn({
      breachLoading: true,
      breachRotationPrompts: [prompt("rp", "pending", "low", 5, "2026-05-01T10:00:00Z")],
    });
    expect(texts(page, "[data-suite-action='breach-prompt-action']")).toEqual([
      "Acknowledge",
      "Dismiss",
      "Mark rotated",
    ]);
    expect(
      [...page.querySelectorAll<HTMLButtonElement>("[data-suite-action^='breach']")].every((node) => node.disabled),
    ).toBe(true);
    expect(page.querySelector("[data-suite-action='breach-refresh']")?.textContent).toBe("Refreshing...");
  });

  test("the top finding shows its first two signals, its label and risk; without prompts the queue leads to the profile", () => {
    const page = drawn({
      breachFindings: [
        finding("f", "open", "critical", 77, "2026-02-01T10:00:00Z", {
          signals: ["dark_web_hit", "password_reuse", "manual"],
          account_reference_label: "bank login",
        }),
      ],
      passwordVaultEntries: [{ id: "a" }, { id: "b" }],
    });
    expect(page.textContent).toContain("Dark web hit \u2022 Password reuse");
    expect(page.textContent).not.toContain("Manual review");
    expect(page.textContent).toMatch(/bank login \u2022 risk 77 \u2022/);
    expect(page.querySelector(".suite-muted-row.warn")?.textContent).toBe("0 prompt(s) \u2022 1 open finding(s)");
    expect(page.textContent).toContain("No actionable credential rotation prompts are waiting in this workspace.");
    expect(texts(page, ".suite-table-row")).toEqual(
      expect.arrayContaining([
        "Monitoring identityjo@example.com",
        "Highest riskCritical",
        "Password follow-through2 vault entry(s) ready",
        "Next identity actionRun exposure scan",
        "DueClear",
      ]),
    );
  });

  test("recovery readiness follows the vault and the next open work", () => {
    const vaultOnly = drawn({ passwordVaultEnabled: true });
    expect(texts(vaultOnly, ".suite-table-row")).toContain("Password follow-throughVault connected");
    const pending = drawn({ breachRotationPrompts: [prompt("p", "pending", "low", 1, "")] });
    expect(texts(pending, ".suite-table-row")).toEqual(
      expect.arrayContaining([
        "Password follow-throughVault setup pending",
        "Next identity actionClose rotation prompts",
      ]),
    );
    const exposed = drawn({
      darkWebWatchTargets: [{ id: "t", active: true }],
      darkWebAlerts: [
        { id: "a", status: "open", severity: "critical", summary: "Leak", source: "S", occurredAt: "Mar 1" },
      ],
    });
    expect(texts(exposed, ".suite-table-row")).toContain("Next identity actionReview dark web exposures");
    expect(exposed.textContent).toContain("Critical \u2022 S \u2022 Mar 1");
  });
});
