// Identity risk, breach protection: the signed-in account's credential compromise findings and
// the rotation prompts raised for them. Completing a prompt resolves its finding.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, conflict, isoNow, notFound, ok } from "../lib/envelope.mjs";
import { requireSession } from "./core.mjs";

export const family = "identity";

const DAY_MS = 86_400_000;
const base = "/v1/local-agent/identity-risk/breach-protection";
const at = (days) => new Date(Date.now() + days * DAY_MS).toISOString();

export const FINDING_STATUSES = ["open", "monitoring", "resolved"];
export const PROMPT_STATUSES = ["pending", "acknowledged", "dismissed", "completed", "expired"];

export function createState() {
  const findings = [
    {
      id: "bf-monitor-1",
      status: "monitoring",
      severity: "medium",
      risk_score: 54,
      last_detected_at: at(-6),
      title: "Streaming account password reused",
      detail: "The same password protects two other services.",
      account_reference_label: "Streaming account",
      signals: ["password_reuse"],
    },
    {
      id: "bf-open-1",
      status: "open",
      severity: "high",
      risk_score: 82,
      last_detected_at: at(-3),
      title: "Payroll credential found in a combo list",
      detail: "The address and a password hash matched a fresh credential dump.",
      account_reference_label: "finance@example.com",
      signals: ["breach_hash_match", "dark_web_hit", "credential_stuffing"],
    },
    {
      id: "bf-resolved-1",
      status: "resolved",
      severity: "low",
      risk_score: 18,
      last_detected_at: at(-40),
      title: "Old forum account leaked",
      detail: "The forum account was closed after the leak.",
      account_reference_label: null,
      signals: ["manual"],
    },
  ];
  const prompts = [
    {
      id: "rp-streaming",
      finding_id: "bf-monitor-1",
      status: "acknowledged",
      severity: "medium",
      risk_score: 54,
      expires_at: at(9),
      account_reference_label: "Streaming account",
      guidance: ["Pick a password used nowhere else.", "Sign out of shared televisions."],
      updated_at: at(-2),
    },
    {
      id: "rp-payroll",
      finding_id: "bf-open-1",
      status: "pending",
      severity: "high",
      risk_score: 82,
      expires_at: at(5),
      account_reference_label: "finance@example.com",
      guidance: ["Rotate the payroll password.", "Sign out every other session.", "Turn on two-step sign-in."],
      updated_at: at(-3),
    },
  ];
  return { findings, prompts };
}

// The list query the program sends: status (a status or "all") and limit.
function listed(ctx, records, statuses) {
  const status = ctx.query.get("status") ?? "all";
  if (status !== "all" && !statuses.includes(status))
    throw badRequest(`\`status\` must be "all" or one of ${statuses.join(", ")}`);
  const rawLimit = ctx.query.get("limit") ?? "40";
  if (!/^\d+$/.test(rawLimit) || Number(rawLimit) < 1 || Number(rawLimit) > 100)
    throw badRequest("`limit` must be a whole number from 1 to 100");
  return records.filter((record) => status === "all" || record.status === status).slice(0, Number(rawLimit));
}

// Which statuses each action may start from, and where it leads.
const TRANSITIONS = {
  acknowledge: { from: ["pending"], to: "acknowledged" },
  dismiss: { from: ["pending", "acknowledged"], to: "dismissed" },
  complete: { from: ["pending", "acknowledged"], to: "completed" },
};

export function register({ agent }) {
  agent.get(`${base}/compromises`, (ctx) => {
    requireSession(ctx);
    return ok({ findings: listed(ctx, ctx.state.findings, FINDING_STATUSES) });
  });

  agent.get(`${base}/rotation-prompts`, (ctx) => {
    requireSession(ctx);
    return ok({ prompts: listed(ctx, ctx.state.prompts, PROMPT_STATUSES) });
  });

  agent.post(`${base}/rotation-prompts/:id/action`, (ctx) => {
    requireSession(ctx);
    const body = requireObject(ctx.json());
    const action = field(body, "action", "string", { required: true });
    const transition = TRANSITIONS[action];
    if (!Object.hasOwn(TRANSITIONS, action))
      throw badRequest(`\`action\` must be one of ${Object.keys(TRANSITIONS).join(", ")}`);
    const prompt = ctx.state.prompts.find((candidate) => candidate.id === ctx.params.id);
    if (!prompt) throw notFound("prompt_not_found", `no rotation prompt ${ctx.params.id}`);
    if (!transition.from.includes(prompt.status))
      throw conflict("prompt_not_actionable", `a ${prompt.status} prompt cannot be sent "${action}"`);
    prompt.status = transition.to;
    prompt.updated_at = isoNow();
    if (action === "complete") {
      const finding = ctx.state.findings.find((candidate) => candidate.id === prompt.finding_id);
      if (finding) finding.status = "resolved";
    }
    return ok({ prompt });
  });
}
