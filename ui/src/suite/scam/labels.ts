// Words for the surfaces, verdicts, actions and modes of the scam, phishing, SMS and e-mail pages.
import { wordLabel } from "../helpers";

export const surfaceLabel = (surface: unknown) => (surface === "sms" ? "SMS" : wordLabel(surface));
export const scamVerdictLabel = (verdict: unknown) => wordLabel(verdict);
export const scamActionLabel = (action: unknown) => wordLabel(action, "Allow");
export const severityLabel = (severity: unknown) => wordLabel(severity, "Low");

export const phishingSurfaceLabel = (surface: unknown) => wordLabel(surface);
export const phishingVerdictLabel = (verdict: unknown) => wordLabel(verdict);
export const phishingActionLabel = (action: unknown) => wordLabel(action, "Allow");

const smsModes: Record<string, string> = { monitor: "Monitor", prevent: "Prevent" };
const smsActions: Record<string, string> = { block: "Block", warn: "Warn" };

const fromTable = (table: Record<string, string>, value: unknown, otherwise: string) =>
  typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : otherwise;

export const smsModeLabel = (mode: unknown) => fromTable(smsModes, mode, "Unknown");
export const smsVerdictLabel = (verdict: unknown) => wordLabel(verdict);
export const smsActionLabel = (action: unknown) => fromTable(smsActions, action, "Allow");
export const smsCategoryLabel = (category: unknown) => (category === "otp_fraud" ? "OTP fraud" : wordLabel(category));

export const emailVerdictLabel = (verdict: unknown) => wordLabel(verdict);
export const emailDirectionLabel = (direction: unknown) => (direction === "outbound" ? "Outbound" : "Inbound");
