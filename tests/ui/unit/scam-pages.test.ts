// The Scam Protection, Phishing Protection, Safe SMS and Safe Email pages in the running suite
// against a stand-in suite API: what a run reads from the form, the verdict texts it leaves, the
// status lines, and what a failure keeps.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { ScamProtectionState } from "../../../ui/src/contracts/suite/scam";
import { parseLinkLines } from "../../../ui/src/suite/scam/phishing";
import { phishingProtectionPageHtml } from "../../../ui/src/suite/scam/phishing-page";
import { parseAttachmentLines } from "../../../ui/src/suite/scam/safe-email";
import { safeEmailPageHtml } from "../../../ui/src/suite/scam/safe-email-page";
import { safeSmsPageHtml } from "../../../ui/src/suite/scam/safe-sms-page";
import { amountOf } from "../../../ui/src/suite/scam/scam-protection";
import { scamProtectionPageHtml } from "../../../ui/src/suite/scam/scam-protection-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite, type StartedSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const setField = (id: string, value: string) => {
  const field = document.getElementById(id) as HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement | null;
  if (!field) throw new Error(`no field ${id}`);
  field.value = value;
};

const pageText = (suite: StartedSuite) => suite.host.textContent?.replace(/\s+/g, " ") ?? "";

/** The rows of the card headed `title`: each row's title and lines, joined. */
const cardRows = (root: ParentNode, title: string) => {
  const card = [...root.querySelectorAll(".suite-card-list")].find(
    (node) => node.querySelector("h3")?.textContent === title,
  );
  return card ? texts(card, ".suite-list-row").map((text) => text?.replace(/\s+/g, " ")) : [];
};

async function openPage(
  page: "scam-protection" | "phishing-protection" | "safe-sms" | "safe-email",
  api: Record<string, unknown>,
  stored?: unknown,
) {
  const suite = await startSuite({ api, stored });
  suite.controller.open(page);
  await vi.waitFor(() =>
    expect([
      suite.state.scamProtectionLoading,
      suite.state.phishingProtectionLoading,
      suite.state.safeSmsLoading,
      suite.state.safeEmailLoading,
    ]).toEqual([false, false, false, false]),
  );
  return suite;
}

const scamPolicy = {
  policy: {
    surfaces: ["web", "sms", "sms", "chat"],
    submission_limits: { max_submissions_per_window: 30, window_minutes: 10 },
  },
};
const scamAssessment = (id: string, overrides: Json = {}): Json => ({
  id,
  surface: "sms",
  verdict: "suspicious",
  recommended_action: "allow",
  risk_score: 40,
  created_at: "2026-03-02T10:00:00Z",
  ...overrides,
});
const scamState = (assessments: Json[] = [], policy: Json | null = scamPolicy): ScamProtectionState => ({
  policy,
  assessments,
});

const scamEvaluation: Json = {
  idempotent_replay: false,
  assessment_id: "scam-as-9",
  generated_at: "2026-03-02T11:00:00Z",
  incident_id: "inc-9",
  result: {
    verdict: "scam",
    risk_score: 90,
    recommended_action: "block",
    severity: "critical",
    confidence: 88,
    reasons: ["Urgency or secrecy wording.", "Asks for gift cards or codes."],
    matched_signals: [
      { id: "pressure_language", detail: "Urgency or secrecy wording.", weight: 22 },
      { id: "gift_card_payment", detail: "Asks for gift cards or codes.", weight: 28 },
    ],
  },
  reputation_matches: [
    { indicator_type: "domain", verdict: "malicious", reason: "On the scam feed.", source: "threat_intel" },
  ],
  ml: {
    model_version: "scam-xfmr-1.8",
    final_score: 90,
    feedback_token: "fbk-9",
    explanations: [{ label: "Gift cards." }],
  },
};

describe("the scam review", () => {
  test("sends what the form holds when clicked, and shows the verdict it got back", async () => {
    const reviews: Json[] = [];
    const suite = await openPage("scam-protection", {
      loadScamProtectionState: async () => scamState(),
      evaluateScamProtection: async (review: Json) => (reviews.push(review), scamEvaluation),
    });
    setField("suite-scam-surface", "sms");
    setField("suite-scam-urls", "https://Pay.example/a\n\nhttps://pay.example/A, ,https://b.example");
    setField("suite-scam-amount", " ");
    setField("suite-scam-brand", "  ");
    const before = Date.now();
    await suite.click("[data-suite-action='scam-evaluate']");
    expect(reviews).toHaveLength(1);
    const { idempotency_key: key, ...review } = reviews[0]!;
    expect(review).toEqual({
      surface: "sms",
      message:
        "Need you to buy gift cards for an urgent payroll issue. Keep this confidential and send the codes back in chat.",
      sender_display_name: "Finance team",
      sender_handle: "finance-desk@payro11-support.com",
      urls: ["https://Pay.example/a", "https://b.example"],
      requested_action: "gift-card purchase",
      context: { source: "desktop_suite", review_surface: "desktop", device_view: suite.state.selectedScamDevice },
    });
    const [, stamp] = /^scam-desktop-(\d+)-[0-9a-z]{1,8}$/.exec(String(key)) ?? [];
    expect(Number(stamp)).toBeGreaterThanOrEqual(before);

    expect(suite.state.scamProtectionMessage).toBe("Scam Protection review completed.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Scam review completed",
      detail: "Scam SMS verdict at 90 risk.",
      tone: "warn",
      ctaPage: "scam-protection",
    });
    expect(cardRows(suite.host, "Latest evaluation")).toEqual([
      "Scam · 90% risk Block · Critical severity · 88% confidence Incident opened",
      "Reasons Urgency or secrecy wording. • Asks for gift cards or codes. 1 IOC match(es)",
      "pressure_language Urgency or secrecy wording. 22 pts",
      "gift_card_payment Asks for gift cards or codes. 28 pts",
      "DOMAIN · Malicious On the scam feed. threat_intel",
    ]);
    expect(pageText(suite)).toContain("Scam Protection • scam-xfmr-1.8");
    expect(pageText(suite)).toContain("Scam Protection · scam · 90%");
  });

  test.each([
    [
      "no message and no URL",
      { "suite-scam-message": "  ", "suite-scam-urls": " ,\n" },
      "Paste a suspicious message, URL, or both before running Scam Protection.",
    ],
    [
      "an amount that is no number",
      { "suite-scam-amount": "abc" },
      "Transaction amount must be a valid number before running Scam Protection.",
    ],
  ])("%s is refused and nothing is sent", async (_case, fields, message) => {
    const evaluate = vi.fn();
    const suite = await openPage("scam-protection", {
      loadScamProtectionState: async () => scamState(),
      evaluateScamProtection: evaluate,
    });
    // A number field holds no other text; a page of another make might.
    (document.getElementById("suite-scam-amount") as HTMLInputElement).type = "text";
    for (const [id, value] of Object.entries(fields)) setField(id, value);
    await suite.click("[data-suite-action='scam-evaluate']");
    expect(evaluate).not.toHaveBeenCalled();
    expect(suite.state.scamProtectionMessage).toBe(message);
  });

  test("letters typed into the number field are refused, not sent as no amount", async () => {
    const evaluate = vi.fn();
    const suite = await openPage("scam-protection", {
      loadScamProtectionState: async () => scamState(),
      evaluateScamProtection: evaluate,
    });
    const amount = document.getElementById("suite-scam-amount") as HTMLInputElement;
    // What the web view reports for "12abc": the value reads empty, the input is flagged.
    amount.value = "";
    Object.defineProperty(amount, "validity", { value: { badInput: true } });
    await suite.click("[data-suite-action='scam-evaluate']");
    expect(evaluate).not.toHaveBeenCalled();
    expect(suite.state.scamProtectionMessage).toBe(
      "Transaction amount must be a valid number before running Scam Protection.",
    );
  });

  test.each([
    ["", null],
    ["12.5 dollars", 12.5],
    ["-3", -3],
    ["1e3", 1000],
    ["$12", Number.NaN],
    ["Infinity", Number.NaN],
  ])("the amount text %j reads as %s", (text, amount) => {
    expect(amountOf(text)).toBe(amount);
  });

  test("URLs without a message send a null message; a replay is reported; a failure keeps the last verdict", async () => {
    const reviews: Json[] = [];
    let reply: unknown = { ...scamEvaluation, idempotent_replay: true };
    const suite = await openPage("scam-protection", {
      loadScamProtectionState: async () => scamState(),
      evaluateScamProtection: async (review: Json) => {
        reviews.push(review);
        return reply instanceof Error ? Promise.reject(reply.message) : reply;
      },
    });
    setField("suite-scam-message", "");
    await suite.click("[data-suite-action='scam-evaluate']");
    expect(reviews[0]).toMatchObject({ message: null, urls: ["https://payro11-support.com/gift-card-verify"] });
    expect(suite.state.scamProtectionMessage).toBe("Scam Protection replayed the stored assessment.");
    expect(suite.host.querySelector(".suite-card-list .suite-inline-head .suite-muted")).not.toBeNull();
    reply = new Error("local-agent unavailable");
    await suite.click("[data-suite-action='scam-evaluate']");
    expect(suite.state.scamProtectionMessage).toBe(
      "Scam Protection could not finish that review. Check your connection and try again.",
    );
    expect(suite.state.scamProtectionLatestEvaluation).toMatchObject({ assessment_id: "scam-as-9" });
    expect(suite.state.scamProtectionEvaluating).toBe(false);
  });

  test("the sample button puts the sample back into the fields", async () => {
    const suite = await openPage("scam-protection", { loadScamProtectionState: async () => scamState() });
    setField("suite-scam-message", "");
    setField("suite-scam-surface", "web");
    await suite.click("[data-suite-action='scam-sample']");
    expect((document.getElementById("suite-scam-surface") as HTMLSelectElement).value).toBe("chat");
    expect((document.getElementById("suite-scam-message") as HTMLTextAreaElement).value).toMatch(/^Need you to buy/);
    expect(suite.state.scamProtectionMessage).toBe(
      "Suspicious scam sample loaded. Run a live review to inspect the verdict.",
    );
  });
});

describe("the Scam Protection summary", () => {
  test.each([
    [
      "no policy",
      scamState([scamAssessment("a")], null),
      "Scam Protection will finish loading after Desktop Protection reconnects.",
      "1 recent assessment(s)",
    ],
    [
      "a block",
      scamState([
        scamAssessment("a", { recommended_action: "warn" }),
        scamAssessment("b", { recommended_action: "block" }),
      ]),
      "Scam Protection blocked 1 high-risk interaction(s).",
      "1 block decision(s) issued",
    ],
    [
      "a challenge and a warning",
      scamState([
        scamAssessment("a", { recommended_action: "challenge" }),
        scamAssessment("b", { recommended_action: "warn" }),
      ]),
      "Scam Protection queued 2 interaction(s) for user verification.",
      "2 interaction(s) need verification",
    ],
    [
      "a harmless latest",
      scamState([scamAssessment("a", { verdict: "clean", risk_score: 7 })]),
      "Clean SMS assessment at 7 risk.",
      "1 recent assessment(s)",
    ],
    ["nothing yet", scamState(), "Scam Protection is active across 3 surface(s).", "0 recent assessment(s)"],
  ])("with %s", async (_case, loaded, message, heading) => {
    const suite = await openPage("scam-protection", { loadScamProtectionState: async () => loaded });
    expect(suite.state.scamProtectionMessage).toBe(message);
    expect(suite.host.querySelector(".suite-two-col .suite-card h3")?.textContent).toBe(heading);
  });

  test("a failed first load replaces the placeholder; a later failure keeps the line and the last assessment", async () => {
    let fail = true;
    const suite = await openPage("scam-protection", {
      loadScamProtectionState: async () =>
        fail
          ? Promise.reject("local-agent unavailable")
          : scamState([scamAssessment("a", { recommended_action: "block" })]),
    });
    expect(suite.state.scamProtectionMessage).toBe(
      "Scam Protection is temporarily unavailable. Refresh Desktop health and try again.",
    );
    expect(suite.state.lastScamInvestigation).toBe("No image or link checks submitted yet.");
    fail = false;
    await suite.click("[data-suite-action='scam-refresh']");
    await vi.waitFor(() => expect(suite.state.scamProtectionAssessments).toHaveLength(1));
    expect(suite.state.lastScamInvestigation).toMatch(/^SMS reviewed .+ • Block$/);
    fail = true;
    await suite.click("[data-suite-action='scam-refresh']");
    await vi.waitFor(() => expect(suite.state.scamProtectionLoading).toBe(false));
    expect(suite.state.scamProtectionMessage).toBe("Scam Protection blocked 1 high-risk interaction(s).");
    expect(suite.state.scamProtectionAssessments).toHaveLength(1);
  });

  test("the modules and routes follow the other features' state and the workflow flags", () => {
    const host = renderPage(
      scamProtectionPageHtml,
      pageState({
        safeWebMessage: "Safe Web is synced in Enforce mode.",
        safeSmsPolicy: { policy: { enabled: true, supports_platforms: ["ios"] } },
        safeCallEnabled: true,
        safeEmailPolicy: { controls: {} },
        safeEmailAssessments: [{ id: "m-1" }, { id: "m-2" }],
        scamSupportEnabled: true,
      }),
    );
    expect(cardRows(host, "Protection modules")).toEqual([
      "Safe Web Safe Web is synced in Enforce mode. Open",
      "Safe SMS Production policy is ready for 1 mobile platform(s). active Review",
      "Safe Call Screen unknown callers and suspicious prompts. Manage",
      "Safe Email Inspect login resets and spoofed senders. 2 mailbox assessment(s) synced. Manage",
      "Phishing Protection Inspect live phishing verdicts across web, email, and chat. Open",
    ]);
    expect(cardRows(host, "Recovery and escalation")).toEqual([
      "Scam Support Escalation workflow ready. Open",
      "Scam Reimbursement Track eligible reimbursement steps from one case view. Enable",
      "Private Browser Add a privacy-first browser for risky workflows. Install",
    ]);
    expect(host.querySelector("[data-suite-action='open-private-browser-modal']")).not.toBeNull();
  });
});

const phishingPolicy = { surfaces: ["web", "email", "sms"], runtime: { evaluator_version: "phish-eval-7" } };
const phishingAssessment = (id: string, overrides: Json = {}): Json => ({
  id,
  message_id: `msg-${id}`,
  surface: "email",
  verdict: "suspicious",
  action: "allow",
  risk_score: 30,
  confidence: 70,
  reasons: ["Reason one."],
  top_signals: [],
  created_at: "2026-03-02T10:00:00Z",
  ...overrides,
});

describe("phishing protection", () => {
  test.each([
    ["https://a.example|Verify | now", [{ url: "https://a.example", display_text: "Verify | now" }]],
    ["|only text", []],
    ["  https://b.example  ", [{ url: "https://b.example", display_text: null }]],
    [
      "https://c.example|  \n\n https://d.example | D ",
      [
        { url: "https://c.example", display_text: null },
        { url: "https://d.example", display_text: "D" },
      ],
    ],
  ])("the link line %j", (text, links) => {
    expect(parseLinkLines(text)).toEqual(links);
  });

  test("an sms surface is offered yet sent as web; only the sender's address goes; the latest verdict is the run's", async () => {
    const evaluations: Json[] = [];
    let assessments = [phishingAssessment("old")];
    const suite = await openPage("phishing-protection", {
      loadPhishingProtectionState: async () => ({ policy: phishingPolicy, assessments }),
      evaluatePhishingProtection: async (evaluation: Json) => {
        evaluations.push(evaluation);
        assessments = [phishingAssessment("newer", { verdict: "allow" }), ...assessments];
        return {
          id: "phish-as-1",
          surface: "web",
          message_id: "phish-msg-abc123",
          assessment: {
            risk_score: 94,
            verdict: "phishing",
            action: "block",
            confidence: 93,
            reasons: ["Pressure to act at once."],
            top_signals: [{ detail: "Sender domain imitates a known vendor." }, { detail: "Link hides a form." }],
          },
        };
      },
    });
    expect(texts(suite.host, "#suite-phishing-surface option")).toEqual(["Web", "Email", "Sms"]);
    setField("suite-phishing-surface", "sms");
    setField("suite-phishing-display", " ");
    setField("suite-phishing-reply", "");
    setField("suite-phishing-body", "   ");
    await suite.click("[data-suite-action='phishing-evaluate']");
    const { idempotency_key: key, message_id: messageId, ...evaluation } = evaluations[0]!;
    expect(evaluation).toEqual({
      surface: "web",
      sender: { address: "security@rnicrosoft-support.com" },
      subject: "Urgent password reset required",
      body: "   ",
      links: [{ url: "https://login-rnicrosoft-verify.com/reset", display_text: "Verify account" }],
    });
    expect(key).toMatch(/^desktop-phishing-\d+$/);
    expect(messageId).toMatch(/^phish-msg-[0-9a-z]{1,6}$/);
    expect(suite.state.phishingProtectionMessage).toBe("Phishing Protection evaluation completed.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Phishing Protection evaluation completed",
      detail: "Phishing verdict at 94 risk.",
      tone: "warn",
    });
    expect(cardRows(suite.host, "Latest verdict")).toEqual([
      "phish-msg-abc123 Web • Block • 94% risk Phishing",
      "Signals Sender domain imitates a known vendor. • Link hides a form. 93% confidence",
    ]);
  });

  test("with subject, body and sender empty nothing is sent; with only a subject no sender goes", async () => {
    const evaluate = vi.fn(async (_evaluation: Json) => ({ assessment: { verdict: "allow", risk_score: 2 } }));
    const suite = await openPage("phishing-protection", {
      loadPhishingProtectionState: async () => ({ policy: phishingPolicy, assessments: [] }),
      evaluatePhishingProtection: evaluate,
    });
    for (const id of ["sender", "display", "reply", "subject", "body"]) setField(`suite-phishing-${id}`, "");
    await suite.click("[data-suite-action='phishing-evaluate']");
    expect(evaluate).not.toHaveBeenCalled();
    expect(suite.state.phishingProtectionMessage).toBe(
      "Provide a phishing subject, body, or sender before running Phishing Protection.",
    );
    for (const id of ["sender", "display", "reply", "body"]) setField(`suite-phishing-${id}`, "");
    setField("suite-phishing-subject", "Hello");
    await suite.click("[data-suite-action='phishing-evaluate']");
    expect(Object.keys(evaluate.mock.calls[0]![0])).toEqual([
      "surface",
      "idempotency_key",
      "message_id",
      "subject",
      "links",
    ]);
    expect(suite.state.activity[0]).toMatchObject({ detail: "Allow verdict at 2 risk.", tone: "success" });
  });

  test("a failed load keeps a restored line; only an empty line becomes the unavailable text", async () => {
    const failing = { loadPhishingProtectionState: async () => Promise.reject("local-agent unavailable") };
    const restored = await openPage("phishing-protection", failing, { phishingProtectionMessage: "From last run." });
    expect(restored.state.phishingProtectionMessage).toBe("From last run.");
    removeSuiteListeners();
    const empty = await openPage("phishing-protection", failing, { phishingProtectionMessage: "" });
    expect(empty.state.phishingProtectionMessage).toBe(
      "Phishing Protection is temporarily unavailable. Refresh Desktop health and try again.",
    );
  });

  test("the summary counts the assessments and falls back to the latest risk", () => {
    const host = renderPage(
      phishingProtectionPageHtml,
      pageState({
        phishingProtectionPolicy: phishingPolicy,
        phishingProtectionAssessments: [
          phishingAssessment("a", { action: "step_up", risk_score: 0, incident_id: "inc-1" }),
          phishingAssessment("b", { action: "warn", risk_score: 0 }),
        ],
      }),
    );
    expect(host.querySelector(".suite-card h3")?.textContent).toBe("2 assessment(s) need review");
    expect(texts(host, ".suite-card .suite-list-row.compact")).toEqual([
      "Protected surfaces3",
      "Linked incidents1",
      "Highest risk0",
      "Evaluatorphish-eval-7",
    ]);
  });
});

const smsEvent = (id: string, overrides: Json = {}): Json => ({
  device_id: `device-${id}`,
  platform: "ios",
  sender_handle: `+1 555 ${id}`,
  message_preview: "Preview.",
  created_at: "2026-03-02T09:00:00Z",
  assessment: {
    verdict: "clean",
    recommended_action: "allow",
    risk_score: 3,
    reasons: [],
    categories: [],
    confidence: 90,
  },
  ...overrides,
});

describe("Safe SMS", () => {
  test("the analysis sends the form and reports the event's verdict", async () => {
    const analyses: Json[] = [];
    const suite = await openPage("safe-sms", {
      loadSafeSmsState: async () => ({ policy: { policy: { enabled: true, mode: "prevent" } }, events: [] }),
      evaluateSafeSms: async (analysis: Json) => (
        analyses.push(analysis),
        {
          event: smsEvent("9", {
            sender_handle: "+44 7700 900123",
            assessment: { verdict: "malicious", risk_score: 82, recommended_action: "block" },
          }),
        }
      ),
    });
    setField("suite-safe-sms-platform", "unknown");
    setField("suite-safe-sms-urls", "https://a.example, https://a.example\nhttps://A.example");
    setField("suite-safe-sms-display", "  ");
    await suite.click("[data-suite-action='safe-sms-analyze']");
    const { received_at: received, idempotency_key: key, ...analysis } = analyses[0]!;
    expect(analysis).toEqual({
      platform: "unknown",
      sender_handle: "+44 7700 900123",
      message: expect.stringMatching(/^Your account verification code is 846203\./),
      urls: ["https://a.example", "https://A.example"],
      metadata: { source: "desktop_suite", review_surface: "desktop" },
    });
    expect(Number.isNaN(Date.parse(String(received)))).toBe(false);
    expect(key).toMatch(/^safe-sms-\d+-[0-9a-z]{1,8}$/);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Safe SMS analysis completed",
      detail: "Malicious verdict at 82% risk for +44 7700 900123.",
      tone: "warn",
    });
    // No events loaded: the analysed event stands in as the latest.
    expect(suite.state.safeSmsMessage).toBe("Safe SMS analysis completed.");
    expect(cardRows(suite.host, "Latest verdict")[0]).toMatch(/^\+44 7700 900123 Malicious · Block · 82% risk/);
  });

  test("a disabled policy turns the switch off; a failed refresh changes neither switch nor line", async () => {
    let fail = false;
    const suite = await openPage(
      "safe-sms",
      {
        loadSafeSmsState: async () =>
          fail
            ? Promise.reject("local-agent unavailable")
            : { policy: { policy: { enabled: false, mode: "monitor" } }, events: [] },
      },
      { toggles: { scam_protection_sms: true } },
    );
    expect(suite.state.toggles.scam_protection_sms).toBe(false);
    expect(texts(suite.host, ".suite-pill")).toEqual(["Review state", "0 platform(s)"]);
    expect(suite.host.querySelector(".suite-pill")?.className).toBe("suite-pill off");
    expect(suite.host.querySelector(".suite-muted-row.warn")?.textContent).toBe(
      "Desktop review will unlock after Desktop Protection reconnects.",
    );
    expect(suite.state.safeSmsMessage).toBe("Safe SMS is synced in Monitor mode.");
    fail = true;
    await suite.click("[data-suite-action='safe-sms-refresh']");
    await vi.waitFor(() => expect(suite.state.safeSmsLoading).toBe(false));
    expect([suite.state.toggles.scam_protection_sms, suite.state.safeSmsMessage]).toEqual([
      false,
      "Safe SMS is synced in Monitor mode.",
    ]);
  });

  test("without a policy the restored switch stands in; events sort by delivery, else creation time", () => {
    const host = renderPage(
      safeSmsPageHtml,
      pageState({
        toggles: { ...pageState().toggles, scam_protection_sms: true },
        safeSmsEvents: [
          smsEvent("1", {
            platform: "unknown",
            assessment: { verdict: "suspicious", categories: ["otp_fraud"], confidence: 60 },
          }),
        ],
      }),
    );
    expect(texts(host, ".suite-pill")).toEqual(["Unknown state", "1 platform(s)"]);
    expect(host.querySelector(".suite-pill")?.className).toBe("suite-pill on");
    expect(host.textContent).toContain("Review console");
    expect(host.textContent).toContain("0 incident-backed events · max 20 URL(s) per message");
    expect(cardRows(host, "Latest verdict").slice(1)).toEqual([
      "Message Preview. Desktop review",
      "Reasons No reasons recorded. No incident",
      "Categories OTP fraud 60% confidence",
    ]);
  });

  test("a load orders the events newest first by delivery time, else creation time", async () => {
    const suite = await openPage("safe-sms", {
      loadSafeSmsState: async () => ({
        policy: null,
        events: [
          smsEvent("old", { received_at: "2026-03-01T08:00:00Z" }),
          smsEvent("created", { created_at: "2026-03-02T12:00:00Z" }),
          smsEvent("new", { received_at: "2026-03-02T11:00:00Z" }),
        ],
      }),
    });
    expect(suite.state.safeSmsEvents.map((event) => event.device_id)).toEqual([
      "device-created",
      "device-new",
      "device-old",
    ]);
    expect(suite.state.safeSmsMessage).toBe("Clean message from +1 555 created scored 3% risk.");
  });
});

describe("Safe Email", () => {
  test.each([
    [
      "reset-instructions.html|text/html|2312|",
      [{ file_name: "reset-instructions.html", mime_type: "text/html", size_bytes: 2312, sha256: null }],
    ],
    ["a.bin||-5|abc|extra", [{ file_name: "a.bin", mime_type: null, size_bytes: 0, sha256: "abc" }]],
    ["b.txt|text/plain|big", [{ file_name: "b.txt", mime_type: "text/plain", sha256: null }]],
    ["c.txt|x|12kb", [{ file_name: "c.txt", mime_type: "x", size_bytes: 12, sha256: null }]],
    [" |text/html|1|\n\n", []],
  ])("the attachment line %j", (text, attachments) => {
    expect(parseAttachmentLines(text)).toEqual(attachments);
  });

  test("the analysis sends the form as read and shows its verdict over newer assessments", async () => {
    const analyses: Json[] = [];
    let assessments: Json[] = [];
    const suite = await openPage("safe-email", {
      loadEmailSecurityState: async () => ({ policy: { controls: { spoofing_checks: ["spf", "dkim"] } }, assessments }),
      analyzeEmailSecurity: async (analysis: Json) => {
        analyses.push(analysis);
        assessments = [{ id: "newer", verdict: "clean", risk_score: 1 }];
        return {
          analysis: {
            id: "mail-as-1",
            message_id: "<m1@x>",
            direction: "inbound",
            verdict: "phishing",
            risk_score: 76,
            confidence: 85,
            reasons: ["SPF, DKIM or DMARC failed."],
            signal_breakdown: [{ signal_id: "display_name-impersonation", evidence: "Look-alike.", points: 24 }],
          },
        };
      },
    });
    expect(suite.state.safeEmailMessage).toBe("Safe Email ready with 2 spoofing checks.");
    setField("suite-safe-email-display", " ");
    setField("suite-safe-email-subject", "  ");
    setField("suite-safe-email-body", "");
    setField("suite-safe-email-dkim", "pass");
    await suite.click("[data-suite-action='safe-email-analyze']");
    expect(analyses[0]).toEqual({
      direction: "inbound",
      senderEmail: "security@rnicrosoft-support.com",
      replyTo: "reset@account-rnicrosoft-reset.net",
      subject: "",
      bodyText: "",
      spf: "fail",
      dkim: "pass",
      dmarc: "fail",
      links: [{ url: "https://login-rnicrosoft-verify.com/reset", display_text: "Verify account" }],
      attachments: [{ file_name: "reset-instructions.html", mime_type: "text/html", size_bytes: 2312, sha256: null }],
    });
    expect(suite.state.activity[0]).toMatchObject({
      title: "Safe Email analysis completed",
      detail: "Phishing verdict at 76 risk for security@rnicrosoft-support.com.",
      tone: "warn",
    });
    expect(suite.state.safeEmailMessage).toBe("Safe Email analysis completed.");
    expect(cardRows(suite.host, "Latest verdict")).toEqual([
      "<m1@x> Inbound • 76 risk • 85% confidence Phishing",
      "Reasons SPF, DKIM or DMARC failed. No incident",
      "display name impersonation Look-alike. 24 pts",
    ]);
  });

  test("an empty sender is refused; a failed analysis says so; a failed load keeps a set line", async () => {
    const analyze = vi.fn(async () => Promise.reject("local-agent unavailable"));
    const suite = await openPage("safe-email", {
      loadEmailSecurityState: async () => ({ policy: null, assessments: [{ id: "m-1", risk_score: 12 }] }),
      analyzeEmailSecurity: analyze,
    });
    expect(suite.state.safeEmailMessage).toBe("Latest message scored 12% risk.");
    expect(suite.state.safeEmailEnabled).toBe(false);
    setField("suite-safe-email-sender", " ");
    await suite.click("[data-suite-action='safe-email-analyze']");
    expect(analyze).not.toHaveBeenCalled();
    expect(suite.state.safeEmailMessage).toBe("Enter a sender email before running Safe Email analysis.");
    setField("suite-safe-email-sender", "a@b.example");
    await suite.click("[data-suite-action='safe-email-analyze']");
    expect(suite.state.safeEmailMessage).toBe(
      "Safe Email could not finish that review. Check your connection and try again.",
    );
    expect(suite.state.safeEmailLoading).toBe(false);
  });

  test("without an analysis the latest verdict is the first assessment", () => {
    const host = renderPage(
      safeEmailPageHtml,
      pageState({
        safeEmailAssessments: [{ id: "m-2", direction: "outbound", verdict: "clean", risk_score: 4, confidence: 96 }],
      }),
    );
    expect(cardRows(host, "Latest verdict")[0]).toBe("m-2 Outbound • 4 risk • 96% confidence Clean");
    expect(host.querySelector(".suite-badge.subscribed")?.textContent).toBe("Clean");
  });
});

test("agent texts on the four pages are shown as text", () => {
  const record = (extra: Json = {}) => ({
    id: hostile,
    message_id: hostile,
    surface: hostile,
    verdict: hostile,
    action: hostile,
    recommended_action: hostile,
    reasons: [hostile],
    incident_id: hostile,
    created_at: hostile,
    direction: hostile,
    ...extra,
  });
  const state = pageState({
    lastScamInvestigation: hostile,
    scamProtectionMessage: hostile,
    scamProtectionPolicy: { policy: { surfaces: [hostile] } },
    scamProtectionAssessments: [record()],
    scamProtectionLatestEvaluation: {
      result: { verdict: hostile, reasons: [hostile], matched_signals: [{ id: hostile, detail: hostile }] },
      reputation_matches: [{ indicator_type: hostile, verdict: hostile, reason: hostile, source: hostile }],
    },
    phishingProtectionMessage: hostile,
    phishingProtectionPolicy: { surfaces: [hostile], runtime: { evaluator_version: hostile } },
    phishingProtectionAssessments: [record({ top_signals: [{ detail: hostile }] })],
    safeSmsMessage: hostile,
    safeSmsPolicy: {
      policy: { mode: hostile, supports_platforms: [hostile], actions: { clean: hostile } },
      pipeline: [hostile],
    },
    safeSmsEvents: [
      record({
        sender_display_name: hostile,
        message_preview: hostile,
        platform: hostile,
        assessment: { categories: [hostile] },
      }),
    ],
    safeEmailMessage: hostile,
    safeEmailPolicy: { entitlement: { antivirus_tier: hostile } },
    safeEmailAssessments: [record({ signal_breakdown: [{ signal_id: hostile, evidence: hostile }] })],
    safeWebMessage: hostile,
  });
  for (const renderer of [scamProtectionPageHtml, phishingProtectionPageHtml, safeSmsPageHtml, safeEmailPageHtml])
    expect(injectedNodes(renderPage(renderer, state))).toEqual([]);
});
