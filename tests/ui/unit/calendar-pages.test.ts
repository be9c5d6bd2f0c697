// The Secure Calendar page and its suite operations, against a stand-in suite API.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SecureCalendarAssessment, SecureCalendarState } from "../../../ui/src/contracts/suite/calendar";
import { sampleInvitation } from "../../../ui/src/suite/calendar/calendar";
import { secureCalendarPageHtml } from "../../../ui/src/suite/calendar/calendar-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

type Json = Record<string, unknown>;

const assessment = (overrides: Partial<SecureCalendarAssessment> = {}): SecureCalendarAssessment => ({
  created_at: "2026-03-02T10:00:00Z",
  provider: "google_workspace",
  organizer_domain: "",
  verdict: "clean",
  recommended_action: "allow",
  severity: "low",
  risk_score: 5,
  incident_id: "",
  link_count: 0,
  attendee_count: 1,
  data_leak_findings: [],
  reasons: [],
  link_assessments: [],
  ...overrides,
});

const policyReply = (policy: Json = {}): Json => ({
  version: 3,
  policy: {
    enabled: true,
    controls: { malicious_link_scanning: true, invite_spoofing_detection: false, sensitive_data_leak_detection: true },
    thresholds: { warn: 45, block: 75 },
    entitlement: { antivirus_tier: "premium", scam_protection_enabled: true },
    submission_limits: { window_minutes: 15, max_submissions_per_window: 30 },
    ...policy,
  },
});

const calendarState = (overrides: Partial<SecureCalendarState> = {}): SecureCalendarState => ({
  policy: policyReply(),
  assessments: [],
  ...overrides,
});

async function calendarPage(
  loaded: SecureCalendarState | (() => Promise<SecureCalendarState>),
  api: Record<string, unknown> = {},
) {
  const load = typeof loaded === "function" ? loaded : async () => loaded;
  const suite = await startSuite({ api: { loadSecureCalendarState: load, ...api } });
  suite.controller.open("secure-calendar");
  await vi.waitFor(() => expect(suite.state.secureCalendarLoading).toBe(false));
  return suite;
}

const field = <T extends HTMLElement = HTMLInputElement>(name: string) =>
  document.getElementById(`suite-secure-calendar-${name}`) as unknown as T;

describe("the Secure Calendar status line", () => {
  test.each([
    [
      "no policy",
      calendarState({ policy: null }),
      "Secure Calendar will finish loading after Desktop Protection reconnects.",
    ],
    [
      "flagged invitations",
      calendarState({
        assessments: [assessment({ verdict: "malicious" }), assessment({ verdict: "suspicious" }), assessment()],
      }),
      "Secure Calendar flagged 2 risky invite(s) recently.",
    ],
    [
      "invitations with incidents",
      calendarState({ assessments: [assessment({ incident_id: "inc-1" })] }),
      "Secure Calendar linked 1 invite(s) to incidents.",
    ],
    ["screening on", calendarState(), "Secure Calendar is synced and ready for live invite review."],
    [
      "screening paused",
      calendarState({ policy: policyReply({ enabled: "yes" }) }),
      "Secure Calendar is currently paused for this account.",
    ],
  ])("with %s", async (_case, loaded, message) => {
    const suite = await calendarPage(loaded);
    expect(suite.state.secureCalendarMessage).toBe(message);
  });

  test("assessments are shown newest first; a failed load keeps them and the line", async () => {
    let fail = false;
    const suite = await calendarPage(async () =>
      fail
        ? Promise.reject("local-agent unavailable")
        : calendarState({
            assessments: [
              assessment({ organizer_domain: "old.example", created_at: "2026-03-01T00:00:00Z" }),
              assessment({ organizer_domain: "new.example", created_at: "2026-03-03T00:00:00Z" }),
            ],
          }),
    );
    expect(suite.state.secureCalendarAssessments.map((entry) => entry.organizer_domain)).toEqual([
      "new.example",
      "old.example",
    ]);
    fail = true;
    await suite.click("[data-suite-action='secure-calendar-refresh']");
    expect(suite.state.secureCalendarAssessments).toHaveLength(2);
    expect(suite.state.secureCalendarMessage).toBe("Secure Calendar is synced and ready for live invite review.");
  });
});

describe("policy changes from the page", () => {
  test.each([
    [
      "secure-calendar-toggle",
      "setSecureCalendarEnabled",
      policyReply(),
      [false],
      [
        "Secure Calendar protection paused.",
        "Secure Calendar paused",
        "Invite screening was paused for this desktop account.",
        "info",
      ],
    ],
    [
      "secure-calendar-toggle",
      "setSecureCalendarEnabled",
      policyReply({ enabled: false }),
      [true],
      [
        "Secure Calendar protection enabled.",
        "Secure Calendar enabled",
        "Invite screening is now active for this desktop account.",
        "success",
      ],
    ],
    [
      "secure-calendar-tighten",
      "adjustSecureCalendarThresholds",
      policyReply(),
      ["tighten"],
      [
        "Secure Calendar thresholds tightened.",
        "Secure Calendar thresholds tightened",
        "Secure Calendar now flags lower-risk invites for review on this desktop account.",
        "info",
      ],
    ],
    [
      "secure-calendar-relax",
      "adjustSecureCalendarThresholds",
      policyReply(),
      ["relax"],
      [
        "Secure Calendar thresholds relaxed.",
        "Secure Calendar thresholds relaxed",
        "Secure Calendar now requires higher risk before warnings and blocks trigger.",
        "info",
      ],
    ],
    [
      "secure-calendar-toggle-reputation",
      "toggleSecureCalendarReputationCorrelation",
      policyReply({ controls: { reputation_correlation: true } }),
      [],
      [
        "Secure Calendar reputation correlation disabled.",
        "Secure Calendar reputation updated",
        "IOC and reputation matches are no longer folded into invite scoring.",
        "info",
      ],
    ],
    [
      "secure-calendar-toggle-reputation",
      "toggleSecureCalendarReputationCorrelation",
      policyReply(),
      [],
      [
        "Secure Calendar reputation correlation enabled.",
        "Secure Calendar reputation updated",
        "IOC and reputation matches now contribute to invite scoring.",
        "success",
      ],
    ],
  ])("%s (%s) says what changed", async (action, member, policy, args, [message, title, detail, tone]) => {
    const calls: unknown[][] = [];
    const suite = await calendarPage(calendarState({ policy }), {
      [member]: async (...given: unknown[]) => (calls.push(given), calendarState()),
    });
    await suite.click(`.suite-card-list [data-suite-action='${action}']`);
    expect(calls).toEqual([args]);
    expect(suite.state.secureCalendarMessage).toBe(message);
    expect(suite.state.activity[0]).toMatchObject({ title, detail, tone, ctaPage: "secure-calendar" });
  });

  test("a refused change says it could not save and logs nothing", async () => {
    const suite = await calendarPage(calendarState(), {
      adjustSecureCalendarThresholds: () => Promise.reject("invalid_request"),
    });
    await suite.click("[data-suite-action='secure-calendar-tighten']");
    expect(suite.state.secureCalendarMessage).toBe(
      "Secure Calendar could not save that update. Check your connection and try again.",
    );
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

describe("a live evaluation", () => {
  async function evaluating(reply: () => Promise<unknown>, load?: () => Promise<SecureCalendarState>) {
    const requests: Json[] = [];
    const suite = await calendarPage(load ?? (async () => calendarState()), {
      evaluateSecureCalendar: async (request: Json) => (requests.push(request), reply()),
    });
    return { suite, requests };
  }

  test("the form as it stands becomes the request: lists split and de-duplicated, blanks left out", async () => {
    const { suite, requests } = await evaluating(async () => ({ result: { verdict: "suspicious", risk_score: 58 } }));
    suite.state.selectedScamDevice = "Travel Mac";
    field("organizer").value = "  alerts@lookalike.example ";
    field("display").value = "   ";
    field("reply").value = " reply@other.example ";
    field("title").value = " Invoice due ";
    field("location").value = "";
    field<HTMLTextAreaElement>("description").value = "  Pay now.  ";
    field<HTMLTextAreaElement>("attendees").value = "CFO@acme-corp.com, cfo@ACME-corp.com\nboard@elsewhere.example,,\n";
    field<HTMLTextAreaElement>("links").value = "https://a.example/x\nhttps://A.example/X, https://b.example";
    field<HTMLSelectElement>("provider").value = "microsoft_365";
    field<HTMLSelectElement>("visibility").value = "private";
    field("authenticated").checked = true;
    await suite.click("[data-suite-action='secure-calendar-evaluate']");
    expect(requests).toEqual([
      {
        provider: "microsoft_365",
        organizer_email: "alerts@lookalike.example",
        organizer_reply_to: "reply@other.example",
        organizer_domain_authenticated: true,
        title: "Invoice due",
        description: "  Pay now.  ",
        visibility: "private",
        attendees: [
          { email: "CFO@acme-corp.com", role: "required", response_status: "needs_action", external: false },
          { email: "board@elsewhere.example", role: "required", response_status: "needs_action", external: true },
        ],
        links: [
          { url: "https://a.example/x", text: null },
          { url: "https://b.example", text: null },
        ],
        metadata: { source: "desktop_suite", device_view: "Travel Mac" },
      },
    ]);
    expect(suite.state.secureCalendarMessage).toBe("Secure Calendar invite evaluated.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Secure Calendar review complete",
      detail: "Suspicious verdict at 58 risk for alerts@lookalike.example.",
      tone: "warn",
    });
    // What the user typed is still there after the renders of the run.
    expect(field("title").value).toBe(" Invoice due ");
  });

  test.each([
    ["organizer", "  "],
    ["title", ""],
  ])("an empty %s sends nothing", async (name, value) => {
    const { suite, requests } = await evaluating(async () => ({}));
    field(name).value = value;
    await suite.click("[data-suite-action='secure-calendar-evaluate']");
    expect(requests).toEqual([]);
    expect(suite.state.secureCalendarMessage).toBe(
      "Provide an organizer email and invite title before running Secure Calendar.",
    );
  });

  test("a replay is named; a clean verdict logs success; failures keep the previous evaluation", async () => {
    const { suite } = await evaluating(async () => ({
      idempotent_replay: true,
      result: { verdict: "clean", risk_score: 4 },
    }));
    await suite.click("[data-suite-action='secure-calendar-evaluate']");
    expect(suite.state.secureCalendarMessage).toBe("Secure Calendar replayed the stored invite assessment.");
    expect(suite.state.activity[0]).toMatchObject({
      detail: `Clean verdict at 4 risk for ${sampleInvitation.organizer}.`,
      tone: "success",
    });

    let loads = 0;
    let fail = false;
    const second = await evaluating(
      () => (fail ? Promise.reject("local-agent unavailable") : Promise.resolve({ result: { verdict: "malicious" } })),
      async () => (loads++ === 0 ? calendarState() : Promise.reject("local-agent unavailable")),
    );
    await second.suite.click("[data-suite-action='secure-calendar-evaluate']");
    expect(second.suite.state.secureCalendarLatestEvaluation).toEqual({ result: { verdict: "malicious" } });
    expect(second.suite.state.activity[0]!.title).toBe("Secure Calendar review complete");
    fail = true;
    await second.suite.click("[data-suite-action='secure-calendar-evaluate']");
    expect(second.suite.state.secureCalendarMessage).toBe(
      "Secure Calendar could not finish that check. Check your connection and try again.",
    );
    expect(second.suite.state.secureCalendarLatestEvaluation).toEqual({ result: { verdict: "malicious" } });
    expect(second.suite.state.secureCalendarEvaluating).toBe(false);
  });

  test("the sample refills every field after the user changed them", async () => {
    const { suite } = await evaluating(async () => ({}));
    field("organizer").value = "someone@else.example";
    field("authenticated").checked = true;
    field<HTMLTextAreaElement>("links").value = "";
    await suite.click("[data-suite-action='secure-calendar-sample']");
    expect(field("organizer").value).toBe(sampleInvitation.organizer);
    expect(field("authenticated").checked).toBe(false);
    expect(field<HTMLTextAreaElement>("links").value).toBe(sampleInvitation.links);
    expect(suite.state.secureCalendarMessage).toBe(
      "Suspicious sample loaded. Run Secure Calendar evaluation to inspect the verdict.",
    );
  });
});

describe("the Secure Calendar page", () => {
  test("the form starts with the suspicious sample, its private key cut short", () => {
    const host = renderPage(secureCalendarPageHtml, pageState());
    const description = host.querySelector<HTMLTextAreaElement>("#suite-secure-calendar-description")!.value;
    const key = description.slice(description.indexOf("-----BEGIN"));
    expect(key).toHaveLength(73);
    expect(key.split("\n")[1]).toMatch(/^[A-Za-z0-9+/]{16}\.\.\.$/);
    expect(host.querySelector<HTMLSelectElement>("#suite-secure-calendar-visibility")!.value).toBe("public");
    expect(host.querySelector<HTMLTextAreaElement>("#suite-secure-calendar-attendees")!.value.split("\n")).toHaveLength(
      3,
    );
  });

  test("without a policy the policy buttons wait; the evaluation waits for both busy flags, the sample never", () => {
    const bare = renderPage(secureCalendarPageHtml, pageState());
    const disabled = (host: HTMLElement, selector: string) =>
      [...host.querySelectorAll<HTMLButtonElement>(selector)].map((button) => button.disabled);
    expect(
      disabled(bare, "[data-suite-action^='secure-calendar-t'], [data-suite-action='secure-calendar-relax']"),
    ).toEqual([true, true, true, true, true]);
    expect(bare.textContent).toContain("Policy details will appear after Desktop Protection reconnects.");
    expect(bare.textContent).toContain("Waiting for sync");
    for (const busy of [{ secureCalendarEvaluating: true }, { secureCalendarLoading: true }]) {
      const host = renderPage(secureCalendarPageHtml, pageState({ secureCalendarPolicy: policyReply(), ...busy }));
      expect(disabled(host, "[data-suite-action='secure-calendar-evaluate']")).toEqual([true]);
      expect(disabled(host, "[data-suite-action='secure-calendar-sample']")).toEqual([false]);
    }
    expect(
      texts(renderPage(secureCalendarPageHtml, pageState({ secureCalendarEvaluating: true })), ".suite-cta").at(-1),
    ).toBe("Evaluating...");
  });

  test("guardrails, the latest invite, the evaluation and the history read from the policy and replies", () => {
    const host = renderPage(
      secureCalendarPageHtml,
      pageState({
        secureCalendarPolicy: policyReply(),
        secureCalendarAssessments: Array.from({ length: 10 }, (_, index) =>
          assessment({
            organizer_domain: index === 0 ? "lure.example" : "",
            verdict: index === 0 ? "malicious" : "clean",
            recommended_action: index === 0 ? "block" : "allow",
            risk_score: index === 0 ? 91 : 3,
            incident_id: index === 0 ? "inc-1" : "",
            link_assessments: [
              {
                domain: "",
                url: "https://x.example",
                verdict: "suspicious",
                action: "warn",
                risk_score: 70,
                categories: [],
              },
            ],
          }),
        ),
        secureCalendarLatestEvaluation: {
          incident_id: "inc-2",
          result: {
            verdict: "malicious",
            risk_score: 100,
            recommended_action: "block",
            severity: "critical",
            confidence: 0.876,
            reasons: ["a", "b"],
            matched_signals: Array.from({ length: 5 }, (_, index) => ({
              category: index ? "data_leak" : "look_alike",
              reason: "r",
              points: index,
            })),
            data_leak_findings: [{ type: "aws_access_key", redacted_sample: "AKIA…" }],
          },
        },
      }),
    );
    const text = host.textContent ?? "";
    for (const shown of [
      "Policy v3 · warn 45 · block 75",
      "2/4 signals",
      "Links on · Spoofing off · Leak detection on",
      "30 checks every 15 minute(s).",
      "premium AV tier · Scam Protection on · Web reputation off",
      "Malicious · Block · 91% risk",
      "Incident linked",
      "Suspicious · Warn · 70% risk",
      "No categories",
      "Block · Critical severity · 88% confidence",
      "Incident opened",
      "Look Alike",
      "AWS access key",
    ])
      expect(text).toContain(shown);
    expect(
      texts(host, ".suite-card-list .suite-row-end .suite-muted").filter((tag) => tag?.endsWith(" pts")),
    ).toHaveLength(4);
    const recent = [...host.querySelectorAll(".suite-card-list")].find((card) =>
      card.textContent?.includes("Recent assessments"),
    )!;
    expect(recent.querySelector(".suite-inline-head .suite-muted")!.textContent).toBe("10 returned");
    expect(recent.querySelectorAll(".suite-list-row")).toHaveLength(8);
    expect(texts(recent, ".suite-list-row strong").slice(0, 2)).toEqual(["lure.example", "Google Workspace"]);
  });

  test("agent texts stay text on the page", () => {
    const host = renderPage(
      secureCalendarPageHtml,
      pageState({
        secureCalendarMessage: hostile,
        secureCalendarPolicy: { version: hostile, policy: { entitlement: { antivirus_tier: hostile } } },
        secureCalendarAssessments: [assessment({ organizer_domain: hostile, reasons: [hostile] })],
        secureCalendarLatestEvaluation: {
          result: {
            reasons: [hostile],
            matched_signals: [{ category: hostile, reason: hostile }],
            data_leak_findings: [{ redacted_sample: hostile }],
          },
        },
      }),
    );
    expect(injectedNodes(host)).toEqual([]);
  });
});
