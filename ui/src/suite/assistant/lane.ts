// The assistant lane: its refresh, the prompt send, approval decisions and notification changes,
// each a call of the assistant's suite API members followed by a refresh of the lane.
import type {
  AssistantApproval,
  AssistantNotification,
  AssistantReceipt,
  AssistantRun,
  AssistantSession,
  AssistantSessionDetail,
  ControlRoom,
} from "../../contracts/suite/assistant";
import type { PageState } from "../../contracts/suite";
import { fieldValue, setFieldValue } from "../form-values";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { isPlaceholderMessage, unavailableMessage } from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { suiteState } from "../state";
import { localControlRoom } from "./control-room";

export const assistantPromptId = "suite-assistant-prompt";
export const defaultAssistantPrompt =
  "Brief the current desktop protection posture, pending approvals, and the next three remediation steps.";

export function currentAssistantSession(state: PageState): AssistantSession | null {
  const sessions = state.assistantSessions;
  return sessions.find((session) => session.id === state.assistantCurrentSessionId) ?? sessions[0] ?? null;
}

export const pendingAssistantApprovals = (state: PageState): AssistantApproval[] =>
  (state.assistantDetail?.approvals ?? []).filter((approval) => approval.status === "pending");

export const recentAssistantReceipts = (state: PageState): AssistantReceipt[] =>
  (state.assistantDetail?.receipts ?? []).slice(0, 3);

export const latestAssistantRun = (state: PageState): AssistantRun | null => state.assistantDetail?.runs[0] ?? null;

/** The control room the panel shows: the one of the last refresh, else one derived from the state. */
export const shownControlRoom = (state: PageState): ControlRoom =>
  state.assistantControlRoom ??
  localControlRoom(state.assistantSessions, state.assistantNotifications, state.assistantDetail);

export function assistantLaneMessage(
  sessions: readonly AssistantSession[],
  notifications: readonly AssistantNotification[],
  detail: AssistantSessionDetail | null,
  sentence?: string,
): string {
  if (sentence) return sentence;
  const pending = (detail?.approvals ?? []).filter((approval) => approval.status === "pending").length;
  if (pending > 0) return `${pending} approval request(s) are staged in the assistant lane for this Mac.`;
  const unread = notifications.filter((notification) => notification.status === "unread").length;
  if (unread > 0) return `${unread} assistant notification(s) are waiting on this Mac.`;
  const session = detail?.session ?? sessions[0];
  if (session?.summary) return session.summary;
  if (session) return `${session.title} is ready for the next operator prompt.`;
  return "Start a lane to brief current protection posture, explain alerts, or stage remediation.";
}

/** Loads the lane; true when it loaded. Never rejects. */
export async function refreshAssistantLane(sentence?: string): Promise<boolean> {
  suiteState.assistantLoading = true;
  renderSuite();
  let loaded = false;
  try {
    const [sessions, notifications, controlRoom] = await Promise.all([
      suiteMember("listAssistantSessions")(6),
      suiteMember("listAssistantNotifications")(8),
      // The lane derives its own control room when the agent has none.
      Promise.resolve()
        .then(() => suiteMember("loadAssistantControlRoom")(12))
        .catch(() => null),
    ]);
    const wanted = suiteState.assistantCurrentSessionId;
    const currentId = sessions.some((session) => session.id === wanted) ? wanted : (sessions[0]?.id ?? null);
    const detail = currentId ? await suiteMember("getAssistantSession")(currentId) : null;
    suiteState.assistantSessions = sessions;
    suiteState.assistantNotifications = notifications;
    suiteState.assistantCurrentSessionId = currentId;
    suiteState.assistantDetail = detail;
    suiteState.assistantControlRoom = controlRoom ?? localControlRoom(sessions, notifications, detail);
    suiteState.assistantMessage = assistantLaneMessage(sessions, notifications, detail, sentence);
    loaded = true;
  } catch {
    if (isPlaceholderMessage(suiteState.assistantMessage))
      suiteState.assistantMessage = unavailableMessage("Warderlyn Assistant");
  }
  noteLoadOutcome("assistantLoading", loaded);
  suiteState.assistantLoading = false;
  renderSuite();
  return loaded;
}

export async function sendAssistantPrompt(): Promise<void> {
  const text = (fieldValue(assistantPromptId) ?? "").trim() || defaultAssistantPrompt;
  suiteState.assistantSending = true;
  renderSuite();
  try {
    const sessionId = suiteState.assistantCurrentSessionId;
    const detail = sessionId
      ? await suiteMember("sendAssistantMessage")(sessionId, { content: text, surface: "desktop_suite" })
      : await suiteMember("createAssistantSession")({
          title: "Desktop protection lane",
          surface: "desktop_suite",
          opening_message: text,
        });
    if (detail) {
      suiteState.assistantCurrentSessionId = detail.session.id;
      suiteState.assistantDetail = detail;
    }
    // The draft survives every render until a send has gone through.
    setFieldValue(assistantPromptId, "");
    await refreshAssistantLane("Assistant lane updated for this Mac.");
    logActivity(
      "Assistant lane updated",
      "Warderlyn Assistant staged a new desktop run and synced the latest approvals.",
      "success",
      "home",
    );
  } catch {
    suiteState.assistantMessage =
      "Warderlyn Assistant could not complete that request. Check your connection and try again.";
  }
  suiteState.assistantSending = false;
  renderSuite();
}

export type ApprovalDecision = "approved" | "rejected";

export async function submitAssistantDecision(approvalId: string, decision: ApprovalDecision): Promise<void> {
  suiteState.assistantDecisionBusyId = approvalId;
  renderSuite();
  try {
    const approval = await suiteMember("decideAssistantApproval")(approvalId, {
      decision,
      reason: `desktop_suite_${decision}`,
    });
    if (approval) {
      const approved = decision === "approved";
      await refreshAssistantLane(
        approved
          ? "Assistant approval granted. Execution receipts will continue to update."
          : "Assistant approval declined and the staged action was dismissed.",
      );
      logActivity(
        approved ? "Assistant approval granted" : "Assistant approval declined",
        approval.title,
        approved ? "success" : "warn",
        "home",
      );
    } else {
      suiteState.assistantMessage = "The selected approval is no longer available.";
    }
  } catch {
    suiteState.assistantMessage = "Assistant approval could not be updated. Check your connection and try again.";
  }
  suiteState.assistantDecisionBusyId = null;
  renderSuite();
}

export type NotificationChange = "seen" | "dismissed";

export async function submitNotificationStatus(notificationId: string, status: NotificationChange): Promise<void> {
  suiteState.assistantNotificationBusyId = notificationId;
  renderSuite();
  try {
    const notification = await suiteMember("updateAssistantNotificationStatus")(notificationId, { status });
    if (notification) {
      suiteState.assistantNotifications = suiteState.assistantNotifications.map((listed) =>
        listed.id === notification.id ? notification : listed,
      );
      const seen = status === "seen";
      await refreshAssistantLane(
        seen ? "Assistant notification acknowledged for this Mac." : "Assistant notification dismissed for this Mac.",
      );
      logActivity(
        seen ? "Assistant notification acknowledged" : "Assistant notification dismissed",
        notification.title,
        "success",
        "home",
      );
    } else {
      suiteState.assistantMessage = "The selected assistant notification is no longer available.";
    }
  } catch {
    suiteState.assistantMessage = "Assistant notification could not be updated. Check your connection and try again.";
  }
  suiteState.assistantNotificationBusyId = null;
  renderSuite();
}

export function focusAssistantSession(sessionId: string | undefined): Promise<boolean> | undefined {
  if (!sessionId) return undefined;
  suiteState.assistantCurrentSessionId = sessionId;
  return refreshAssistantLane("Assistant lane focus updated.");
}
