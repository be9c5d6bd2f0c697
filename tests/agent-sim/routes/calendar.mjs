// The secure calendar: a versioned policy kept as sent (a stale base_version gets 409, thresholds
// less than 10 apart get 400), the screened invitations, and live evaluations scored from the
// invitation's sender, wording, links and leaked secrets against the thresholds. A malicious
// verdict opens an incident; the same invitation sent again replays the stored assessment.
import { createHash } from "node:crypto";
import { field, requireObject } from "../lib/body.mjs";
import { HttpError, badRequest, isoNow, ok } from "../lib/envelope.mjs";
import { applyVersioned, createVersioned, policyView } from "../lib/versions.mjs";
import { sampleCalendarAssessments, sampleCalendarPolicy } from "../data/calendar-samples.mjs";

export const family = "calendar";

const PROVIDERS = ["google_workspace", "microsoft_365", "apple_icloud", "ical", "internal"];
const VISIBILITIES = ["default", "private", "public"];
const LURE = /verify|login|account|password/i;
const URGENCY = /urgent|immediately|suspend/i;
// Letters swapped for look-alikes: "rn" for "m", digits for "o" and "l".
const LOOK_ALIKE = /rn|[01]/;

export function createState() {
  return {
    policy: createVersioned(sampleCalendarPolicy(), { version: 3 }),
    assessments: sampleCalendarAssessments(Date.now()),
    incidentSequence: 42,
    byContent: new Map(),
  };
}

const domainOf = (address) =>
  String(address ?? "")
    .split("@")[1]
    ?.toLowerCase() ?? "";

function changePolicy(ctx) {
  const body = requireObject(ctx.json());
  const policy = requireObject(field(body, "policy", "object", { required: true }), "`policy`");
  const { warn, block } = requireObject(policy.thresholds ?? null, "`policy.thresholds`");
  const score = (value) => Number.isInteger(value) && value >= 0 && value <= 100;
  if (!score(warn) || !score(block) || block - warn < 10)
    throw badRequest("thresholds must be whole scores from 0 to 100 with block at least 10 above warn");
  applyVersioned(ctx.state.policy, field(body, "base_version", "integer"), () => policy);
  return ok(policyView(ctx.state.policy));
}

function severityOf(score) {
  if (score >= 85) return "critical";
  if (score >= 65) return "high";
  if (score >= 35) return "medium";
  return "low";
}

function linkAssessment(url) {
  let domain = null;
  try {
    domain = new URL(url).hostname;
  } catch {
    // A link that is no URL is still assessed by its text.
  }
  const lure = LURE.test(url);
  return {
    domain,
    url,
    verdict: lure ? "suspicious" : "clean",
    action: lure ? "warn" : "allow",
    risk_score: lure ? 72 : 6,
    categories: lure ? ["credential_lure"] : [],
  };
}

function leakFindings(text) {
  const findings = [];
  if (text.includes("BEGIN PRIVATE KEY"))
    findings.push({ type: "private_key", redacted_sample: "-----BEGIN PRIVATE KEY----- MIIE…[redacted]" });
  const aws = text.match(/AKIA[0-9A-Z]{16}/);
  if (aws) findings.push({ type: "aws_access_key", redacted_sample: `${aws[0].slice(0, 8)}…[redacted]` });
  return findings;
}

function score(policy, invite) {
  const controls = policy.controls ?? {};
  const signals = [];
  const add = (category, reason, points) => signals.push({ category, reason, points });
  const organizerDomain = domainOf(invite.organizer_email);
  if (controls.invite_spoofing_detection !== false) {
    if (!invite.organizer_domain_authenticated) add("spoofing", "Organizer domain is not authenticated.", 15);
    if (LOOK_ALIKE.test(organizerDomain.split(".")[0]))
      add("look_alike", "Organizer domain imitates a well-known brand.", 20);
    const replyDomain = domainOf(invite.organizer_reply_to);
    if (replyDomain && replyDomain !== organizerDomain) add("spoofing", "Reply-To points to a different domain.", 12);
  }
  if (URGENCY.test(`${invite.title} ${invite.description ?? ""}`))
    add("social_engineering", "Urgent wording pressures the attendee to act.", 15);
  const links = invite.links.map((link) => linkAssessment(String(link?.url ?? "")));
  if (controls.malicious_link_scanning !== false && links.some((link) => link.verdict !== "clean"))
    add("malicious_link", "A link leads to a credential lure.", 18);
  const leaks = controls.sensitive_data_leak_detection === false ? [] : leakFindings(invite.description ?? "");
  if (leaks.length > 0) add("data_leak", "The description carries secret material.", 25);
  if (controls.reputation_correlation === true && LOOK_ALIKE.test(organizerDomain.split(".")[0]))
    add("reputation", "The organizer domain matches cached phishing reputation.", 8);
  const risk = Math.min(
    100,
    signals.reduce((total, signal) => total + signal.points, 0),
  );
  const { warn, block } = policy.thresholds;
  const verdict = risk >= block ? "malicious" : risk >= warn ? "suspicious" : "clean";
  return {
    organizerDomain,
    links,
    result: {
      verdict,
      risk_score: risk,
      recommended_action: verdict === "malicious" ? "block" : verdict === "suspicious" ? "warn" : "allow",
      severity: severityOf(risk),
      confidence: Math.min(0.99, 0.55 + signals.length * 0.07),
      reasons: signals.map((signal) => signal.reason),
      link_assessments: links,
      matched_signals: signals,
      data_leak_findings: leaks,
    },
  };
}

function readInvite(body) {
  const text = (key) => field(body, key, "string") ?? undefined;
  const organizer = field(body, "organizer_email", "string", { required: true }).trim();
  const title = field(body, "title", "string", { required: true }).trim();
  if (!organizer.includes("@")) throw badRequest("`organizer_email` must be an e-mail address");
  if (!title) throw badRequest("`title` must not be empty");
  const provider = field(body, "provider", "string", { required: true });
  if (!PROVIDERS.includes(provider)) throw badRequest(`\`provider\` must be one of ${PROVIDERS.join(", ")}`);
  const visibility = field(body, "visibility", "string") ?? "default";
  if (!VISIBILITIES.includes(visibility)) throw badRequest("`visibility` must be default, private or public");
  return {
    provider,
    organizer_email: organizer,
    organizer_reply_to: text("organizer_reply_to"),
    organizer_domain_authenticated: field(body, "organizer_domain_authenticated", "boolean") ?? false,
    title,
    description: text("description"),
    attendees: field(body, "attendees", "array") ?? [],
    links: field(body, "links", "array") ?? [],
  };
}

function evaluate(ctx) {
  const { state } = ctx;
  const body = requireObject(ctx.json());
  const invite = readInvite(body);
  const policy = state.policy.value;
  if (policy.enabled !== true) throw new HttpError(409, "secure_calendar_paused", "invite screening is paused");
  const key = createHash("sha256")
    .update(JSON.stringify({ ...body, metadata: undefined }))
    .digest("hex");
  const stored = state.byContent.get(key);
  if (stored) return ok({ ...stored, idempotent_replay: true });
  const { organizerDomain, links, result } = score(policy, invite);
  let incidentId = null;
  if (result.verdict === "malicious") {
    state.incidentSequence += 1;
    incidentId = `inc-cal-${String(state.incidentSequence).padStart(4, "0")}`;
  }
  state.assessments.push({
    created_at: isoNow(),
    provider: invite.provider,
    organizer_domain: organizerDomain,
    verdict: result.verdict,
    recommended_action: result.recommended_action,
    severity: result.severity,
    risk_score: result.risk_score,
    ...(incidentId ? { incident_id: incidentId } : {}),
    link_count: links.length,
    attendee_count: invite.attendees.length,
    data_leak_findings: result.data_leak_findings,
    reasons: result.reasons,
    link_assessments: links,
  });
  const reply = { idempotent_replay: false, incident_id: incidentId, result };
  state.byContent.set(key, reply);
  return ok(reply);
}

export function register({ agent }) {
  const calendar = "/v1/local-agent/secure-calendar";
  agent.get(`${calendar}/policy`, (ctx) => ok(policyView(ctx.state.policy)));
  agent.put(`${calendar}/policy`, changePolicy);
  agent.get(`${calendar}/events`, (ctx) => ok({ assessments: ctx.state.assessments }));
  agent.post(`${calendar}/evaluate`, evaluate);
}
