// The scam, phishing, Safe SMS and Safe Email adapters against a stand-in native bridge: what each
// load asks for, and the exact request each evaluator is sent.
import { describe, expect, test } from "vitest";
import type { EmailAnalysisInput } from "../../../ui/src/contracts/suite/scam";
import { argsOf, loadAdapter } from "./support/adapters";

const loadScam = () => import("../../../ui/src/adapters/scam");

const agent = () => ({
  agent_scam_protection_policy: { policy: { surfaces: ["web"] } },
  agent_scam_protection_assessments: { assessments: [{ id: "a-1" }, "junk", null] },
  agent_scam_protection_evaluate: { assessment_id: "a-2" },
  agent_phishing_protection_policy: {},
  agent_phishing_protection_assessments: { assessments: "none" },
  agent_phishing_protection_evaluate: { id: "p-1" },
  agent_safe_sms_policy: { policy: { enabled: true } },
  agent_safe_sms_events: { events: [{ device_id: "d-1" }] },
  agent_safe_sms_evaluate: { event: {} },
  agent_email_security_policy: { controls: {} },
  agent_email_security_assessments: {},
  agent_email_security_analyze: { analysis: {} },
});

/** The one request sent with `command`, as JSON would carry it (key order kept). */
function sentRequest(bridge: Awaited<ReturnType<typeof loadAdapter>>["bridge"], command: string) {
  const calls = argsOf(bridge, command);
  expect(calls).toHaveLength(1);
  return JSON.parse(JSON.stringify(calls[0]!.request));
}

describe("loads", () => {
  test("each feature asks for its policy and its list together and keeps only records", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    expect(await api.loadScamProtectionState()).toEqual({
      policy: { policy: { surfaces: ["web"] } },
      assessments: [{ id: "a-1" }],
    });
    // An empty policy reply is no policy; a list that is not one is empty.
    expect(await api.loadPhishingProtectionState()).toEqual({ policy: null, assessments: [] });
    expect(await api.loadSafeSmsState()).toEqual({
      policy: { policy: { enabled: true } },
      events: [{ device_id: "d-1" }],
    });
    expect(await api.loadEmailSecurityState()).toEqual({ policy: { controls: {} }, assessments: [] });
    expect(bridge.names()).toEqual([
      "agent_scam_protection_policy",
      "agent_scam_protection_assessments",
      "agent_phishing_protection_policy",
      "agent_phishing_protection_assessments",
      "agent_safe_sms_policy",
      "agent_safe_sms_events",
      "agent_email_security_policy",
      "agent_email_security_assessments",
    ]);
  });

  test("one failed command fails the whole load", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    bridge.replies.agent_safe_sms_events = new Error("local-agent unavailable");
    await expect(api.loadSafeSmsState()).rejects.toBe("local-agent unavailable");
    bridge.replies.agent_scam_protection_policy = new Error("local-agent error (503 Service Unavailable)");
    await expect(api.loadScamProtectionState()).rejects.toBe("local-agent error (503 Service Unavailable)");
  });
});

describe("the scam review request", () => {
  test("keys in order, texts trimmed, empty ones and a null message left out", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.evaluateScamProtection({
      surface: "chat",
      idempotency_key: " scam-desktop-1-abc ",
      message: null,
      sender_display_name: "  ",
      sender_handle: " finance@payro11.example ",
      claimed_brand: "",
      urls: [" https://a.example ", "", "  "],
      requested_action: " gift cards ",
      transaction_amount: 2400,
      context: { source: "desktop_suite", device_view: "This Mac" },
    });
    const request = sentRequest(bridge, "agent_scam_protection_evaluate");
    expect(request).toEqual({
      surface: "chat",
      idempotency_key: "scam-desktop-1-abc",
      sender_handle: "finance@payro11.example",
      urls: ["https://a.example"],
      requested_action: "gift cards",
      transaction_amount: 2400,
      context: { source: "desktop_suite", device_view: "This Mac" },
    });
    expect(Object.keys(request)).toEqual([
      "surface",
      "idempotency_key",
      "sender_handle",
      "urls",
      "requested_action",
      "transaction_amount",
      "context",
    ]);
  });

  test.each([
    ["no amount", undefined],
    ["an endless amount", Number.POSITIVE_INFINITY],
    ["no number", Number.NaN],
  ])("%s sends no transaction_amount; an empty context is left out; urls are always there", async (_case, amount) => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.evaluateScamProtection({
      surface: "web",
      message: "Pay now",
      urls: [],
      transaction_amount: amount,
      context: {},
    });
    expect(sentRequest(bridge, "agent_scam_protection_evaluate")).toEqual({
      surface: "web",
      message: "Pay now",
      urls: [],
    });
  });
});

describe("the phishing evaluation request", () => {
  test("links and sender trimmed, the body sent as typed, the desktop's metadata first", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.evaluatePhishingProtection({
      surface: "email",
      idempotency_key: "desktop-phishing-1",
      message_id: " phish-msg-abc123 ",
      sender: { address: " a@rnicrosoft.example ", display_name: " ", reply_to: "" },
      subject: "  ",
      body: "   ",
      links: [
        { url: " https://x.example/login ", display_text: " Verify | now " },
        { url: "https://y.example", display_text: null },
        { url: "  ", display_text: "dropped" },
      ],
      metadata: { page: "phishing-protection", source: "overridden" },
    });
    const request = sentRequest(bridge, "agent_phishing_protection_evaluate");
    expect(request).toEqual({
      surface: "email",
      idempotency_key: "desktop-phishing-1",
      message_id: "phish-msg-abc123",
      sender: { address: "a@rnicrosoft.example" },
      body: "   ",
      links: [{ url: "https://x.example/login", display_text: "Verify | now" }, { url: "https://y.example" }],
      metadata: { source: "overridden", submitted_from: "desktop", app_version: "0.1.0", page: "phishing-protection" },
    });
    expect(Object.keys(request.metadata)).toEqual(["source", "submitted_from", "app_version", "page"]);
  });

  test("a sender with nothing left in it is left out", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.evaluatePhishingProtection({ surface: "web", sender: { address: " " }, subject: "Hi", links: [] });
    const request = sentRequest(bridge, "agent_phishing_protection_evaluate");
    expect(Object.keys(request)).toEqual(["surface", "subject", "links", "metadata"]);
  });
});

describe("the Safe SMS evaluation request", () => {
  test("this desktop's device, the first 20 distinct URLs, metadata overlaid, keys in order", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    const urls = [...Array.from({ length: 25 }, (_, index) => `https://u${index}.example`), " https://u0.example "];
    await api.evaluateSafeSms({
      device_id: "  ",
      platform: "ios",
      sender_handle: " +44 7700 900123 ",
      sender_display_name: "",
      message: "  Your code is 846203.  ",
      urls: ["https://u0.example", ...urls],
      received_at: "2026-03-02T10:00:00.000Z",
      idempotency_key: " safe-sms-1-abc ",
      metadata: { source: "desktop_suite", review_surface: "desktop" },
    });
    const request = sentRequest(bridge, "agent_safe_sms_evaluate");
    const deviceId = window.localStorage.getItem("warderlyn.desktop.deviceId");
    expect(deviceId).toMatch(/^desktop-webkit-/);
    expect(request).toEqual({
      device_id: deviceId,
      platform: "ios",
      sender_handle: "+44 7700 900123",
      message: "Your code is 846203.",
      urls: urls.slice(0, 20),
      metadata: { source: "desktop_suite", submitted_from: "desktop", app_version: "0.1.0", review_surface: "desktop" },
      received_at: "2026-03-02T10:00:00.000Z",
      idempotency_key: "safe-sms-1-abc",
    });
    expect(Object.keys(request)).toEqual([
      "device_id",
      "platform",
      "sender_handle",
      "message",
      "urls",
      "metadata",
      "received_at",
      "idempotency_key",
    ]);
    expect(Object.keys(request.metadata)).toEqual(["source", "submitted_from", "app_version", "review_surface"]);
  });

  test("a given device and no platform or time: the device trimmed, platform unknown, now", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    const before = Date.now();
    await api.evaluateSafeSms({ device_id: " iphone-1 ", message: "Hi", urls: [] });
    const request = sentRequest(bridge, "agent_safe_sms_evaluate");
    expect([request.device_id, request.platform, "idempotency_key" in request]).toEqual(["iphone-1", "unknown", false]);
    expect(Date.parse(request.received_at)).toBeGreaterThanOrEqual(before - 1000);
  });
});

describe("the Safe Email analysis request", () => {
  const input = (overrides: Partial<EmailAnalysisInput> = {}): EmailAnalysisInput => ({
    direction: "inbound",
    senderEmail: "a@vendor.example",
    subject: "",
    bodyText: "",
    spf: "fail",
    dkim: "pass",
    dmarc: "none",
    links: [{ url: "https://x.example", display_text: null }],
    attachments: [{ file_name: "a.html", mime_type: "text/html", size_bytes: 2312, sha256: null }],
    ...overrides,
  });

  test("empty names are null, empty texts stay empty, nothing is trimmed or added", async () => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.analyzeEmailSecurity(input({ senderEmail: " a@vendor.example ", bodyText: "  typed  " }));
    expect(sentRequest(bridge, "agent_email_security_analyze")).toEqual({
      direction: "inbound",
      sender: { email: " a@vendor.example ", display_name: null, reply_to: null },
      subject: "",
      body_text: "  typed  ",
      authentication: { spf: "fail", dkim: "pass", dmarc: "none" },
      links: [{ url: "https://x.example", display_text: null }],
      attachments: [{ file_name: "a.html", mime_type: "text/html", size_bytes: 2312, sha256: null }],
    });
  });

  test.each([
    ["softfail", "softfail"],
    ["temperror", "temperror"],
    ["permerror", "permerror"],
    ["neutral", "neutral"],
    ["PASS", "none"],
    ["", "none"],
    ["bogus", "none"],
  ])("an SPF result %j is sent as %j", async (given, sent) => {
    const { api, bridge } = await loadAdapter(loadScam, agent());
    await api.analyzeEmailSecurity(input({ spf: given, senderDisplayName: "Vendor", replyTo: "r@vendor.example" }));
    const request = sentRequest(bridge, "agent_email_security_analyze");
    expect(request.authentication.spf).toBe(sent);
    expect(request.sender).toEqual({ email: "a@vendor.example", display_name: "Vendor", reply_to: "r@vendor.example" });
  });
});
