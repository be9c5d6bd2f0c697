// Scam protection, phishing protection, Safe SMS and e-mail security: each a policy, recent
// verdicts (newest first) and an evaluator that scores one submission from lure wording,
// look-alike hosts and its own signals, joins the verdict to the front of its list, opens an
// incident for a block, and replays the stored answer for an idempotency key (for e-mail: the
// same message) seen before.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, ok } from "../lib/envelope.mjs";
import {
  emailSecurityPolicy,
  lookAlikePattern,
  lureWords,
  mlBlock,
  phishingPolicy,
  safeSmsPolicy,
  sampleEmailAssessments,
  samplePhishingAssessments,
  sampleScamAssessments,
  sampleSmsEvents,
  scamPolicy,
} from "../data/scam-samples.mjs";

export const family = "scam";

const SCAM_SURFACES = ["web", "email", "sms", "chat", "voice", "app", "unknown"];
const SMS_PLATFORMS = ["ios", "android", "unknown"];
const AUTH_RESULTS = ["pass", "fail", "softfail", "neutral", "temperror", "permerror", "none"];

export function createState() {
  const now = Date.now();
  return {
    scam: sampleScamAssessments(now),
    phishing: samplePhishingAssessments(now),
    sms: sampleSmsEvents(now),
    email: sampleEmailAssessments(now),
    replies: new Map(),
    sequence: 0,
  };
}

const lureIn = (text) =>
  lureWords.filter((word) =>
    String(text ?? "")
      .toLowerCase()
      .includes(word),
  );

/** The checks that hold for the input, and the risk they add up to (at most 99). */
function score(checks, input) {
  const matched = checks
    .filter((check) => check.holds(input))
    .map(({ id, detail, weight }) => ({ id, detail, weight }));
  return { matched, risk: Math.min(99, 4 + matched.reduce((sum, check) => sum + check.weight, 0)) };
}

/** The verdict words of a score: [high, medium, low] by the 75 and 45 thresholds. */
const band = (risk, [high, medium, low]) => (risk >= 75 ? high : risk >= 45 ? medium : low);

function textList(body, key, { required = false } = {}) {
  const list = field(body, key, "array", { required }) ?? [];
  if (!list.every((entry) => typeof entry === "string")) throw badRequest(`\`${key}\` must be a list of texts`);
  return list;
}

/** The stored reply for a key seen before, marked as a replay; else the new reply, stored. */
function remembered(state, key, build) {
  if (key !== undefined && state.replies.has(key)) return ok({ ...state.replies.get(key), idempotent_replay: true });
  const reply = { ...build(), idempotent_replay: false };
  if (key !== undefined) state.replies.set(key, reply);
  return ok(reply);
}

const nextId = (state, prefix) => `${prefix}-${(state.sequence += 1)}`;

const mlOf = (id, version, risk, labels) =>
  mlBlock({
    version,
    heuristic: Math.max(0, risk - 6),
    external: Math.min(100, risk + 3),
    final: risk,
    confidence: 70 + (risk % 25),
    token: `fbk-${id}`,
    labels: labels.length > 0 ? labels : ["No strong lure signals were found."],
    generatedAt: isoNow(),
  });

const scamChecks = [
  {
    id: "pressure_language",
    detail: "Urgency or secrecy wording.",
    weight: 22,
    holds: (r) => lureIn(r.message).length > 0,
  },
  {
    id: "gift_card_payment",
    detail: "Asks for gift cards or codes.",
    weight: 28,
    holds: (r) => /gift.?card/i.test(`${r.message ?? ""} ${r.requested_action ?? ""}`),
  },
  {
    id: "lookalike_domain",
    detail: "A link or handle imitates a known brand.",
    weight: 24,
    holds: (r) => [r.sender_handle, ...r.urls].some((text) => lookAlikePattern.test(String(text ?? ""))),
  },
  {
    id: "high_value_transfer",
    detail: "Payment above 1,000.",
    weight: 12,
    holds: (r) => (r.transaction_amount ?? 0) > 1000,
  },
];

function evaluateScam(ctx) {
  const body = requireObject(ctx.json());
  const surface = field(body, "surface", "string", { required: true });
  if (!SCAM_SURFACES.includes(surface)) throw badRequest(`\`surface\` must be one of ${SCAM_SURFACES.join(", ")}`);
  const review = {
    surface,
    message: field(body, "message", "string"),
    sender_handle: field(body, "sender_handle", "string"),
    requested_action: field(body, "requested_action", "string"),
    transaction_amount: field(body, "transaction_amount", "number"),
    urls: textList(body, "urls", { required: true }),
  };
  field(body, "context", "object");
  if (!review.message && review.urls.length === 0) throw badRequest("a `message` or at least one URL is required");
  const { state } = ctx;
  return remembered(state, field(body, "idempotency_key", "string"), () => {
    const { matched, risk } = score(scamChecks, review);
    const [verdict, action, severity] = band(risk, [
      ["scam", "block", risk >= 90 ? "critical" : "high"],
      ["suspicious", "challenge", "medium"],
      ["clean", "allow", "low"],
    ]);
    const id = nextId(state, "scam-as");
    const incident = action === "block" ? { incident_id: `inc-${id}` } : {};
    const ml = mlOf(
      id,
      "scam-xfmr-1.8",
      risk,
      matched.map((check) => check.detail),
    );
    const generated = isoNow();
    state.scam.unshift({
      id,
      surface,
      verdict,
      recommended_action: action,
      risk_score: risk,
      ...incident,
      created_at: generated,
      ml,
    });
    const hosts = review.urls.filter((url) => lookAlikePattern.test(url));
    return {
      assessment_id: id,
      generated_at: generated,
      ...incident,
      result: {
        verdict,
        risk_score: risk,
        recommended_action: action,
        severity,
        confidence: 60 + Math.round(risk / 3),
        reasons: matched.map((check) => check.detail),
        matched_signals: matched,
      },
      reputation_matches: hosts.map(() => ({
        indicator_type: "domain",
        verdict: "malicious",
        reason: "Look-alike payment host on the scam feed.",
        source: "threat_intel",
      })),
      ml,
    };
  });
}

const phishingChecks = [
  {
    id: "pressure_language",
    detail: "Pressure to act at once.",
    weight: 24,
    holds: (p) => lureIn(`${p.subject ?? ""} ${p.body ?? ""}`).length > 0,
  },
  {
    id: "lookalike_sender",
    detail: "Sender domain imitates a known vendor.",
    weight: 30,
    holds: (p) => lookAlikePattern.test(String(p.sender?.address ?? "")),
  },
  {
    id: "reply_to_mismatch",
    detail: "Replies go to another domain.",
    weight: 14,
    holds: (p) =>
      typeof p.sender?.reply_to === "string" &&
      p.sender.reply_to.split("@")[1] !== String(p.sender?.address ?? "").split("@")[1],
  },
  {
    id: "credential_link",
    detail: "Link text hides a credential form.",
    weight: 22,
    holds: (p) => p.links.some((link) => lookAlikePattern.test(link.url)),
  },
];

function evaluatePhishing(ctx) {
  const body = requireObject(ctx.json());
  const surface = field(body, "surface", "string", { required: true });
  if (!phishingPolicy().surfaces.includes(surface)) throw badRequest("`surface` must be web, email or chat");
  const links = field(body, "links", "array", { required: true }).map((link, index) => {
    const entry = requireObject(link, `links[${index}]`);
    return {
      url: field(entry, "url", "string", { required: true }),
      display_text: field(entry, "display_text", "string"),
    };
  });
  const sender = field(body, "sender", "object");
  const payload = { sender, links, subject: field(body, "subject", "string"), body: field(body, "body", "string") };
  if (!payload.subject && !payload.body && !sender) throw badRequest("a `subject`, `body` or `sender` is required");
  field(requireObject(field(body, "metadata", "object", { required: true }), "`metadata`"), "source", "string", {
    required: true,
  });
  const { state } = ctx;
  return remembered(state, field(body, "idempotency_key", "string"), () => {
    const { matched, risk } = score(phishingChecks, payload);
    const [verdict, action] = band(risk, [
      ["phishing", "block"],
      ["suspicious", surface === "email" ? "step_up" : "warn"],
      ["allow", "allow"],
    ]);
    const id = nextId(state, "phish-as");
    const incident = action === "block" ? { incident_id: `inc-${id}` } : {};
    const created = isoNow();
    const assessment = {
      risk_score: risk,
      verdict,
      action,
      confidence: 62 + Math.round(risk / 3),
      reasons: matched.map((check) => check.detail),
      top_signals: matched.map((check) => ({ detail: check.detail })),
    };
    const messageId = field(body, "message_id", "string");
    const ml = mlOf(
      id,
      "phish-gbdt-2026.02",
      risk,
      matched.map((check) => check.detail),
    );
    state.phishing.unshift({ id, message_id: messageId, surface, ...assessment, ...incident, created_at: created, ml });
    return { id, surface, message_id: messageId, ...incident, created_at: created, assessment, ml };
  });
}

const smsChecks = [
  {
    id: "otp_fraud",
    detail: "Asks to act on a one-time code.",
    weight: 30,
    holds: (m) => /\b(code|otp)\b/i.test(m.message),
  },
  { id: "pressure_language", detail: "Threat of suspension.", weight: 20, holds: (m) => lureIn(m.message).length > 0 },
  {
    id: "lookalike_link",
    detail: "Link to a look-alike bank host.",
    weight: 28,
    holds: (m) => [m.message, ...m.urls].some((text) => lookAlikePattern.test(text)),
  },
];

function evaluateSms(ctx) {
  const body = requireObject(ctx.json());
  const deviceId = field(body, "device_id", "string", { required: true }).trim();
  if (!deviceId) throw badRequest("`device_id` must not be empty");
  const platform = field(body, "platform", "string") ?? "unknown";
  if (!SMS_PLATFORMS.includes(platform)) throw badRequest(`\`platform\` must be one of ${SMS_PLATFORMS.join(", ")}`);
  const message = field(body, "message", "string", { required: true });
  if (!message.trim()) throw badRequest("`message` must not be empty");
  const urls = textList(body, "urls", { required: true });
  const limit = safeSmsPolicy().policy.max_urls_per_message;
  if (urls.length > limit) throw badRequest(`at most ${limit} URLs per message`);
  field(body, "metadata", "object");
  const { state } = ctx;
  return remembered(state, field(body, "idempotency_key", "string"), () => {
    const { matched, risk } = score(smsChecks, { message, urls });
    const verdict = band(risk, ["malicious", "suspicious", "clean"]);
    const id = nextId(state, "sms-ev");
    const event = {
      id,
      device_id: deviceId,
      platform,
      sender_handle: field(body, "sender_handle", "string") ?? "",
      sender_display_name: field(body, "sender_display_name", "string"),
      message_preview: message.length > 120 ? `${message.slice(0, 117)}...` : message,
      received_at: field(body, "received_at", "string") ?? isoNow(),
      created_at: isoNow(),
      ...(verdict === "malicious" ? { incident_id: `inc-${id}` } : {}),
      assessment: {
        verdict,
        recommended_action: safeSmsPolicy().policy.actions[verdict],
        risk_score: risk,
        reasons: matched.map((check) => check.detail),
        categories: matched.map((check) => check.id).filter((check) => check !== "pressure_language"),
        confidence: 64 + Math.round(risk / 3),
      },
    };
    state.sms.unshift(event);
    return { event };
  });
}

const emailChecks = [
  {
    id: "auth_failure",
    detail: "SPF, DKIM or DMARC failed.",
    weight: 20,
    holds: (e) => Object.values(e.authentication).some((result) => result === "fail" || result === "softfail"),
  },
  {
    id: "display_name_impersonation",
    detail: "Display name of a vendor on a look-alike domain.",
    weight: 24,
    holds: (e) => lookAlikePattern.test(e.sender.email),
  },
  {
    id: "reply_to_mismatch",
    detail: "Replies go to another domain.",
    weight: 12,
    holds: (e) =>
      typeof e.sender.reply_to === "string" && e.sender.reply_to.split("@")[1] !== e.sender.email.split("@")[1],
  },
  {
    id: "urgent_reset",
    detail: "Urgent password-reset wording.",
    weight: 18,
    holds: (e) => lureIn(`${e.subject} ${e.body_text}`).length > 0,
  },
  {
    id: "html_attachment",
    detail: "An HTML attachment that can host a login form.",
    weight: 10,
    holds: (e) => e.attachments.some((attachment) => /\.html?$/i.test(attachment.file_name)),
  },
];

function analyzeEmail(ctx) {
  const body = requireObject(ctx.json());
  const direction = field(body, "direction", "string", { required: true });
  if (!["inbound", "outbound"].includes(direction)) throw badRequest("`direction` must be inbound or outbound");
  const sender = requireObject(field(body, "sender", "object", { required: true }), "`sender`");
  const email = field(sender, "email", "string", { required: true });
  if (!email.includes("@")) throw badRequest("`sender.email` must be an e-mail address");
  const authentication = requireObject(field(body, "authentication", "object", { required: true }), "`authentication`");
  for (const key of ["spf", "dkim", "dmarc"]) {
    if (!AUTH_RESULTS.includes(authentication[key])) throw badRequest(`\`authentication.${key}\` is not a result`);
  }
  const attachments = field(body, "attachments", "array", { required: true }).map((entry, index) => {
    const attachment = requireObject(entry, `attachments[${index}]`);
    const size = field(attachment, "size_bytes", "integer");
    if (size !== undefined && size < 0) throw badRequest(`attachments[${index}].size_bytes must not be negative`);
    return { ...attachment, file_name: field(attachment, "file_name", "string", { required: true }) };
  });
  const analysis = {
    direction,
    sender: { email, reply_to: field(sender, "reply_to", "string") },
    subject: field(body, "subject", "string") ?? "",
    body_text: field(body, "body_text", "string") ?? "",
    authentication,
    links: field(body, "links", "array", { required: true }),
    attachments,
  };
  const { state } = ctx;
  return remembered(state, `email:${ctx.text()}`, () => {
    const { matched, risk } = score(emailChecks, analysis);
    const id = nextId(state, "mail-as");
    const verdict = band(risk, ["phishing", "suspicious", "clean"]);
    const record = {
      id,
      message_id: `<desktop-${id}@warderlyn.local>`,
      direction,
      verdict,
      risk_score: risk,
      confidence: 60 + Math.round(risk / 3),
      reasons: matched.map((check) => check.detail),
      ...(verdict === "phishing" ? { incident_id: `inc-${id}` } : {}),
      created_at: isoNow(),
      signal_breakdown: matched.map((check) => ({ signal_id: check.id, evidence: check.detail, points: check.weight })),
    };
    state.email.unshift(record);
    return { analysis: record };
  });
}

/** The scored scam or phishing assessment whose model trace takes `token`, as a verdict; else null. */
export function scoredVerdictByToken(state, token) {
  for (const [list, family] of [
    [state?.scam, "scam_protection"],
    [state?.phishing, "phishing"],
  ]) {
    const found = (list ?? []).find((entry) => entry.ml?.feedback_token === token);
    if (found) return { id: found.id, model_family: family, feedback_token: token };
  }
  return null;
}

export function register({ agent }) {
  const base = "/v1/local-agent";
  agent.get(`${base}/scam-protection/policy`, () => ok(scamPolicy()));
  agent.get(`${base}/scam-protection/assessments`, (ctx) => ok({ assessments: ctx.state.scam.slice(0, 25) }));
  agent.post(`${base}/scam-protection/evaluate`, evaluateScam);
  agent.get(`${base}/phishing/policy`, () => ok(phishingPolicy()));
  agent.get(`${base}/phishing/assessments`, (ctx) => ok({ assessments: ctx.state.phishing.slice(0, 25) }));
  agent.post(`${base}/phishing/evaluate`, evaluatePhishing);
  agent.get(`${base}/mobile-security/safe-sms/policy`, () => ok(safeSmsPolicy()));
  agent.get(`${base}/mobile-security/safe-sms/events`, (ctx) => ok({ events: ctx.state.sms.slice(0, 25) }));
  agent.post(`${base}/mobile-security/safe-sms/evaluate`, evaluateSms);
  agent.get(`${base}/email-security/policy`, () => ok(emailSecurityPolicy()));
  agent.get(`${base}/email-security/assessments`, (ctx) => ok({ assessments: ctx.state.email.slice(0, 25) }));
  agent.post(`${base}/email-security/analyze`, analyzeEmail);
}
