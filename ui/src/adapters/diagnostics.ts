// A support diagnostics run: the live status refreshed, six local checks and the runtime lines
// built from it, the run submitted to the agent, and the report the Diagnostics page shows. When
// the agent part fails the report still carries the local lines, without a reference.
import type { AssistantSuiteMembers, DiagnosticsReport } from "../contracts/suite/assistant";
import { opsState } from "../dashboard/ops-state";
import { invokeCommand } from "../frame/command-client";
import { hooks, provideSuiteApi } from "../frame/hooks";
import { isRecord, recordOf, type Json } from "../frame/json-fields";
import { buildMode, desktopPreferences } from "../frame/preferences";
import { refreshGatewayHealth, refreshPlatformStatus } from "../frame/refreshes";
import { frameState, platformStatusState, routeState } from "../frame/state";
import { errorText, formatDateTime, titleCase } from "../frame/text";
import { newIdentifier } from "./identifiers";

export const diagnosticsDeviceIdKey = "warderlyn.desktop.deviceDiagnostics.deviceId";

export const newDesktopEndpointId = () => `desktop-endpoint-${newIdentifier()}`;

/** The id stored for this Mac; made and stored on first use, fresh each time without storage. */
export function diagnosticsDeviceId(): string {
  try {
    const stored = window.localStorage.getItem(diagnosticsDeviceIdKey);
    if (stored) return stored;
    const made = newDesktopEndpointId();
    window.localStorage.setItem(diagnosticsDeviceIdKey, made);
    return made;
  } catch {
    return newDesktopEndpointId();
  }
}

export function diagnosticsPlatform(platform = navigator.platform): "macos" | "windows" | "linux" {
  const text = String(platform ?? "").toLowerCase();
  return text.includes("mac") ? "macos" : text.includes("win") ? "windows" : "linux";
}

export function diagnosticsOsVersion(userAgent = navigator.userAgent): string | null {
  return (
    String(userAgent ?? "")
      .trim()
      .slice(0, 64) || null
  );
}

/** What the refreshed snapshots say, read once for the checks, the lines and the request. */
interface LiveState {
  connected: boolean;
  killSwitch: boolean;
  dns: boolean;
  online: boolean;
  latency: number | null;
  platform: "ok" | "degraded" | "unknown";
  sync: string;
  region: string;
  nodeId: string | null;
  endpoint: string | null;
  lastError: string | null;
}

const textOrNull = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

function liveState(): LiveState {
  const status = routeState.agentStatusSnapshot;
  const gateway = frameState.gatewayHealthSnapshot;
  const latency = gateway?.latency_ms;
  return {
    connected: status?.connected === true,
    killSwitch: status?.killswitch_enabled === true,
    dns: status?.dns_enabled === true,
    online: gateway?.online === true,
    latency: typeof latency === "number" && Number.isFinite(latency) ? latency : null,
    platform: platformStatusState(),
    sync: opsState.backendSyncState,
    region: routeState.selectedRegion.name,
    nodeId: textOrNull(status?.node_id),
    endpoint: textOrNull(status?.endpoint),
    lastError: textOrNull(status?.last_error),
  };
}

type CheckStatus = "pass" | "warn" | "fail" | "error";

function check(check_id: string, category: string, outcome: [CheckStatus, string, string], extra: Json = {}): Json {
  const [status, severity, summary] = outcome;
  return { check_id, category, status, severity, summary, ...extra };
}

export function localDiagnosticsChecks(live: LiveState): Json[] {
  const syncOutcome: [CheckStatus, string, string] =
    live.sync === "healthy"
      ? ["pass", "info", "Backend sync is healthy."]
      : live.sync === "degraded"
        ? ["warn", "medium", "Backend sync is degraded."]
        : ["error", "high", "Backend sync is not ready."];
  return [
    check(
      "route.connection",
      "connectivity",
      live.connected ? ["pass", "info", "Desktop route is active."] : ["warn", "medium", "Desktop route is idle."],
      { detail: live.endpoint },
    ),
    check(
      "gateway.reachability",
      "network",
      live.online
        ? ["pass", "info", "Gateway responded to health checks."]
        : ["fail", "high", "Gateway health probe is offline."],
      { metric_name: "gateway_latency_ms", metric_value: live.latency },
    ),
    check(
      "platform.control_plane",
      "software",
      live.platform === "ok"
        ? ["pass", "low", "Platform services are healthy."]
        : ["warn", "medium", "Platform services are degraded."],
    ),
    check(
      "security.killswitch",
      "security",
      live.killSwitch ? ["pass", "low", "Kill switch is enforced."] : ["fail", "critical", "Kill switch is disabled."],
    ),
    check(
      "security.dns",
      "security",
      live.dns ? ["pass", "low", "DNS protection is active."] : ["warn", "medium", "DNS protection is not active."],
    ),
    check("sync.backend_state", "connectivity", syncOutcome),
  ];
}

export function diagnosticsRunRequest(live: LiveState, now = Date.now()): Json {
  return {
    idempotency_key: `desktop.diag.${now.toString(36)}`,
    device_id: diagnosticsDeviceId(),
    platform: diagnosticsPlatform(),
    os_version: diagnosticsOsVersion(),
    app_version: frameState.currentAppVersion,
    agent_version: frameState.currentAppVersion,
    run_type: "support",
    collection_mode: "standard",
    collection_window_seconds: 300,
    checks: localDiagnosticsChecks(live),
    telemetry_artifacts: [],
    context: {
      surface: "desktop_suite",
      app_variant: buildMode,
      route_region: live.region,
      auth_method: desktopPreferences.authMethod,
      gateway_online: live.online,
      gateway_latency_ms: live.latency,
      platform_status: live.platform,
      backend_sync_state: live.sync,
      node_id: live.nodeId,
      endpoint: live.endpoint,
      last_error: live.lastError,
    },
  };
}

export function localDiagnosticsLines(live: LiveState): string[] {
  const latency = live.latency ? ` • ${live.latency} ms` : "";
  const email = desktopPreferences.email;
  const lines = [
    `VPN connected: ${live.connected ? "Yes" : "No"}`,
    `Selected region: ${live.region}`,
    `Gateway: ${live.online ? "online" : "offline"}${latency}`,
    `Platform: ${live.platform}`,
    `Auth: ${titleCase(desktopPreferences.authMethod)}${email ? ` • ${email}` : ""}`,
  ];
  if (live.lastError) lines.push(`Last agent error: ${live.lastError}`);
  return lines;
}

export function localDiagnosticsSummary(live: LiveState): string {
  return live.connected
    ? `Route active in ${live.region}; gateway ${live.online ? "healthy" : "offline"}; platform ${live.platform}.`
    : `Route idle; gateway ${live.online ? "reachable" : "offline"}; platform ${live.platform}.`;
}

/** Thrown for a reply that lacks what the report reads; the report then uses its fallback text. */
class IncompleteReply extends Error {
  constructor() {
    super("");
  }
}

/** The member, which the reply must carry (null counts as carried where `nullable`). */
function required(record: Json, key: string, nullable = false): unknown {
  const value = record[key];
  if (value === undefined || (value === null && !nullable)) throw new IncompleteReply();
  return value;
}

const requiredRecord = (record: Json, key: string): Json => {
  const value = required(record, key);
  if (!isRecord(value)) throw new IncompleteReply();
  return value;
};

const requiredList = (record: Json, key: string): unknown[] => {
  const value = required(record, key);
  if (!Array.isArray(value)) throw new IncompleteReply();
  return value;
};

const textsOf = (value: unknown) => (Array.isArray(value) ? value.filter((item) => typeof item === "string") : []);

export function backendReport(policyReply: unknown, runReply: unknown, runsReply: unknown, lines: string[]) {
  const policy = requiredRecord(recordOf(policyReply), "policy");
  const reply = recordOf(runReply);
  const run = requiredRecord(reply, "run");
  const id = required(run, "id");
  if (typeof id !== "string" || id.trim() === "") throw new IncompleteReply();
  const totals = requiredRecord(run, "check_totals");
  const findings = requiredList(run, "findings");
  const recommendations = textsOf(run.recommendations).slice(0, 2);
  const runs = requiredList(recordOf(runsReply), "runs")
    .slice(0, 3)
    .map((entry) => `${required(recordOf(entry), "status")}:${required(recordOf(entry), "health_score")}`);
  const incident = required(run, "incident_id", true);
  return {
    summary: `Diagnostics ${required(run, "status")} at ${required(run, "health_score")}/100. ${findings.length} finding(s) recorded.`,
    details: [
      `Backend policy: ${required(policy, "evaluator_version")} • ${required(policy, "max_checks_per_run")} checks max`,
      `Run type: ${required(run, "run_type")} • Collection: ${required(run, "collection_mode")} • Replay: ${reply.idempotent_replay === true ? "yes" : "no"}`,
      `Checks: pass ${required(totals, "pass")} • warn ${required(totals, "warn")} • fail ${required(totals, "fail")} • error ${required(totals, "error")}`,
      `Incident: ${incident === null || incident === "" ? "none" : String(incident)} • Created: ${formatDateTime(typeof run.created_at === "string" ? run.created_at : null)}`,
      `Recommendations: ${recommendations.length ? recommendations.join(" | ") : "none"}`,
      `Recent backend runs: ${runs.length ? runs.join(" • ") : "none"}`,
      ...lines,
    ],
    reference: id,
  };
}

/** Never rejects: an agent failure becomes the failure report. */
export async function runDesktopDiagnostics(): Promise<DiagnosticsReport> {
  // The status refreshes never fail; each leaves its snapshot empty or degraded on error.
  await Promise.allSettled([
    hooks.refreshAgentStatus?.(),
    refreshGatewayHealth(),
    refreshPlatformStatus(),
    hooks.runBackendSync?.(),
  ]);
  const live = liveState();
  const lines = localDiagnosticsLines(live);
  try {
    const policy = await invokeCommand("agent_device_diagnostics_policy");
    const run = await invokeCommand("agent_device_diagnostics_run_create", { request: diagnosticsRunRequest(live) });
    const runs = await invokeCommand("agent_device_diagnostics_runs");
    return backendReport(policy, run, runs, lines);
  } catch (error) {
    return {
      summary: `${localDiagnosticsSummary(live)} Backend diagnostics submission failed, but local runtime checks were captured.`,
      details: [...lines, `Backend diagnostics error: ${errorText(error, "Unknown diagnostics failure.")}`],
    };
  }
}

provideSuiteApi({ onRunDiagnostics: runDesktopDiagnostics } satisfies Pick<AssistantSuiteMembers, "onRunDiagnostics">);
