// Words for safe-web modes, rule scopes, signal sources and verdicts.
import { wordLabel } from "../helpers";

/** Anything but "monitor", also no mode at all, is enforcing. */
export const safeWebModeLabel = (mode: unknown) => (mode === "monitor" ? "Monitor" : "Enforce");

function fromTable(table: Record<string, string>, value: unknown, otherwise: string): string {
  return typeof value === "string" && Object.hasOwn(table, value) ? table[value]! : otherwise;
}

const scopes = { domain_exact: "Exact domain", url_prefix: "URL prefix", domain_suffix: "Domain suffix" };
const sources = {
  ioc_blocklist: "IOC blocklist",
  reputation_cache: "Reputation cache",
  policy: "Policy",
  heuristic: "Heuristic",
};

export const ruleScopeLabel = (scope: unknown) => fromTable(scopes, scope, "Unknown scope");
export const signalSourceLabel = (source: unknown) => fromTable(sources, source, "Unknown source");
export const safeWebVerdictLabel = (verdict: unknown) => wordLabel(verdict);
export const indicatorVerdictLabel = (verdict: unknown) => wordLabel(verdict);
