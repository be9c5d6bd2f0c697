// Device diagnostics: the evaluator policy, support runs scored from the checks the desktop sends
// (the same idempotency key replays the first run), the run history, and support cases opened
// for a run with a reference of their own (the same key replays the case).
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, notFound, ok } from "../lib/envelope.mjs";

export const family = "diagnostics";

const checkStatuses = ["pass", "warn", "fail", "error", "skip"];

export function createState() {
  const earlier = new Date(Date.now() - 3 * 86_400_000).toISOString();
  return {
    runs: [
      {
        id: "diag-run-0000",
        device_id: "desktop-endpoint-earlier",
        session_id: null,
        platform: "macos",
        app_version: "0.1.0",
        run_type: "support",
        collection_mode: "standard",
        status: "healthy",
        health_score: 94,
        check_totals: { pass: 5, warn: 1, fail: 0, error: 0, skip: 0 },
        findings: [],
        recommendations: [],
        incident_id: null,
        created_at: earlier,
      },
    ],
    runKeys: new Map(),
    cases: [],
    caseKeys: new Map(),
  };
}

const penalty = { warn: 4, fail: 12, error: 8 };

/** A run scored from the desktop's checks: every check that did not pass is a finding. */
function scoredRun(state, body) {
  const checks = field(body, "checks", "array", { required: true }).map((entry) => requireObject(entry, "a check"));
  const totals = Object.fromEntries(checkStatuses.map((status) => [status, 0]));
  for (const check of checks) {
    const status = field(check, "status", "string", { required: true });
    if (!checkStatuses.includes(status)) throw badRequest(`check status ${status} is not one of ${checkStatuses}`);
    totals[status] += 1;
  }
  const score = Math.max(0, 100 - checks.reduce((sum, check) => sum + (penalty[check.status] ?? 0), 0));
  const findings = checks
    .filter((check) => check.status !== "pass" && check.status !== "skip")
    .map((check) => ({
      code: String(check.check_id ?? "check"),
      title: String(check.summary ?? "Check did not pass"),
      summary: String(check.summary ?? ""),
      remediation: "Review the desktop route and protection settings.",
      severity: String(check.severity ?? "medium"),
    }));
  const critical = findings.some((finding) => finding.severity === "critical");
  return {
    id: `diag-run-${String(state.runs.length).padStart(4, "0")}`,
    device_id: field(body, "device_id", "string", { required: true }),
    session_id: null,
    platform: field(body, "platform", "string") ?? "macos",
    app_version: field(body, "app_version", "string") ?? "unknown",
    run_type: field(body, "run_type", "string") ?? "support",
    collection_mode: field(body, "collection_mode", "string") ?? "standard",
    status: score >= 85 ? "healthy" : score >= 60 ? "degraded" : "critical",
    health_score: score,
    check_totals: totals,
    findings,
    recommendations: findings.map((finding) => `Resolve: ${finding.title}`),
    incident_id: critical ? `inc-diag-${String(state.runs.length).padStart(4, "0")}` : null,
    created_at: isoNow(),
  };
}

function knownRun(ctx) {
  const run = ctx.state.runs.find((entry) => entry.id === ctx.params.runId);
  if (!run) throw notFound("diagnostics_run_not_found", `no diagnostics run ${ctx.params.runId}`);
  return run;
}

export function register({ agent }) {
  const base = "/v1/local-agent/device-diagnostics";
  agent.get(`${base}/policy`, () =>
    ok({
      generated_at: isoNow(),
      policy: {
        evaluator_version: "baseline-2026.03",
        max_checks_per_run: 16,
        max_telemetry_artifacts: 4,
        rate_limit: { submit_window_minutes: 15, submit_max_per_window: 6 },
      },
    }),
  );
  agent.post(`${base}/runs`, (ctx) => {
    const body = requireObject(ctx.json());
    const key = field(body, "idempotency_key", "string", { required: true });
    const replayed = ctx.state.runKeys.get(key);
    if (replayed) return ok({ idempotent_replay: true, run: replayed });
    const run = scoredRun(ctx.state, body);
    ctx.state.runs.push(run);
    ctx.state.runKeys.set(key, run);
    return ok({ idempotent_replay: false, run });
  });
  agent.get(`${base}/runs`, (ctx) => {
    const runs = [...ctx.state.runs].reverse();
    return ok({ count: runs.length, runs });
  });
  agent.get(`${base}/runs/:runId`, (ctx) => ok({ run: knownRun(ctx) }));
  agent.post(`${base}/runs/:runId/support-case`, (ctx) => {
    const run = knownRun(ctx);
    const body = requireObject(ctx.json());
    const key = field(body, "idempotency_key", "string", { required: true });
    const replayed = ctx.state.caseKeys.get(key);
    if (replayed) return ok({ idempotent_replay: true, case: replayed });
    const sequence = ctx.state.cases.length + 1;
    const opened = {
      id: `case-${String(sequence).padStart(4, "0")}`,
      run_id: run.id,
      case_reference: `WRD-${new Date().getUTCFullYear()}-${String(sequence).padStart(4, "0")}`,
      status: "open",
      severity: run.status,
      summary: field(body, "summary", "string") ?? "",
      details: field(body, "details", "array") ?? [],
      page: field(body, "page", "string") ?? "diagnostics",
      contact_email: field(body, "contact_email", "string") ?? null,
      created_at: isoNow(),
    };
    ctx.state.cases.push(opened);
    ctx.state.caseKeys.set(key, opened);
    return ok({ idempotent_replay: false, case: opened });
  });
}
