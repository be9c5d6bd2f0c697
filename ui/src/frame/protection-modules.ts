// The protection-module catalogue: what the setup wizard offers and the preferences remember.

export interface ProtectionModule {
  id: string;
  title: string;
  detail: string;
  recommended: boolean;
  locked: boolean;
}

export const protectionModules: readonly ProtectionModule[] = [
  {
    id: "vpn_core",
    title: "Secure Routing Core",
    detail: "Multi-hop routing, region controls, and session hardening.",
    recommended: true,
    locked: true,
  },
  {
    id: "threat_rampart",
    title: "Threat Rampart",
    detail: "DNS-level malware and phishing filtering.",
    recommended: true,
    locked: false,
  },
  {
    id: "privacy_guard",
    title: "Privacy Guard",
    detail: "Traffic filtering and safer browsing enforcement.",
    recommended: true,
    locked: false,
  },
  {
    id: "identity_monitor",
    title: "Identity Monitor",
    detail: "Identity risk checks and account takeover alerts.",
    recommended: true,
    locked: false,
  },
  {
    id: "performance_optimizer",
    title: "Performance Optimizer",
    detail: "Route scoring with auto-reroute for unstable edges.",
    recommended: true,
    locked: false,
  },
  {
    id: "resilience_ai",
    title: "Resilience AI",
    detail: "Adaptive posture tuning during degraded network conditions.",
    recommended: false,
    locked: false,
  },
];

export const defaultModuleIds: readonly string[] = protectionModules
  .filter((module) => module.recommended || module.locked)
  .map((module) => module.id);

const knownModuleIds = new Set(protectionModules.map((module) => module.id));
const lockedModuleIds = protectionModules.filter((module) => module.locked).map((module) => module.id);

/** Known ids in first-seen order plus every locked module; the defaults when nothing survives. */
export function sanitizeBusinessModules(value: unknown): string[] {
  if (!Array.isArray(value)) return [...defaultModuleIds];
  const kept: string[] = [];
  for (const entry of value) {
    if (typeof entry === "string" && knownModuleIds.has(entry) && !kept.includes(entry)) kept.push(entry);
  }
  if (kept.length === 0) return [...defaultModuleIds];
  for (const id of lockedModuleIds) if (!kept.includes(id)) kept.push(id);
  return kept;
}

/** The modules' titles joined by ", " (an unknown id stands as itself), or "none selected". */
export function moduleTitles(ids: readonly string[]): string {
  if (ids.length === 0) return "none selected";
  return ids.map((id) => protectionModules.find((module) => module.id === id)?.title ?? id).join(", ");
}
