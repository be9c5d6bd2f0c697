// Fixed texts and lists of the suite module.
import type { AccountProfile } from "../contracts/suite/account";

export const suiteStateStorageKey = "warderlyn.desktop.suite.v3";

export const demoDeviceNames = ["Dovrins MacBook Pro", "Warderlyn Travel MacBook", "Elswyths iPhone"] as const;

export const diagnosticsPlaceholderSummary = "Run diagnostics to prepare a live desktop snapshot for support.";

// Texts an earlier release stored before any diagnostics run; recognised only when restoring.
export const legacyDiagnosticsSummary = "No diagnostics bundle has been generated.";
export const legacyDiagnosticsDetails = [
  "VPN deck status has not been re-polled yet.",
  "Gateway status has not been refreshed from this Mac yet.",
  "No support case has been opened.",
] as const;

export const cleanupScheduleLabels = [
  "Weekly on Fridays at 10:32 AM",
  "Twice weekly on Tuesday and Friday at 9:00 AM",
  "Monthly on the 1st at 8:15 AM",
] as const;

export const defaultAccountProfile: Readonly<AccountProfile> = {
  name: "Warderlyn Account",
  email: "Secure desktop access",
  planName: "Warderlyn Standard",
  planStatus: "Protected",
  seatsLabel: "1 protected Mac",
  syncProvider: "Warderlyn Desktop",
  creditBalanceText: "Credits sync automatically",
};
