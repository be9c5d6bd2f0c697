// Machine-learning verdicts: their words and cards, the fused scam and phishing verdicts, the
// inbox refresh and the feedback flow, and the adapters' requests.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SuiteApi } from "../../../ui/src/contracts/suite";
import { deferred } from "./support/deferred";
import { freshModules, installBridge, settle } from "./support/page";
import { pageState } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const verdicts = () => import("../../../ui/src/suite/ml-verdicts/verdicts");

function verdict(overrides: Record<string, unknown> = {}) {
  return {
    id: "mlx-1",
    model_family: "phishing",
    model_version: "phish-2",
    subject_type: "email",
    subject_id: "msg-1",
    verdict: "malicious",
    heuristic_score: 80,
    external_model_score: 97,
    final_score: 95,
    confidence: 91,
    feedback_token: "fbk-1",
    explanations: [{ label: "Headline" }, { label: " Second " }, { label: "Third" }, { label: "Fourth" }],
    metadata: { fallback_mode: "none", provider: "p" },
    created_at: "2026-03-02T10:00:00Z",
    ...overrides,
  };
}

const empty = { emptyTitle: "No ML verdicts queued", emptyDetail: "Nothing yet." };

function cards(list: unknown[], options: Record<string, unknown> = {}, state = pageState()) {
  return verdicts().then(({ mlVerdictCardsHtml }) => {
    const host = document.createElement("div");
    host.innerHTML = mlVerdictCardsHtml(state, list, { ...empty, ...options });
    return host;
  });
}

describe("words of a verdict", () => {
  test.each([
    [99.6, "100%"],
    [89.5, "90%"],
    [-3, "0%"],
    [140, "100%"],
    [null, "--"],
    ["95", "--"],
    [Number.NaN, "--"],
  ])("scorePercentText(%j) is %j", async (value, text) => {
    const { scorePercentText } = await verdicts();
    expect(scorePercentText(value)).toBe(text);
  });

  test("verdict labels, family labels and pages, feedback labels", async () => {
    const { mlVerdictLabel, modelFamilyLabel, modelFamilyPage, feedbackActionLabel } = await verdicts();
    expect([" Likely_Scam_Call ", "UNKNOWN", "", null].map(mlVerdictLabel)).toEqual([
      "likely scam call",
      "review",
      "review",
      "review",
    ]);
    expect(
      ["file_reputation", "safe_sms", "quantum_guard", undefined].map((f) => [modelFamilyLabel(f), modelFamilyPage(f)]),
    ).toEqual([
      ["File Reputation", "security-antivirus"],
      ["Safe SMS", "safe-sms"],
      ["File Reputation", "scam-protection"],
      ["File Reputation", "scam-protection"],
    ]);
    expect(
      ["confirm_malicious", "mark_false_positive", "request_review", "dismiss", "other"].map(feedbackActionLabel),
    ).toEqual(["Confirm bad", "False positive", "Request review", "Dismiss", "Dismiss"]);
  });
});

describe("the verdict cards", () => {
  test("a row: title, headline, scores with details, badge, Open and the four feedback buttons", async () => {
    const host = await cards([verdict({ metadata: { fallback_mode: "local_heuristics_only" } })]);
    const row = host.querySelector(".suite-list-row")!;
    expect(row.querySelector("strong")?.textContent).toBe("Phishing Protection \u00b7 malicious \u00b7 95%");
    const [headline, scores] = [...row.querySelectorAll("p")].map((p) => p.textContent);
    expect(headline).toBe("Headline");
    expect(scores).toMatch(
      /^Confidence 91% \u2022 Heuristic 80% \u2022 External 97% \u2022 Second \u2022 Third \u2022 .+ \u2022 msg-1$/,
    );
    expect(row.querySelector(".suite-row-end .suite-badge")?.textContent).toBe("local heuristics only");
    expect(row.querySelector<HTMLElement>(".suite-row-end [data-suite-action='goto']")?.dataset.page).toBe(
      "phishing-protection",
    );
    const buttons = [...row.querySelectorAll<HTMLButtonElement>(".suite-inline-actions .suite-mini-btn")];
    expect(buttons.map((button) => [button.textContent, button.dataset.actionType])).toEqual([
      ["Confirm bad", "confirm_malicious"],
      ["False positive", "mark_false_positive"],
      ["Request review", "request_review"],
      ["Dismiss", "dismiss"],
    ]);
    expect({ ...buttons[0]!.dataset }).toMatchObject({
      suiteAction: "ml-feedback",
      feedbackToken: "fbk-1",
      modelFamily: "phishing",
      modelVersion: "phish-2",
      subjectType: "email",
      subjectId: "msg-1",
    });
  });

  test("placeholders for what a verdict lacks; no badge for none; no buttons without a token", async () => {
    const host = await cards([
      {
        model_family: "mystery",
        subject_type: "sms",
        explanations: [{ label: "Only one" }],
        metadata: { fallback_mode: "none" },
      },
      { subject_type: "url", feedback_token: "", subject_id: null },
    ]);
    const rows = [...host.querySelectorAll(".suite-list-row")];
    expect(rows.map((row) => [...row.querySelectorAll("p")].map((p) => p.textContent))).toEqual([
      ["Only one", "Confidence -- \u2022 Heuristic -- \u2022 External offline"],
      ["url was scored for this device.", "Confidence -- \u2022 Heuristic -- \u2022 External offline"],
    ]);
    expect(rows[0]!.querySelector("strong")?.textContent).toBe("File Reputation \u00b7 review \u00b7 --");
    expect(host.querySelectorAll(".suite-badge, [data-suite-action='ml-feedback']")).toHaveLength(0);
  });

  test("at least one card is drawn, at most the limit; none gives the empty card", async () => {
    const list = [verdict(), verdict({ id: "2" }), verdict({ id: "3" }), verdict({ id: "4" })];
    expect((await cards(list, { limit: 0 })).querySelectorAll(".suite-list-row")).toHaveLength(1);
    expect((await cards(list)).querySelectorAll(".suite-list-row")).toHaveLength(3);
    const none = await cards([]);
    expect(none.querySelector(".suite-empty-card.compact .suite-illustration")?.textContent).toBe("ML");
    expect(none.querySelector("h4")?.textContent).toBe("No ML verdicts queued");
  });

  test("a verdict whose feedback is being sent shows Sending... on its buttons only", async () => {
    const host = await cards(
      [verdict(), verdict({ feedback_token: "fbk-2" })],
      {},
      pageState({ mlFeedbackBusyToken: "fbk-1" }),
    );
    const rows = [...host.querySelectorAll(".suite-list-row")].map((row) =>
      [...row.querySelectorAll<HTMLButtonElement>("[data-suite-action='ml-feedback']")].map((b) => [
        b.textContent,
        b.disabled,
      ]),
    );
    expect(rows[0]).toEqual(Array(4).fill(["Sending...", true]));
    expect(rows[1]!.every(([, disabled]) => disabled === false)).toBe(true);
  });

  test("hostile agent texts stay text, in content and in attributes", async () => {
    const host = await cards([
      verdict({
        model_version: hostile,
        subject_type: hostile,
        subject_id: hostile,
        verdict: hostile,
        feedback_token: hostile,
        explanations: [{ label: hostile }, { label: hostile }],
        metadata: { fallback_mode: hostile },
        created_at: hostile,
      }),
    ]);
    expect(injectedNodes(host)).toEqual([]);
    expect(host.querySelector<HTMLElement>("[data-suite-action='ml-feedback']")?.dataset.feedbackToken).toBe(hostile);
  });
});

describe("fused verdicts", () => {
  const ml = {
    model_version: "scam-1",
    final_score: 72,
    feedback_token: "fbk-scam",
    fallback_mode: "none",
    generated_at: "g",
  };

  test("the scam verdict takes each field from the latest review first, then the first assessment", async () => {
    const { scamMlVerdict, phishingMlVerdict } = await verdicts();
    const state = pageState({
      scamProtectionLatestEvaluation: {
        assessment_id: "as-9",
        result: { verdict: "block" },
        generated_at: "2026-03-01T00:00:00Z",
        ml,
      },
      scamProtectionAssessments: [
        { id: "as-1", surface: "sms", verdict: "allow", created_at: "c", ml: { feedback_token: "old" } },
      ],
    });
    expect(scamMlVerdict(state)).toEqual({
      id: "as-9",
      model_family: "scam_protection",
      model_version: "scam-1",
      subject_type: "sms",
      subject_id: "as-9",
      verdict: "block",
      heuristic_score: undefined,
      external_model_score: undefined,
      final_score: 72,
      confidence: undefined,
      feedback_token: "fbk-scam",
      explanations: [],
      metadata: { fallback_mode: "none", provider: null },
      created_at: "2026-03-01T00:00:00Z",
    });
    const phishing = phishingMlVerdict(pageState({ phishingProtectionAssessments: [{ ml: { feedback_token: "p" } }] }));
    expect(phishing).toMatchObject({
      model_family: "phishing",
      subject_type: "content",
      subject_id: null,
      verdict: null,
    });
    expect(String(phishing!.id)).toMatch(/^phishing-ml-/);
    expect(phishingMlVerdict(pageState({ phishingProtectionAssessments: [{ id: "x" }] }))).toBeNull();
  });
});

describe("the adapters", () => {
  async function mlAdapters(replies: Record<string, unknown>) {
    freshModules();
    const bridge = installBridge(replies);
    await import("../../../ui/src/adapters/ml-verdicts");
    const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
    return { api: suiteApiMembers as SuiteApi, bridge };
  }

  test("explanations are asked for with a limit of 1 to 20; a reply without a list is empty", async () => {
    const { api, bridge } = await mlAdapters({ agent_ml_explanations: { items: "none" } });
    for (const limit of [undefined, 0, 5, 50]) expect(await api.loadMlExplanations(limit)).toEqual([]);
    expect(bridge.calls.map((call) => call.args)).toEqual([{ limit: 8 }, { limit: 1 }, { limit: 5 }, { limit: 20 }]);
  });

  test("feedback leaves out absent and null members and fills the source and metadata", async () => {
    const { api, bridge } = await mlAdapters({ agent_ml_feedback: { queued_review: false } });
    await api.submitMlFeedback({
      action: "dismiss",
      feedback_token: "t",
      model_family: "phishing",
      model_version: null,
      subject_type: null,
      subject_id: null,
    });
    // Every member given and none of them null: the request is the feedback as it stands.
    const full = {
      action: "request_review",
      feedback_token: "t",
      model_family: "safe_sms",
      model_version: "v",
      subject_type: "sms",
      subject_id: 0,
      reason: "looks fine",
      source: "elsewhere",
      metadata: { page: "home" },
    };
    await api.submitMlFeedback(full);
    expect(bridge.calls.map((call) => JSON.stringify(call.args!.request))).toEqual([
      JSON.stringify({
        action: "dismiss",
        feedback_token: "t",
        model_family: "phishing",
        model_version: null,
        source: "desktop_suite",
        metadata: {},
      }),
      JSON.stringify(full),
    ]);
  });
});

describe("the ML inbox in the suite", () => {
  async function inboxSuite(api: Record<string, unknown>, stored: Record<string, unknown> = {}) {
    const suite = await startSuite({ api, stored: { toggles: { expert_mode: true }, ...stored } });
    return suite;
  }

  test.each([
    ["an empty inbox", [], "No recent ML verdicts are queued for this Mac."],
    [
      "critical and fallback verdicts",
      [
        verdict({ final_score: 95 }),
        verdict({ final_score: 90 }),
        verdict({ final_score: 89, external_model_score: null }),
      ],
      "2 critical verdict(s) \u2022 1 degraded fallback decision(s).",
    ],
  ])("a refresh of %s words the status line", async (_case, list, message) => {
    const load = vi.fn(async () => list);
    const suite = await inboxSuite({ loadMlExplanations: load });
    expect(await suite.registry.refreshes.refreshMlInbox!()).toBe(true);
    expect(load).toHaveBeenCalledWith(8);
    expect([suite.state.mlInbox, suite.state.mlInboxMessage, suite.state.mlInboxLoading]).toEqual([
      list,
      message,
      false,
    ]);
  });

  test("a failed refresh keeps the inbox; only a placeholder line becomes the unavailable sentence", async () => {
    const load = vi.fn().mockResolvedValueOnce([verdict()]).mockRejectedValue("local-agent unavailable");
    const suite = await inboxSuite({ loadMlExplanations: load });
    suite.state.mlInboxMessage = "Ready to refresh recent ML verdicts for this Mac.";
    await suite.registry.refreshes.refreshMlInbox!();
    suite.state.mlInboxMessage = "Ready to refresh recent ML verdicts for this Mac.";
    expect(await suite.registry.refreshes.refreshMlInbox!()).toBe(false);
    expect(suite.state.mlInboxMessage).toBe(
      "ML Inbox is temporarily unavailable. Refresh Desktop health and try again.",
    );
    suite.state.mlInboxMessage = "1 critical verdict(s) \u2022 0 degraded fallback decision(s).";
    await suite.registry.refreshes.refreshMlInbox!();
    expect(suite.state.mlInboxMessage).toBe("1 critical verdict(s) \u2022 0 degraded fallback decision(s).");
    expect(suite.state.mlInbox).toHaveLength(1);
  });

  test.each([
    ["request_review", { queued_review: true }, "Request review recorded and queued for analyst review.", "success"],
    ["dismiss", { queued_review: false }, "Dismiss recorded for Phishing Protection.", "info"],
  ])(
    "feedback %s from Home: busy while sent, confirmed even over an empty reload, logged",
    async (action, reply, message, tone) => {
      const sent = deferred<unknown>();
      const submit = vi.fn(() => sent.promise);
      const loads = [[verdict({ subject_id: null })], []];
      const suite = await inboxSuite({ loadMlExplanations: async () => loads.shift() ?? [], submitMlFeedback: submit });
      suite.controller.open("home");
      await settle();
      expect(suite.host.querySelectorAll("[data-suite-action='ml-feedback']")).toHaveLength(4);
      await suite.click(`[data-suite-action='ml-feedback'][data-action-type='${action}']`);
      expect(suite.host.querySelector("[data-suite-action='ml-feedback']")?.textContent).toBe("Sending...");
      sent.resolve(reply);
      await settle();
      expect(suite.state.mlFeedbackBusyToken).toBeNull();
      const request = (submit.mock.calls[0] as unknown[])[0] as Record<string, unknown>;
      expect(request).toEqual({
        action,
        feedback_token: "fbk-1",
        model_family: "phishing",
        model_version: "phish-2",
        subject_type: "email",
        subject_id: null,
        source: "desktop_suite",
        metadata: { page: "home", final_score: 95, confidence: 91 },
      });
      expect("reason" in request).toBe(false);
      expect(suite.state.mlInboxMessage).toBe(message);
      expect(suite.state.activity[0]).toMatchObject({
        title: "ML feedback submitted",
        detail: "Phishing Protection feedback was recorded from the desktop suite.",
        tone,
        ctaPage: "phishing-protection",
      });
    },
  );

  test("failed feedback says so without reloading or logging", async () => {
    const load = vi.fn(async () => [verdict()]);
    const suite = await inboxSuite({
      loadMlExplanations: load,
      submitMlFeedback: () => Promise.reject("local-agent unavailable"),
    });
    await suite.registry.refreshes.refreshMlInbox!();
    load.mockClear();
    await suite.registry.actionHandlers["ml-feedback"]!(
      { actionType: "confirm_malicious", feedbackToken: "fbk-1" },
      suite.host,
    );
    expect(suite.state.mlInboxMessage).toBe("ML feedback could not be submitted. Check your connection and try again.");
    expect([load.mock.calls.length, suite.state.mlFeedbackBusyToken, suite.state.activity[0]!.title]).toEqual([
      0,
      null,
      "Protection Center ready",
    ]);
  });

  test("feedback reaches a fused scam verdict outside the inbox; unknown tokens and actions do nothing", async () => {
    const submit = vi.fn(async () => ({}));
    const suite = await inboxSuite({ loadMlExplanations: async () => [], submitMlFeedback: submit });
    suite.state.scamProtectionAssessments = [{ id: "as-1", surface: "sms", ml: { feedback_token: "fbk-scam" } }];
    const feedback = suite.registry.actionHandlers["ml-feedback"]!;
    await feedback({ actionType: "dismiss", feedbackToken: "fbk-gone" }, suite.host);
    await feedback({ actionType: "shrug", feedbackToken: "fbk-scam" }, suite.host);
    expect(submit).not.toHaveBeenCalled();
    await feedback({ actionType: "mark_false_positive", feedbackToken: "fbk-scam" }, suite.host);
    expect(submit).toHaveBeenCalledWith(
      expect.objectContaining({ model_family: "scam_protection", subject_id: "as-1", subject_type: "sms" }),
    );
    expect(suite.state.mlInboxMessage).toBe("False positive recorded for Scam Protection.");
  });
});
