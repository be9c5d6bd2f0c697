// The assistant lane panel of the expert Home: the control room, the prompt, the sessions, the
// current run with its approvals, and the notifications with the recent receipts.
import type {
  AssistantApproval,
  AssistantNotification,
  AssistantReceipt,
  ControlRoom,
  ControlRoomTone,
} from "../../contracts/suite/assistant";
import type { PageState, SuiteView } from "../../contracts/suite";
import { actionButtonHtml, dateLabel, escapeHtml, gotoButtonHtml } from "../helpers";
import { isNotCurrent, listRow, notCurrentClass, notCurrentRow, textAreaField } from "../page-parts";
import { personaLabel } from "./control-room";
import {
  assistantPromptId,
  currentAssistantSession,
  latestAssistantRun,
  pendingAssistantApprovals,
  recentAssistantReceipts,
  shownControlRoom,
} from "./lane";

const tonePill: Record<ControlRoomTone, string> = { ok: "Stable", critical: "Critical", warn: "Building pressure" };
const bandWidth: Record<ControlRoomTone, number> = { ok: 42, critical: 92, warn: 68 };

function controlRoomHtml(room: ControlRoom): string {
  const bands = room.bands
    .slice(0, 4)
    .map(
      (band) => `<div class="mesh-band-card">
        <div class="suite-inline-head"><span>${escapeHtml(band.label)}</span><strong>${escapeHtml(band.value)}</strong></div>
        <div class="mesh-band"><span class="mesh-band-fill" style="width: ${bandWidth[band.tone] ?? 68}%"></span></div>
        <p class="suite-muted">${escapeHtml(band.detail)}</p>
      </div>`,
    )
    .join("");
  const moves = room.recommendations
    .slice(0, 2)
    .map((move) => `<li class="mesh-move"><strong>${escapeHtml(move.title)}</strong>${escapeHtml(move.detail)}</li>`)
    .join("");
  return `<section class="mesh-command mesh-command--${escapeHtml(room.tone)}">
    <span class="mesh-kicker">Agent mesh pulse</span>
    <h4>${escapeHtml(room.headline)}</h4>
    <span class="mesh-tone-pill mesh-tone-pill--${escapeHtml(room.tone)}">${escapeHtml(tonePill[room.tone] ?? tonePill.warn)}</span>
    <p class="mesh-summary">${escapeHtml(room.summary)}</p>
    <div class="mesh-command-grid">${bands}</div>
    <ul class="mesh-command-moves">${moves}</ul>
  </section>`;
}

function approvalRow(approval: AssistantApproval, busyId: string | null): string {
  const busy = busyId === approval.id;
  const button = (decision: string, label: string, className: string) =>
    actionButtonHtml(
      "assistant-approval",
      busy ? "Working..." : label,
      className,
      { "approval-id": approval.id, decision },
      busy,
    );
  return listRow(
    approval.title,
    [`${approval.detail} • ${approval.domain} • ${approval.risk_class} risk`],
    button("approved", "Approve", "suite-mini-btn") + button("rejected", "Reject", "suite-mini-btn"),
  );
}

function notificationRow(notification: AssistantNotification, busyId: string | null): string {
  const busy = busyId === notification.id;
  const button = (status: string, label: string) =>
    actionButtonHtml(
      "assistant-notification",
      busy ? "Working..." : label,
      "suite-mini-btn",
      { "notification-id": notification.id, status },
      busy,
    );
  return listRow(
    notification.title,
    [notification.body],
    (notification.status === "unread" ? button("seen", "Acknowledge") : "") + button("dismissed", "Dismiss"),
  );
}

const receiptRow = (receipt: AssistantReceipt) =>
  listRow(
    receipt.summary,
    [`${receipt.tool_name} • ${receipt.domain} • ${receipt.status.replace(/_/g, " ")}`],
    `<span class="suite-muted">${escapeHtml(receipt.completed_at ? dateLabel(receipt.completed_at) : "Pending")}</span>`,
  );

const column = (title: string, count: number, rows: string, empty: string) => `<div class="suite-card suite-card-list">
    <div class="suite-inline-head"><h4>${escapeHtml(title)}</h4><span class="suite-muted">${count}</span></div>
    ${rows || `<p class="suite-muted">${escapeHtml(empty)}</p>`}
  </div>`;

const fact = (label: string, value: string) =>
  `<div class="suite-list-row compact"><span>${escapeHtml(label)}</span><strong>${escapeHtml(value)}</strong></div>`;

export function assistantLanePanelHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "assistantLoading");
  const loading = state.assistantLoading;
  const sending = state.assistantSending;
  const session = currentAssistantSession(state);
  const run = latestAssistantRun(state);
  const detail = state.assistantDetail;
  const approvals = pendingAssistantApprovals(state).slice(0, 2);
  const notifications = state.assistantNotifications
    .filter((notification) => notification.status !== "dismissed")
    .slice(0, 3);
  const receipts = recentAssistantReceipts(state);

  const sessionButtons = state.assistantSessions
    .slice(0, 3)
    .map((listed) =>
      actionButtonHtml(
        "assistant-session",
        listed.id === session?.id ? listed.title : `Open ${listed.title}`,
        "suite-mini-btn",
        { "session-id": listed.id },
        loading || sending,
      ),
    )
    .join("");
  const reply =
    run?.reply ??
    detail?.messages.find((message) => message.role === "assistant")?.content ??
    session?.summary ??
    state.assistantMessage;

  // The prompt is addressed to the current lane: focusing another one starts a new draft.
  return `<article class="suite-card suite-card-list suite-assistant-lane${notCurrentClass(notCurrent)}" data-edits="assistant-session:${escapeHtml(session?.id ?? "")}">
    ${notCurrentRow(notCurrent)}
    ${controlRoomHtml(shownControlRoom(state))}
    <div class="suite-inline-head">
      <div><h3>Warderlyn Assistant Lane</h3><p class="suite-muted">${escapeHtml(state.assistantMessage)}</p></div>
      <span class="suite-muted">${escapeHtml(loading ? "Syncing" : `${approvals.length} pending approval(s) • ${notifications.length} live notice(s)`)}</span>
    </div>
    <div class="suite-inline-actions">
      ${actionButtonHtml("assistant-refresh", loading ? "Refreshing..." : "Refresh lane", "suite-mini-btn", {}, loading)}
      ${gotoButtonHtml("security", "Open Security")}
    </div>
    ${textAreaField(assistantPromptId, "Assistant prompt", "", 3, "Ask for a briefing, explain a verdict, or stage a safe remediation run.")}
    <div class="suite-inline-actions">
      ${actionButtonHtml(
        "assistant-send",
        sending ? "Sending..." : session ? "Send to current lane" : "Start protection lane",
        "suite-cta",
        {},
        sending || loading,
      )}
      ${actionButtonHtml("assistant-fill-brief", "Brief this Mac")}
    </div>
    ${sessionButtons ? `<div class="suite-inline-actions">${sessionButtons}</div>` : ""}
    <div class="suite-two-col">
      <div class="suite-card suite-card-list">
        <h4>Current run</h4>
        <p>${escapeHtml(reply)}</p>
        ${fact("Specialist", personaLabel(run?.persona_id ?? session?.current_persona_id))}
        ${fact("Status", run?.status ?? session?.status ?? "idle")}
        ${fact("Confidence", run ? `${run.confidence}%` : "Awaiting run")}
      </div>
      ${column(
        "Approvals",
        approvals.length,
        approvals.map((approval) => approvalRow(approval, state.assistantDecisionBusyId)).join(""),
        "No staged assistant approvals are waiting on this Mac.",
      )}
    </div>
    <div class="suite-two-col">
      ${column(
        "Notifications",
        notifications.length,
        notifications.map((notification) => notificationRow(notification, state.assistantNotificationBusyId)).join(""),
        "Assistant notifications and escalations will appear here.",
      )}
      ${column(
        "Receipts",
        receipts.length,
        receipts.map(receiptRow).join(""),
        "Execution receipts will appear after assistant actions complete.",
      )}
    </div>
  </article>`;
}
