// The control room the lane derives from what it loaded when the agent has none to offer, so the
// panel always has a headline, a tone, four bands and at least one recommendation.
import type {
  AssistantNotification,
  AssistantSession,
  AssistantSessionDetail,
  ControlRoom,
  ControlRoomBand,
  ControlRoomRecommendation,
  ControlRoomTone,
} from "../../contracts/suite/assistant";

/** threat_analyst gives Threat Analyst; no id gives the product's name. */
export function personaLabel(personaId: string | null | undefined): string {
  const parts = String(personaId ?? "")
    .split("_")
    .filter((part) => part !== "");
  if (parts.length === 0) return "Warderlyn";
  return parts.map((part) => part.charAt(0).toUpperCase() + part.slice(1)).join(" ");
}

const blanksForUnderscores = (text: string) => text.replace(/_/g, " ");

const headlines: Record<ControlRoomTone, [string, string]> = {
  critical: [
    "This Mac is carrying live operator debt",
    "High-risk approvals, critical notices, or failed actions need human intervention before more assistant traffic lands here.",
  ],
  warn: [
    "This Mac is covered, but the mesh is under pressure",
    "The assistant lane is functioning, but unread signals, pending approvals, or degraded sources are slowing clean execution.",
  ],
  ok: [
    "This Mac is clear enough to widen autonomous work",
    "Assistant routing, evidence, and receipts are aligned on this desktop. Use the quiet window to drive more guided remediation.",
  ],
};

export function localControlRoom(
  sessions: readonly AssistantSession[],
  notifications: readonly AssistantNotification[],
  detail: AssistantSessionDetail | null,
  now = new Date(),
): ControlRoom {
  const run = detail?.runs[0] ?? null;
  const session = detail?.session ?? sessions[0] ?? null;
  const pending = (detail?.approvals ?? []).filter((approval) => approval.status === "pending");
  const highRisk = pending.filter((approval) => approval.risk_class === "high");
  const unread = notifications.filter((notification) => notification.status === "unread");
  const criticalUnread = unread.filter((notification) => notification.severity === "critical");
  const sources = run?.sources ?? [];
  const clean = sources.filter((source) => source.status === "ok").length;
  const constrained = sources.length - clean;
  const receipts = detail?.receipts ?? [];
  const failed = receipts.filter((receipt) => receipt.status === "failed").length;
  const completed = receipts.filter((receipt) => receipt.status === "completed").length;
  const fallback = run?.trace.provider_fallback ?? "none";
  const degraded = fallback !== "none";
  const confidence = run?.confidence ?? 0;
  const runFailed = run?.status === "failed";
  const urgent = highRisk.length > 0 || criticalUnread.length > 0;
  const waiting = pending.length > 0 || unread.length > 0;

  const tone: ControlRoomTone =
    urgent || runFailed || failed > 0 ? "critical" : waiting || degraded || constrained > 0 || !run ? "warn" : "ok";

  const bands: ControlRoomBand[] = [
    {
      label: "Autonomy frame",
      value: run
        ? blanksForUnderscores(run.trace.policy_decision)
        : session?.current_persona_id
          ? personaLabel(session.current_persona_id)
          : "guided review",
      detail: run
        ? `${personaLabel(run.persona_id)} is the active specialist for this Mac.`
        : "No active specialist has staged a fresh run yet.",
      tone: run?.trace.policy_decision === "auto_execute" ? "ok" : "warn",
    },
    {
      label: "Human queue",
      value: `${pending.length}/${unread.length}`,
      detail: `${pending.length} pending approval(s) and ${criticalUnread.length} critical unread signal(s) are pacing this Mac.`,
      tone: urgent ? "critical" : waiting ? "warn" : "ok",
    },
    {
      label: "Knowledge supply",
      value: sources.length ? `${clean}/${sources.length}` : "--",
      detail:
        sources.length === 0
          ? "No sourced evidence has landed in the latest assistant run yet."
          : degraded
            ? `${blanksForUnderscores(fallback)} is shaping the current assistant answer.`
            : `${constrained} constrained source(s) and ${clean} clean source(s) are feeding the current run.`,
      tone: degraded || constrained > 0 || sources.length === 0 ? "warn" : "ok",
    },
    {
      label: "Execution discipline",
      value: `${completed}/${run ? Math.max(receipts.length, 1) : receipts.length}`,
      detail: `${failed} failed receipt(s) logged with ${confidence}% confidence on the latest run.`,
      tone: failed > 0 || runFailed ? "critical" : confidence < 75 ? "warn" : "ok",
    },
  ];

  const recommendations: ControlRoomRecommendation[] = [];
  if (urgent)
    recommendations.push({
      title: "Burn down approvals before widening scope",
      detail:
        "High-risk approvals or critical notifications are now the pacing item for this Mac. Clear them before staging more autonomous actions.",
    });
  if (degraded || constrained > 0)
    recommendations.push({
      title: "Tighten evidence quality on the next run",
      detail:
        "Ask for a fresh brief or site review so the lane can pull cleaner sources and reduce degraded-provider pressure on this device.",
    });
  if (recommendations.length === 0)
    recommendations.push({
      title: "Use the quiet window",
      detail:
        "The lane is stable enough to let Warderlyn draft remediation steps, summarize posture drift, or tee up the next guided action for this Mac.",
    });

  const [headline, summary] = headlines[tone];
  return { generated_at: now.toISOString(), headline, summary, tone, bands, recommendations };
}
