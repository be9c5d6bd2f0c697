// The diagnostics run and the support hand-off of the Diagnostics page, and the texts of a
// support report that other pages reuse.
import type { DiagnosticsReport } from "../../contracts/suite/assistant";
import { diagnosticsPlaceholderSummary } from "../constants";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { shortDateLabel } from "../helpers";
import { suiteState, type SupportReport } from "../state";

export function supportReportTitle(report: SupportReport): string {
  return report.status === "sent" ? "Support case opened" : "Support email prepared";
}

export function supportReportDetail(report: SupportReport): string {
  if (report.status === "sent")
    return `Diagnostics were attached to support case ${report.reference || "your active support case"}.`;
  return report.reference
    ? `Diagnostics details were prepared in a support email (${report.reference}).`
    : "Diagnostics details were prepared in a support email.";
}

/** The report of a suite started without the agent's diagnostics: local state only. */
export function localDiagnosticsReport(): DiagnosticsReport {
  const region = suiteApi.getSelectedRegion?.() ?? "";
  const connected = suiteApi.getVpnConnected?.() === true;
  return {
    summary: connected
      ? `VPN deck active in ${region} and route posture looks healthy.`
      : `VPN deck idle. Desktop protection is ready for a fresh route launch in ${region}.`,
    details: [
      `Selected region: ${region}`,
      `VPN connected: ${connected ? "Yes" : "No"}`,
      "Desktop workflow state was restored from local storage.",
      "This report uses local desktop state until a live diagnostics run is completed.",
    ],
  };
}

const isReport = (value: unknown): value is DiagnosticsReport =>
  typeof value === "object" && value !== null && typeof (value as DiagnosticsReport).summary === "string";

/** One run; a second one while it runs is ignored. Never rejects. */
export async function performDiagnostics(): Promise<void> {
  if (suiteState.diagnosticsRunning) return;
  suiteState.diagnosticsRunning = true;
  renderSuite();
  try {
    const given: unknown = suiteApi.onRunDiagnostics ? await suiteApi.onRunDiagnostics() : null;
    const report = isReport(given) ? given : localDiagnosticsReport();
    const reference = typeof report.reference === "string" && report.reference !== "" ? report.reference : null;
    suiteState.diagnosticsReference = reference;
    suiteState.diagnosticsLabel = shortDateLabel();
    suiteState.diagnosticsSummary = report.summary;
    suiteState.diagnosticsDetails = Array.isArray(report.details)
      ? report.details.filter((line): line is string => typeof line === "string")
      : [];
    logActivity(
      "Diagnostics refreshed",
      "Support-ready status details were generated from the desktop workflow state.",
      "success",
      "diagnostics",
    );
  } catch {
    suiteState.diagnosticsReference = null;
    suiteState.diagnosticsSummary = "Diagnostics run failed. Try again after refreshing route and account state.";
    suiteState.diagnosticsDetails = ["Protection Center could not complete the requested diagnostics run."];
    logActivity(
      "Diagnostics failed",
      "The diagnostics workflow could not finish. Review security history and try again.",
      "warn",
      "diagnostics",
    );
  }
  suiteState.diagnosticsRunning = false;
  renderSuite();
}

const draftReference = () => `WRD-${100000 + Math.floor(Math.random() * 900000)}`;

export async function sendDiagnosticsToSupport(): Promise<void> {
  if (suiteState.diagnosticsRunning) return;
  if (suiteState.diagnosticsDetails.length === 0 || suiteState.diagnosticsSummary === diagnosticsPlaceholderSummary)
    await performDiagnostics();
  const reference = suiteState.diagnosticsReference;
  if (!reference || suiteState.diagnosticsDetails.length === 0) return;
  try {
    const sent: unknown = suiteApi.onSendDiagnostics
      ? await suiteApi.onSendDiagnostics({
          summary: suiteState.diagnosticsSummary,
          details: [...suiteState.diagnosticsDetails],
          page: suiteState.page,
          reference,
        })
      : null;
    const report: SupportReport =
      typeof sent === "object" && sent !== null
        ? {
            status: (sent as SupportReport).status === "sent" ? "sent" : "draft",
            reference: typeof (sent as SupportReport).reference === "string" ? (sent as SupportReport).reference : null,
          }
        : { status: "draft", reference: reference || draftReference() };
    suiteState.supportReport = report;
    logActivity(supportReportTitle(report), supportReportDetail(report), "success", "account-billing");
  } catch {
    logActivity(
      "Support report failed",
      "Diagnostics could not be handed off to support. Try again after refreshing account and route state.",
      "warn",
      "account-billing",
    );
  }
  renderSuite();
}
