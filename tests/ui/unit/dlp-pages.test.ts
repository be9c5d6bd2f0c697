// The Data Loss Prevention page and its suite operations, against a stand-in suite API.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { DlpIncident, DlpPolicyVersion, DlpState } from "../../../ui/src/contracts/suite/dlp";
import { dlpPageHtml } from "../../../ui/src/suite/dlp/dlp-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const incident = (id: string, overrides: Partial<DlpIncident> = {}): DlpIncident => ({
  id,
  title: `Incident ${id}`,
  detail: "A transfer was held.",
  decision: "warn",
  severity: "medium",
  status: "open",
  destination_type: "domain",
  destination_value: "drop.example",
  updated_at: "2026-03-02T10:00:00Z",
  ...overrides,
});

const version = (number: number, overrides: Partial<DlpPolicyVersion> = {}): DlpPolicyVersion => ({
  version: number,
  is_current: false,
  mode: "monitor",
  allowlist_count: 1,
  restricted_action_count: 2,
  policy_hash: "0123456789abcdef",
  updated_at: "2026-03-01T10:00:00Z",
  ...overrides,
});

const policyReply = (policy: Json = {}): Json => ({
  version: 6,
  updated_at: "2026-03-02T10:00:00Z",
  policy: {
    mode: "monitor",
    thresholds: { warn: 40, block: 70, quarantine: 90 },
    destination_controls: { require_approval_for_external: true, allowlist: [] },
    hard_blocks: { restricted_disallowed_actions: [], unencrypted_sensitive_data: false },
    ...policy,
  },
});

const dlpState = (overrides: Partial<DlpState> = {}): DlpState => ({
  policy: policyReply(),
  versions: [],
  incidents: [],
  ...overrides,
});

async function dlpPage(loaded: DlpState | (() => Promise<DlpState>), api: Record<string, unknown> = {}) {
  const load = typeof loaded === "function" ? loaded : async () => loaded;
  const suite = await startSuite({ api: { loadDlpState: load, ...api } });
  suite.controller.open("data-loss-prevention");
  await vi.waitFor(() => expect(suite.state.dlpLoading).toBe(false));
  return suite;
}

describe("the DLP status line", () => {
  test.each([
    [
      "no policy",
      dlpState({ policy: null }),
      "Data Loss Prevention will finish loading after Desktop Protection reconnects.",
    ],
    [
      "held verdicts among the active incidents",
      dlpState({
        incidents: [
          incident("a", { decision: "block" }),
          incident("b", { decision: "quarantine", status: "acknowledged" }),
          incident("c", { decision: "block", status: "resolved" }),
          incident("d"),
        ],
      }),
      "DLP is holding 2 block or quarantine verdict(s) for review.",
    ],
    [
      "active incidents only",
      dlpState({ incidents: [incident("a"), incident("b", { status: "" })] }),
      "DLP has 2 active incident(s) waiting for triage.",
    ],
    [
      "an enforcing policy",
      dlpState({ policy: policyReply({ mode: "enforce" }), incidents: [incident("a", { status: "resolved" })] }),
      "DLP is enforcing data-transfer guardrails for this account.",
    ],
    ["a monitoring policy", dlpState(), "DLP is observing risky data-transfer paths in monitor mode."],
  ])("with %s", async (_case, loaded, message) => {
    const suite = await dlpPage(loaded);
    expect(suite.state.dlpMessage).toBe(message);
  });

  test("a failed load replaces only a placeholder line; versions and incidents are kept in their orders", async () => {
    let fail = true;
    const loaded = dlpState({
      versions: [version(4), version(6, { is_current: true }), version(5)],
      incidents: [
        incident("old", { updated_at: "2026-03-01T00:00:00Z" }),
        incident("new", { updated_at: "2026-03-03T00:00:00Z" }),
      ],
    });
    const suite = await dlpPage(async () => (fail ? Promise.reject("local-agent unavailable") : loaded));
    expect(suite.state.dlpMessage).toBe(
      "Data Loss Prevention is temporarily unavailable. Refresh Desktop health and try again.",
    );
    fail = false;
    await suite.click("[data-suite-action='dlp-refresh']");
    expect(suite.state.dlpVersions.map((entry) => entry.version)).toEqual([6, 5, 4]);
    expect(suite.state.dlpIncidents.map((entry) => entry.id)).toEqual(["new", "old"]);
    fail = true;
    await suite.click("[data-suite-action='dlp-refresh']");
    expect(suite.state.dlpMessage).toBe("DLP has 2 active incident(s) waiting for triage.");
  });
});

describe("DLP changes from the page", () => {
  const reloaded = async () => dlpState();

  test.each([
    [
      "dlp-cycle-mode",
      "cycleDlpMode",
      policyReply(),
      [
        "DLP moved to Enforce mode.",
        "DLP mode updated",
        "DLP enforcement moved to Enforce mode for this account.",
        "success",
      ],
    ],
    [
      "dlp-cycle-mode",
      "cycleDlpMode",
      policyReply({ mode: "audit" }),
      [
        "DLP moved to Monitor mode.",
        "DLP mode updated",
        "DLP enforcement moved to Monitor mode for this account.",
        "info",
      ],
    ],
    [
      "dlp-toggle-approval",
      "toggleDlpRequireApprovalForExternal",
      policyReply(),
      [
        "External approval is no longer required by DLP.",
        "DLP approval control updated",
        "External destinations can proceed without approval when other DLP controls allow them.",
        "info",
      ],
    ],
    [
      "dlp-toggle-approval",
      "toggleDlpRequireApprovalForExternal",
      policyReply({ destination_controls: {} }),
      [
        "External approval is now required by DLP.",
        "DLP approval control updated",
        "External destinations now require approval before DLP allows them.",
        "info",
      ],
    ],
  ])(
    "%s with the policy as shown says what changed",
    async (action, member, policy, [message, title, detail, tone]) => {
      const suite = await dlpPage(dlpState({ policy }), { [member]: reloaded });
      await suite.click(`[data-suite-action='${action}']`);
      expect(suite.state.dlpMessage).toBe(message);
      expect(suite.state.activity[0]).toMatchObject({ title, detail, tone, ctaPage: "data-loss-prevention" });
    },
  );

  test("an allowlist answer is a domain, or an e-mail address when it holds an @; cancelled or blank adds nothing", async () => {
    const calls: unknown[][] = [];
    const suite = await dlpPage(dlpState(), {
      addDlpAllowlistEntry: async (...args: unknown[]) => (calls.push(args), dlpState()),
    });
    const prompt = vi.spyOn(window, "prompt");
    for (const answer of [null, "   ", "  legal@partner.example ", "partner.example"]) {
      prompt.mockReturnValueOnce(answer);
      await suite.click("[data-suite-action='dlp-add-allowlist']");
    }
    expect(prompt.mock.calls[0]).toEqual([
      "Add a trusted DLP destination. Use a domain or email address.",
      "partner-share.example.com",
    ]);
    expect(calls).toEqual([
      ["legal@partner.example", "email"],
      ["partner.example", "domain"],
    ]);
    expect(suite.state.dlpMessage).toBe("partner.example was added to the DLP allowlist.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "DLP allowlist updated",
      detail: "partner.example is now approved for trusted DLP transfers.",
      tone: "success",
    });
  });

  test("a restore needs a positive version; an incident move needs a known id and a known status", async () => {
    const rollbacks: unknown[] = [];
    const moves: unknown[][] = [];
    const loaded = dlpState({ incidents: [incident("i-1", { title: "Payroll export" })] });
    const suite = await dlpPage(loaded, {
      rollbackDlpPolicy: async (target: unknown) => (rollbacks.push(target), loaded),
      updateDlpIncidentStatus: async (...args: unknown[]) => (moves.push(args), loaded),
    });
    const { actionHandlers } = suite.registry;
    const element = document.createElement("button");
    for (const value of ["0", "-2", "abc", "", "Infinity"])
      await actionHandlers["dlp-rollback"]!({ version: value }, element);
    await actionHandlers["dlp-rollback"]!({}, element);
    await actionHandlers["dlp-rollback"]!({ version: "4" }, element);
    expect(rollbacks).toEqual([4]);
    expect(suite.state.activity[0]).toMatchObject({
      title: "DLP policy restored",
      detail: "Version 4 was promoted into the active DLP policy history.",
      tone: "info",
    });

    await actionHandlers["dlp-incident-status"]!({ id: "i-1", status: "open" }, element);
    await actionHandlers["dlp-incident-status"]!({ id: "i-9", status: "resolved" }, element);
    await actionHandlers["dlp-incident-status"]!({ id: "i-1", status: "acknowledged" }, element);
    await actionHandlers["dlp-incident-status"]!({ id: "i-1", status: "resolved" }, element);
    expect(moves).toEqual([
      ["i-1", "acknowledged", "Acknowledged from the desktop DLP workspace."],
      ["i-1", "resolved", "Resolved from the desktop DLP workspace."],
    ]);
    expect(suite.state.dlpMessage).toBe("DLP incident moved to Resolved.");
    expect(suite.state.activity[0]).toMatchObject({ detail: "Payroll export is now resolved.", tone: "success" });
    expect(suite.state.activity[1]).toMatchObject({ detail: "Payroll export is now acknowledged.", tone: "info" });
  });

  test("a refused change keeps the state and says it could not save", async () => {
    const suite = await dlpPage(dlpState(), { cycleDlpMode: () => Promise.reject("version_conflict") });
    const before = suite.state.dlpPolicy;
    await suite.click("[data-suite-action='dlp-cycle-mode']");
    expect(suite.state.dlpMessage).toBe(
      "Data Loss Prevention could not save that update. Check your connection and try again.",
    );
    expect(suite.state.dlpPolicy).toBe(before);
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

describe("a DLP evaluation from the page", () => {
  async function evaluation(reply: () => Promise<unknown>, load?: () => Promise<DlpState>) {
    const requests: Json[] = [];
    const suite = await dlpPage(load ?? (async () => dlpState()), {
      evaluateDlp: async (request: Json) => (requests.push(request), reply()),
    });
    return { suite, requests };
  }

  test("a risky upload to the typed destination goes out, and its verdict is logged", async () => {
    vi.spyOn(window, "prompt").mockReturnValue("  uploads@drop.example ");
    const { suite, requests } = await evaluation(async () => ({
      idempotent_replay: false,
      policy_version: 6,
      results: [{ decision: "quarantine", risk_score: 85, severity: "critical", reasons: ["Restricted data."] }],
    }));
    suite.state.selectedScamDevice = "Travel Mac";
    await suite.click("[data-suite-action='dlp-run-evaluation']");
    expect(requests).toHaveLength(1);
    const [request] = requests;
    expect(request!.idempotency_key).toMatch(/^dlp-eval-/);
    const [transfer] = request!.transfers as Json[];
    expect(transfer!.id).toMatch(/^dlp-transfer-/);
    expect(transfer).toMatchObject({
      action: "upload",
      sensitivity: "restricted",
      destination: { type: "email", value: "uploads@drop.example", trust: "external" },
      context: {
        managed_device: true,
        encrypted_channel: false,
        actor_risk: 76,
        bytes: 786432,
        contains_source_code: true,
      },
      metadata: { source: "desktop_suite", selected_device: "Travel Mac" },
    });
    expect(suite.state.dlpMessage).toBe("DLP transfer evaluation completed.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "DLP evaluation completed",
      detail: "Quarantine verdict at 85 risk for uploads@drop.example.",
      tone: "warn",
    });
    const card = [...suite.host.querySelectorAll(".suite-card-list")].find((node) =>
      node.textContent?.includes("Latest evaluation"),
    )!;
    expect(card.textContent).toContain("Risk 85 · Critical severity · policy v6");
    expect(card.textContent).toContain("Restricted data.");
  });

  test.each([
    [
      { idempotent_replay: true, results: [{ decision: "allow", risk_score: 5 }] },
      "DLP replayed the stored transfer assessment.",
      "Allow verdict at 5 risk for drop.example.",
      "success",
    ],
    [{ results: [] }, "DLP transfer evaluation completed.", "DLP evaluated drop.example.", "warn"],
  ])("a reply %j is worded as such", async (reply, message, detail, tone) => {
    vi.spyOn(window, "prompt").mockReturnValue("drop.example");
    const { suite } = await evaluation(async () => reply);
    await suite.click("[data-suite-action='dlp-run-evaluation']");
    expect(suite.state.dlpMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({ detail, tone });
  });

  test("a cancelled prompt checks nothing; a failed check says so; a failed reload keeps the verdict and its entry", async () => {
    const prompt = vi.spyOn(window, "prompt").mockReturnValue(null);
    const failing = await evaluation(() => Promise.reject("local-agent unavailable"));
    await failing.suite.click("[data-suite-action='dlp-run-evaluation']");
    expect(failing.requests).toEqual([]);
    prompt.mockReturnValue("drop.example");
    await failing.suite.click("[data-suite-action='dlp-run-evaluation']");
    expect(failing.suite.state.dlpMessage).toBe(
      "Data Loss Prevention could not finish that check. Check your connection and try again.",
    );
    expect(failing.suite.state.dlpLoading).toBe(false);

    let loads = 0;
    const reloadFails = await evaluation(
      async () => ({ results: [{ decision: "block", risk_score: 80 }] }),
      async () => (loads++ === 0 ? dlpState() : Promise.reject("local-agent unavailable")),
    );
    await reloadFails.suite.click("[data-suite-action='dlp-run-evaluation']");
    expect(reloadFails.suite.state.dlpLatestEvaluation).toMatchObject({ results: [{ decision: "block" }] });
    expect(reloadFails.suite.state.activity[0]!.title).toBe("DLP evaluation completed");
    expect(reloadFails.suite.state.dlpMessage).toBe("DLP is observing risky data-transfer paths in monitor mode.");
  });
});

describe("the DLP page", () => {
  test("without a policy the mode reads Unknown and every posture button waits", () => {
    const host = renderPage(dlpPageHtml, pageState());
    expect(texts(host, ".suite-pill")).toEqual(["Unknown mode", "Policy v--"]);
    for (const action of ["dlp-cycle-mode", "dlp-toggle-approval", "dlp-add-allowlist"])
      expect(host.querySelector<HTMLButtonElement>(`[data-suite-action='${action}']`)!.disabled).toBe(true);
    expect(host.textContent).toContain("Awaiting DLP policy sync.");
    expect(host.textContent).toContain("Thresholds load with the active policy.");
  });

  test("incidents offer Acknowledge only while open and Resolve until resolved, badged by severity", () => {
    const host = renderPage(
      dlpPageHtml,
      pageState({
        dlpPolicy: policyReply(),
        dlpIncidents: [
          incident("a", { severity: "critical" }),
          incident("b", { status: "acknowledged", severity: "high" }),
          incident("c", { status: "resolved", severity: "critical" }),
          incident("d", { severity: "low", destination_type: "api_endpoint" }),
        ],
      }),
    );
    const buttons = [...host.querySelectorAll<HTMLButtonElement>("[data-suite-action='dlp-incident-status']")].map(
      (button) => [button.dataset.id, button.dataset.status, button.disabled],
    );
    expect(buttons).toEqual([
      ["a", "acknowledged", false],
      ["a", "resolved", false],
      ["b", "acknowledged", true],
      ["b", "resolved", false],
      ["c", "acknowledged", true],
      ["c", "resolved", true],
      ["d", "acknowledged", false],
      ["d", "resolved", false],
    ]);
    const badges = [...host.querySelectorAll(".suite-card-list .suite-badge")]
      .filter((badge) => ["Open", "Acknowledged", "Resolved"].includes(badge.textContent ?? ""))
      .map((badge) => badge.classList.contains("subscribed"));
    expect(badges).toEqual([false, false, true, true]);
    expect(host.textContent).toContain("API endpoint drop.example");
    expect(texts(host, ".suite-three-col p")[0]).toBe("3 active · 1 resolved");
  });

  test("history shows six versions with a restore for each past one, and the newest past one up front", () => {
    const versions = [8, 7, 6, 5, 4, 3, 2].map((number) => version(number, { is_current: number === 8 }));
    const host = renderPage(
      dlpPageHtml,
      pageState({ dlpPolicy: policyReply(), dlpVersions: versions, dlpLoading: true }),
    );
    const restores = [...host.querySelectorAll<HTMLButtonElement>("[data-suite-action='dlp-rollback']")];
    expect(restores.map((button) => button.dataset.version)).toEqual(["7", "7", "6", "5", "4", "3"]);
    expect(restores.every((button) => button.disabled)).toBe(true);
    expect(host.textContent).toContain("Hash 0123456789 · updated");
    expect(host.textContent).toContain("Version 7 · Monitor mode · ");
  });

  test("agent texts stay text on the page", () => {
    const host = renderPage(
      dlpPageHtml,
      pageState({
        dlpMessage: hostile,
        dlpPolicy: {
          version: hostile,
          policy: {
            mode: hostile,
            hard_blocks: { restricted_disallowed_actions: [hostile] },
            destination_controls: { allowlist: [{ type: hostile, value: hostile }] },
          },
        },
        dlpIncidents: [incident(hostile, { title: hostile, detail: hostile, destination_value: hostile })],
        dlpVersions: [version(3, { policy_hash: hostile, mode: hostile })],
        dlpLatestEvaluation: { results: [{ decision: hostile, reasons: [hostile] }] },
      }),
    );
    expect(injectedNodes(host)).toEqual([]);
  });
});
