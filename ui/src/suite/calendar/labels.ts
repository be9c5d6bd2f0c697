// Words for invitation providers, verdicts, severities, actions, signals and leak findings.
import { wordLabel } from "../helpers";

function fromTable(table: Record<string, string>, value: unknown, otherwise: string): string {
  return typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : otherwise;
}

const providers = {
  google_workspace: "Google Workspace",
  microsoft_365: "Microsoft 365",
  apple_icloud: "Apple iCloud",
  ical: "iCal",
  internal: "Internal",
};
const verdicts = { malicious: "Malicious", suspicious: "Suspicious", clean: "Clean" };
const severities = { critical: "Critical", high: "High", medium: "Medium", low: "Low" };
const actions = { block: "Block", warn: "Warn" };
const signals = { social_engineering: "Social engineering", data_leak: "Data leak" };
const leakTypes = { private_key: "Private key", aws_access_key: "AWS access key", generic_secret: "Generic secret" };

export const calendarProviderLabel = (provider: unknown) => fromTable(providers, provider, "Unknown");
export const calendarVerdictLabel = (verdict: unknown) => fromTable(verdicts, verdict, "Unknown");
export const calendarSeverityLabel = (severity: unknown) => fromTable(severities, severity, "Unknown");
export const calendarActionLabel = (action: unknown) => fromTable(actions, action, "Allow");
export const calendarSignalLabel = (category: unknown) => fromTable(signals, category, wordLabel(category));
export const calendarLeakTypeLabel = (type: unknown) => fromTable(leakTypes, type, wordLabel(type));
