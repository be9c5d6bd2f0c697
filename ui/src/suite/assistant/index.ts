// Diagnostics with the support hand-off, and the assistant lane of the expert Home.
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import { diagnosticsPageHtml } from "./diagnostics-page";
import { performDiagnostics, sendDiagnosticsToSupport } from "./diagnostics";
import { assistantLanePanelHtml } from "./lane-panel";
import {
  focusAssistantSession,
  pendingAssistantApprovals,
  refreshAssistantLane,
  sendAssistantPrompt,
  submitAssistantDecision,
  submitNotificationStatus,
} from "./lane";

registerPages({ diagnostics: diagnosticsPageHtml });
provideRefreshes({ refreshAssistantLane });
provideSuiteOperations({ assistantLanePanelHtml, pendingAssistantApprovals, performDiagnostics });

registerActions({
  "assistant-refresh": () => refreshAssistantLane(),
  "assistant-send": sendAssistantPrompt,
  "assistant-session": ({ sessionId }) => focusAssistantSession(sessionId),
  "assistant-approval": ({ approvalId, decision }) => {
    if (approvalId && (decision === "approved" || decision === "rejected"))
      return submitAssistantDecision(approvalId, decision);
  },
  "assistant-notification": ({ notificationId, status }) => {
    if (notificationId && (status === "seen" || status === "dismissed"))
      return submitNotificationStatus(notificationId, status);
  },
  "diagnostics-run": performDiagnostics,
  "diagnostics-send": sendDiagnosticsToSupport,
});
