import assert from "node:assert/strict";
import { test } from "node:test";
import { httpCall } from "./lib/http-call.mjs";
import { useSharedSimulator } from "./lib/shared-simulator.mjs";

const sim = useSharedSimulator();
const agent = (method, path, body) => httpCall(sim.agentUrl, method, path, body);
const base = "/v1/local-agent";

const lure = {
  surface: "chat",
  idempotency_key: "scam-desktop-1-a",
  message: "Buy gift cards now, this is urgent and confidential.",
  sender_handle: "finance@payro11-support.com",
  urls: ["https://payro11-support.com/verify"],
  transaction_amount: 2400,
};

test("a scam review is scored, joins the list first with an incident when blocked, and its key replays", async () => {
  const first = (await agent("POST", `${base}/scam-protection/evaluate`, lure)).json;
  assert.deepEqual(
    [first.result.verdict, first.result.recommended_action, first.idempotent_replay],
    ["scam", "block", false],
  );
  assert.equal(first.incident_id, `inc-${first.assessment_id}`);
  assert.equal(first.reputation_matches.length, 1);
  assert.equal(first.ml.feedback_token, `fbk-${first.assessment_id}`);
  const again = (await agent("POST", `${base}/scam-protection/evaluate`, { ...lure, message: "Hello" })).json;
  assert.deepEqual([again.assessment_id, again.idempotent_replay], [first.assessment_id, true]);
  const { assessments } = (await agent("GET", `${base}/scam-protection/assessments`)).json;
  assert.deepEqual(
    assessments.slice(0, 2).map((entry) => entry.id),
    [first.assessment_id, "scam-as-3102"],
  );
  const calm = (
    await agent("POST", `${base}/scam-protection/evaluate`, { surface: "web", urls: ["https://example.org"] })
  ).json;
  assert.deepEqual([calm.result.verdict, "incident_id" in calm], ["clean", false]);
});

test("each evaluator refuses what it cannot score", async () => {
  for (const [path, body] of [
    ["scam-protection/evaluate", { ...lure, surface: "fax" }],
    ["scam-protection/evaluate", { surface: "chat", urls: [] }],
    ["phishing/evaluate", { surface: "sms", links: [], subject: "Hi", metadata: { source: "desktop_suite" } }],
    ["phishing/evaluate", { surface: "web", links: [], metadata: { source: "desktop_suite" } }],
    ["mobile-security/safe-sms/evaluate", { device_id: " ", message: "Hi", urls: [] }],
    [
      "mobile-security/safe-sms/evaluate",
      { device_id: "d", message: "Hi", urls: Array.from({ length: 21 }, (_, index) => `https://u${index}.example`) },
    ],
    [
      "email-security/analyze",
      {
        direction: "inbound",
        sender: { email: "a@b.example" },
        authentication: { spf: "maybe", dkim: "pass", dmarc: "pass" },
        links: [],
        attachments: [],
      },
    ],
    [
      "email-security/analyze",
      {
        direction: "inbound",
        sender: { email: "a@b.example" },
        authentication: { spf: "pass", dkim: "pass", dmarc: "pass" },
        links: [],
        attachments: [{ file_name: "a.txt", size_bytes: -1 }],
      },
    ],
  ]) {
    const reply = await agent("POST", `${base}/${path}`, body);
    assert.equal(reply.status, 400, `${path} ${JSON.stringify(body)}`);
    assert.equal(reply.json.error.code, "invalid_request");
  }
});

test("an SMS lure is malicious with an incident; the same e-mail analysed twice replays", async () => {
  const sms = (
    await agent("POST", `${base}/mobile-security/safe-sms/evaluate`, {
      device_id: "desktop-webkit-1",
      platform: "ios",
      message:
        "Your verification code is 846203. Verify now at https://secure-bank-verify.example-login.net to avoid suspension.",
      urls: [],
    })
  ).json.event;
  assert.deepEqual(
    [sms.assessment.verdict, sms.assessment.recommended_action, sms.incident_id],
    ["malicious", "block", `inc-${sms.id}`],
  );
  const { events } = (await agent("GET", `${base}/mobile-security/safe-sms/events`)).json;
  assert.equal(events[0].id, sms.id);
  const mail = {
    direction: "inbound",
    sender: { email: "security@rnicrosoft-support.com", display_name: null, reply_to: null },
    subject: "Urgent password reset required",
    body_text: "",
    authentication: { spf: "fail", dkim: "fail", dmarc: "fail" },
    links: [],
    attachments: [{ file_name: "reset.html", mime_type: "text/html", size_bytes: 2312, sha256: null }],
  };
  const first = (await agent("POST", `${base}/email-security/analyze`, mail)).json;
  const second = (await agent("POST", `${base}/email-security/analyze`, mail)).json;
  assert.deepEqual([first.analysis.verdict, first.idempotent_replay], ["phishing", false]);
  assert.deepEqual([second.analysis.id, second.idempotent_replay], [first.analysis.id, true]);
});

test("feedback may quote the model trace of a scam or phishing assessment", async () => {
  for (const token of ["fbk-scam-3102", "fbk-phish-5202"]) {
    const reply = await agent("POST", `${base}/threat/ml/feedback`, {
      action: "confirm_malicious",
      feedback_token: token,
      model_family: "scam_protection",
    });
    assert.deepEqual([reply.status, reply.json.accepted], [200, true], token);
  }
  const unknown = await agent("POST", `${base}/threat/ml/feedback`, {
    action: "dismiss",
    feedback_token: "fbk-nowhere",
    model_family: "phishing",
  });
  assert.equal(unknown.status, 404);
});
