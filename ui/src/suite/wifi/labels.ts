// Labels of Wi-Fi risk, trust and actions, and of vulnerability findings.

function capitalizedOr(value: unknown, known: readonly string[], fallback: string): string {
  return typeof value === "string" && known.includes(value) ? value.charAt(0).toUpperCase() + value.slice(1) : fallback;
}

export const riskLevelLabel = (level: unknown) =>
  capitalizedOr(level, ["critical", "high", "medium", "low"], "Unknown");
export const trustStateLabel = (trust: unknown) => capitalizedOr(trust, ["trusted", "guest", "untrusted"], "Unknown");
export const findingSeverityLabel = (severity: unknown) =>
  capitalizedOr(severity, ["critical", "high", "medium", "low"], "Info");

const wifiActions: Record<string, string> = {
  allow: "Allow",
  review: "Review",
  avoid_network: "Avoid network",
  connect_vpn: "Connect VPN",
};

export const wifiActionLabel = (action: unknown) =>
  (typeof action === "string" && Object.hasOwn(wifiActions, action) ? wifiActions[action] : undefined) ?? "Review";

export const wifiSecurityLevelLabel = (level: unknown) => (level === "wpa3" ? "WPA3" : "WPA2");

const findingStatuses: Record<string, string> = {
  in_progress: "Active",
  accepted_risk: "Accepted risk",
  false_positive: "False positive",
  reopened: "Reopened",
  resolved: "Resolved",
};

export const findingStatusLabel = (status: unknown) =>
  (typeof status === "string" && Object.hasOwn(findingStatuses, status) ? findingStatuses[status] : undefined) ??
  "Open";

export const remediationPriorityLabel = (priority: unknown) =>
  typeof priority === "string" && priority !== "" ? priority.toUpperCase() : "P3";

/** The badge modifier of a severity: only medium stands out. */
export const severityBadgeClass = (severity: unknown) => (severity === "medium" ? "subscribed" : "");
