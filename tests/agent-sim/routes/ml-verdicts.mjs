// Machine-learning verdicts: recent explanations, each with a feedback token, and the analyst
// feedback that quotes one. A review request is queued for an analyst; other feedback is recorded.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { scoredVerdictByToken } from "./scam.mjs";

export const family = "ml-verdicts";

const FEEDBACK_ACTIONS = ["confirm_malicious", "mark_false_positive", "request_review", "dismiss"];
const DEFAULT_LIMIT = 8;
const MAX_LIMIT = 50;

const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60_000).toISOString();

function sampleVerdicts() {
  return [
    {
      id: "mlx-2001",
      model_family: "phishing",
      model_version: "phish-gbdt-2026.02",
      subject_type: "email",
      subject_id: "msg-48213",
      verdict: "malicious",
      heuristic_score: 88,
      external_model_score: 97,
      final_score: 95,
      confidence: 91,
      feedback_token: "fbk-2001-7d3a",
      explanations: [
        { label: "Sender domain was registered two days ago." },
        { label: "Link text hides a credential form." },
        { label: "Payroll portal impersonation." },
      ],
      metadata: { fallback_mode: "none", provider: "rampart-ml" },
      created_at: minutesAgo(20),
    },
    {
      id: "mlx-2002",
      model_family: "file_reputation",
      model_version: "filerep-cnn-4.1",
      subject_type: "file",
      subject_id: "invoice_review.scr",
      verdict: "suspicious",
      heuristic_score: 74,
      external_model_score: null,
      final_score: 90,
      confidence: 70,
      feedback_token: "fbk-2002-c41e",
      explanations: [{ label: "Unsigned binary with a persistence hook." }],
      metadata: { fallback_mode: "local_heuristics_only", provider: null },
      created_at: minutesAgo(95),
    },
    {
      id: "mlx-2003",
      model_family: "scam_protection",
      model_version: "scam-xfmr-1.8",
      subject_type: "sms",
      subject_id: null,
      verdict: "unknown",
      heuristic_score: 38,
      external_model_score: 44.6,
      final_score: 41,
      confidence: 52,
      feedback_token: "fbk-2003-90b2",
      explanations: [],
      metadata: { fallback_mode: "none", provider: "rampart-ml" },
      created_at: minutesAgo(240),
    },
  ];
}

export function createState() {
  return { verdicts: sampleVerdicts(), feedback: [] };
}

export function register({ agent }) {
  agent.get("/v1/local-agent/threat/ml/explanations", (ctx) => {
    const given = Number.parseInt(ctx.query.get("limit") ?? String(DEFAULT_LIMIT), 10);
    const limit = Math.min(MAX_LIMIT, Math.max(1, Number.isFinite(given) ? given : DEFAULT_LIMIT));
    return ok({ generated_at: isoNow(), items: ctx.state.verdicts.slice(0, limit) });
  });

  agent.post("/v1/local-agent/threat/ml/feedback", (ctx) => {
    const body = requireObject(ctx.json());
    const action = field(body, "action", "string", { required: true });
    if (!FEEDBACK_ACTIONS.includes(action))
      throw badRequest(`\`action\` must be one of ${FEEDBACK_ACTIONS.join(", ")}`);
    const token = field(body, "feedback_token", "string", { required: true });
    const modelFamily = field(body, "model_family", "string", { required: true });
    field(body, "model_version", "string");
    field(body, "subject_type", "string");
    field(body, "subject_id", "string");
    const reason = field(body, "reason", "string");
    const source = field(body, "source", "string") ?? "unknown";
    const metadata = field(body, "metadata", "object") ?? {};
    // The scam and phishing pages send feedback on the model trace of their own latest verdict.
    const verdict =
      ctx.state.verdicts.find((entry) => entry.feedback_token === token) ??
      scoredVerdictByToken(ctx.states.scam, token);
    if (!verdict) throw notFound("feedback_token_unknown", `no verdict takes the feedback token ${token}`);
    const recorded = {
      feedback_id: `mlf-${ctx.state.feedback.length + 1}`,
      verdict_id: verdict.id,
      feedback_token: token,
      model_family: modelFamily,
      action,
      reason: reason ?? null,
      source,
      metadata,
      queued_review: action === "request_review",
      recorded_at: isoNow(),
    };
    ctx.state.feedback.push(recorded);
    return ok({
      feedback_id: recorded.feedback_id,
      accepted: true,
      action,
      queued_review: recorded.queued_review,
      recorded_at: recorded.recorded_at,
    });
  });
}
