// The object handed to the suite module: the frame's own members plus every member a feature
// module provided. Each provided member forwards its arguments to its adapter unchanged.
import { invokeCommand } from "./command-client";
import { hooks, suiteApiMembers, type SuiteApiMember } from "./hooks";
import { openSupportMail } from "./links";
import { desktopPreferences } from "./preferences";
import { hideToast } from "./notice";
import { frameState, isConnected, routeState } from "./state";
import { titleCase } from "./text";
import { showMapAgain } from "./tray-actions";
import { requireElement } from "./elements";
import { setRightView } from "./views";

export interface SupportCaseRequest {
  summary: string;
  details: string[];
  page: string;
  reference: string;
}

async function sendDiagnostics({ summary, details, page, reference }: SupportCaseRequest) {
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
  return { status: "sent", reference: reply?.case?.case_reference };
}

export interface FeedbackRequest {
  category: string;
  message: string;
  page: string;
}

function frameMembers(): Record<string, SuiteApiMember> {
  return {
    getAppVersion: () => frameState.currentAppVersion || "unknown",
    getVpnConnected: () => isConnected(),
    getSelectedRegion: () => routeState.selectedRegion.name,
    submitFeedback: async ({ category, message, page }: FeedbackRequest) => {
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

export function buildSuiteApi(): Record<string, SuiteApiMember> {
  const api: Record<string, SuiteApiMember> = {};
  for (const [name, adapter] of Object.entries(suiteApiMembers)) api[name] = (...args) => adapter(...args);
  // A provided member of the same name replaces the frame's reading of the shared state.
  return { ...frameMembers(), ...api };
}
