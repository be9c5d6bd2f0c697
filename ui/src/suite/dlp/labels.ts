// Words for the DLP policy, its incidents and their destinations.
import { wordLabel } from "../helpers";

export const dlpModeLabel = (mode: unknown) =>
  mode === "monitor" ? "Monitor" : mode === "enforce" ? "Enforce" : "Unknown";

const severities: Record<string, string> = { critical: "Critical", high: "High", medium: "Medium", low: "Low" };

export const dlpSeverityLabel = (severity: unknown) =>
  typeof severity === "string" && Object.hasOwn(severities, severity) ? severities[severity]! : "Unknown";

/** Decisions and restricted actions. */
export const dlpTermLabel = (term: unknown) => wordLabel(term);

export const dlpStatusLabel = (status: unknown) => wordLabel(status, "Open");

const destinationTypes: Record<string, string> = { api_endpoint: "API endpoint", network_share: "Network share" };

export const dlpDestinationTypeLabel = (type: unknown) =>
  typeof type === "string" && Object.hasOwn(destinationTypes, type) ? destinationTypes[type]! : wordLabel(type);
