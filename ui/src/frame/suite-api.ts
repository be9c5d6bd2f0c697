// The object handed to the suite module: the frame's own members plus every member a feature
// module provided. Each provided member forwards its arguments to its adapter unchanged.
import type { SuiteApi } from "../contracts/suite";
import type { AssistantSuiteMembers, SupportCaseRequest, SupportCaseResult } from "../contracts/suite/assistant";
import type { FeedbackSubmission, FrameSuiteMembers } from "../contracts/suite/frame";
import { invokeCommand } from "./command-client";
import { hooks, suiteApiMembers } from "./hooks";
import { openSupportMail } from "./links";
import { desktopPreferences } from "./preferences";
import { hideToast } from "./notice";
import { frameState, isConnected, routeState } from "./state";
import { titleCase } from "./text";
import { showMapAgain } from "./tray-actions";
import { requireElement } from "./elements";
import { setRightView } from "./views";

async function sendDiagnostics({ summary, details, page, reference }: SupportCaseRequest): Promise<SupportCaseResult> {
  const runId = String(reference ?? "").trim();
  if (!runId) throw new Error("Run diagnostics before opening a support case.");
  const reply = await invokeCommand<{ case?: { case_reference?: string } }>(
    "agent_device_diagnostics_support_case_create",
    {
      runId,
      request: {
        idempotency_key: `desktop.support-case.${runId}`,
        summary,
        details,
        page,
        contact_email: desktopPreferences.email || null,
      },
    },
  );
  // A reply without its case opened nothing, whatever its status said.
  if (typeof reply?.case !== "object" || reply.case === null) throw new Error("support case was not opened");
  return { status: "sent", reference: reply.case.case_reference };
}

function frameMembers(): FrameSuiteMembers & Pick<AssistantSuiteMembers, "onSendDiagnostics"> {
  return {
    getAppVersion: () => frameState.currentAppVersion || "unknown",
    getVpnConnected: () => isConnected(),
    getAgentStatusFailed: () => routeState.statusRefreshFailed,
    getRouteRequests: () => ({ connects: routeState.connectRequests, disconnects: routeState.disconnectRequests }),
    getSelectedRegion: () => routeState.selectedRegion.name,
    submitFeedback: async ({ category, message, page }: FeedbackSubmission) => {
      await openSupportMail({
        subject: `Warderlyn Desktop feedback: ${titleCase(category)}`,
        source: `suite:${page}`,
        message: [`Page: ${page}`, `Category: ${category}`, "", message].join("\n"),
      });
    },
    onBackToVpn: () => {
      setRightView("mesh");
      showMapAgain();
      requireElement("top-status").hidden = false;
      hideToast();
    },
    onSendDiagnostics: sendDiagnostics,
    onRefreshAccount: async () => {
      await hooks.runBackendSync?.();
    },
    onOpenStateChange: (open: boolean) => {
      requireElement("top-status").hidden = open;
      if (open) hideToast();
    },
  };
}

type Forwarded = (...args: unknown[]) => unknown;

export function buildSuiteApi(): Partial<SuiteApi> {
  // Each forward has the adapter's own signature; only the loop itself cannot say so.
  const forwards = Object.fromEntries(
    Object.entries(suiteApiMembers).map(([name, adapter]) => [
      name,
      (...args: unknown[]) => (adapter as Forwarded)(...args),
    ]),
  ) as Partial<SuiteApi>;
  // A provided member of the same name replaces the frame's reading of the shared state.
  return { ...frameMembers(), ...forwards };
}
