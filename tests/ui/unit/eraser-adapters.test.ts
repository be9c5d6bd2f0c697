// The secure file eraser's adapters against a stand-in native bridge: the load, and one run from the
// local inspection through the plan, the approval and the polled overwrite job to the report.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SecureFileEraserRunRequest } from "../../../ui/src/contracts/suite/eraser";
import { normalizeErasePath, reportPreviewText, toEraserRun } from "../../../ui/src/adapters/eraser";
import type { Reply } from "./support/page";
import { argsOf, loadAdapter } from "./support/adapters";

afterEach(() => vi.useRealTimers());

type Json = Record<string, unknown>;

async function eraser(replies: Record<string, Reply>) {
  const loaded = await loadAdapter(async () => {
    // The command client loads the bridge module on first use; have it cached before timers are faked.
    await import("../../../ui/src/bridge/core");
    await import("../../../ui/src/adapters/eraser");
  }, replies);
  return loaded;
}

/** The inspection as the native side answers it: every absolute path exists, "link" is a link. */
function inspect(args: Record<string, unknown> | undefined) {
  const targets = ((args?.request as Json).targets as string[]).map((path) => {
    const missing = path.includes("missing");
    return {
      path,
      size_bytes: missing ? 0 : 1000,
      target_type: path.includes("link") ? "symlink" : missing ? "missing" : "file",
      exists: !missing,
      is_symlink: path.includes("link"),
      error: missing ? "target metadata unavailable: No such file or directory (os error 2)" : null,
    };
  });
  return { targets };
}

const runRecord = (overrides: Json = {}): Json => ({
  id: "ser-9",
  mode: "erase",
  status: "completed",
  algorithm: "balanced",
  passes: 1,
  summary: {
    target_count: 2,
    actionable_count: 2,
    review_count: 0,
    erased_bytes: 3000,
    projected_overwrite_bytes: 3000,
    failure_count: 0,
  },
  created_at: "2026-03-02T10:00:00Z",
  ...overrides,
});

const created = (runOverrides: Json = {}, execution: Json = {}) => ({
  run: { id: "ser-9", status: "dispatched", ...runOverrides },
  execution: {
    dispatch_token: "token-1",
    items: [
      { item_id: "i-1", target: "/Users/a/report.pdf" },
      { item_id: "i-2", target: "/Users/a/Old Archive/" },
    ],
    algorithm: "high_assurance",
    passes: 3,
    ...execution,
  },
  items: [
    { id: "i-1", size_bytes: 1000 },
    { id: "i-2", size_bytes: 2000 },
  ],
});

/** An agent whose run is created, polled through `jobs` and reloaded as `reloaded`. */
function agent(jobs: Json[], overrides: Record<string, Reply> = {}, reloaded: Json = runRecord()) {
  const polls = [...jobs];
  return {
    inspect_secure_file_eraser_targets: inspect,
    agent_secure_file_eraser_policy: { policy: { version: 3, max_passes: 7 } },
    agent_secure_file_eraser_runs: { runs: [reloaded] },
    agent_secure_file_eraser_run: { run: reloaded, items: [] },
    agent_secure_file_eraser_create_run: created(),
    agent_secure_erase_start_job: { job_id: "job-1" },
    agent_secure_erase_job: () => polls.shift() ?? { status: "running" },
    agent_secure_file_eraser_submit_results: {},
    agent_secure_file_eraser_build_report: { manifest: { run_id: "ser-9" }, payload: { ok: true } },
    ...overrides,
  };
}

const request = (overrides: Partial<SecureFileEraserRunRequest> = {}): SecureFileEraserRunRequest => ({
  targets: ["/Users/a/report.pdf", "/Users/a/Old Archive"],
  mode: "erase",
  algorithm: "balanced",
  passes: 1,
  includeMetadata: false,
  ...overrides,
});

type Bridge = Awaited<ReturnType<typeof eraser>>["bridge"];
const submitted = (bridge: Bridge) => {
  const calls = argsOf(bridge, "agent_secure_file_eraser_submit_results");
  expect(calls).toHaveLength(1);
  return calls[0]!.request as { dispatch_token: string; completed: boolean; items: Json[] };
};

describe("an erase run's overwrite job", () => {
  test("a completed job erases every item it does not name, each with its planned size", async () => {
    const { api, bridge } = await eraser(agent([{ status: "completed", failures: [] }]));
    const outcome = await api.runSecureFileEraser(request());
    expect(argsOf(bridge, "agent_secure_erase_start_job")).toEqual([
      {
        request: {
          targets: ["/Users/a/report.pdf", "/Users/a/Old Archive/"],
          mode: "high_assurance",
          algorithm: "high_assurance",
          passes: 3,
          dry_run: false,
        },
      },
    ]);
    expect(submitted(bridge)).toEqual({
      dispatch_token: "token-1",
      completed: true,
      items: [
        { item_id: "i-1", status: "erased", erased_bytes: 1000, error_code: null, error_message: null },
        { item_id: "i-2", status: "erased", erased_bytes: 2000, error_code: null, error_message: null },
      ],
    });
    expect(outcome).toMatchObject({
      activityTitle: "Secure erase completed",
      activityDetail: "Secure erase overwrote 2.9 KB across 2 target(s).",
      tone: "success",
      report: { format: "json", manifest: { runId: "ser-9" } },
    });
    expect(outcome.snapshot.latestReport).toBe(outcome.report);
  });

  test("a failure the job names by a differently written path fails its item; the others stay erased", async () => {
    const failures = [{ target: "  /USERS/A/old archive\\\\ ", reason: "Volume is read-only." }];
    const { api, bridge } = await eraser(agent([{ status: "completed", failures }], {}, runRecord({ summary: {} })));
    const outcome = await api.runSecureFileEraser(request());
    expect(submitted(bridge).items.map((item) => [item.status, item.erased_bytes, item.error_message])).toEqual([
      ["erased", 1000, null],
      ["failed", 0, "Volume is read-only."],
    ]);
    // The agent's run does not count the failure yet; the outcome still reports it.
    expect(outcome).toMatchObject({
      activityTitle: "Secure erase completed with failures",
      activityDetail: "Overwrote 0 B and recorded 1 target failure(s).",
      tone: "warn",
    });
  });

  test.each([
    ["failed", { status: "failed", failures: [{ target: "/Users/a/report.pdf", reason: "Locked." }] }],
    ["cancelled", { status: "cancelled" }],
    ["an unknown end", { status: "" }],
  ])("a job that ended %s confirms nothing it did not name: the run is reported failed", async (_case, job) => {
    const { api, bridge } = await eraser(agent([{ status: "running" }, job]));
    vi.useFakeTimers();
    const running = api.runSecureFileEraser(request());
    await vi.advanceTimersByTimeAsync(1000);
    const outcome = await running;
    const items = submitted(bridge).items;
    expect(items.every((item) => item.status === "failed" && item.erased_bytes === 0)).toBe(true);
    expect(items.map((item) => item.error_code)).toEqual([
      "local_agent_secure_erase_failure",
      "local_agent_secure_erase_failure",
    ]);
    expect(outcome.activityTitle).toBe("Secure erase failed");
    expect(outcome.activityDetail).toMatch(/^The secure erase job ended as \w+; 2 of 2 target\(s\) were not erased\.$/);
    expect(outcome.tone).toBe("warn");
  });

  test("a job still running after 180 polls fails the run after the last wait; nothing is submitted", async () => {
    const { api, bridge } = await eraser(agent([]));
    vi.useFakeTimers();
    let failure: unknown = null;
    api.runSecureFileEraser(request()).catch((error: unknown) => (failure = error));
    await vi.advanceTimersByTimeAsync(179 * 1000);
    const polls = () => argsOf(bridge, "agent_secure_erase_job");
    expect(polls()).toHaveLength(180);
    expect(polls()[0]).toEqual({ jobId: "job-1" });
    await vi.advanceTimersByTimeAsync(999);
    expect(failure).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(failure).toEqual(new Error("Secure erase job timed out."));
    expect(polls()).toHaveLength(180);
    expect(bridge.names()).not.toContain("agent_secure_file_eraser_submit_results");
    expect(bridge.names()).not.toContain("agent_secure_file_eraser_build_report");
  });

  test("no dispatch token, or no execution items, means nothing ran, and nothing is called erased", async () => {
    for (const execution of [{ dispatch_token: null }, { items: [] }]) {
      const { api, bridge } = await eraser(agent([], { agent_secure_file_eraser_create_run: created({}, execution) }));
      const outcome = await api.runSecureFileEraser(request());
      expect(bridge.names()).not.toContain("agent_secure_erase_start_job");
      expect(outcome).toMatchObject({ activityTitle: "Secure erase was not executed", tone: "warn" });
    }
  });
});

describe("an erase run's approval", () => {
  test("a blocked run is approved with the trimmed reason, or the default one; the reply's token dispatches it", async () => {
    for (const [reason, sent] of [
      ["  Checked with legal.  ", "Checked with legal."],
      ["   ", "Secure erase approved after local review."],
      [undefined, "Secure erase approved after local review."],
    ] as const) {
      const { api, bridge } = await eraser(
        agent([{ status: "completed" }], {
          agent_secure_file_eraser_create_run: created({ status: "blocked" }, { dispatch_token: null, items: [] }),
          agent_secure_file_eraser_approve_run: {
            run: { id: "ser-9", status: "dispatched" },
            execution: created().execution,
            dispatch_token: "token-approved",
          },
        }),
      );
      await api.runSecureFileEraser(request({ approvalReason: reason }));
      expect(argsOf(bridge, "agent_secure_file_eraser_approve_run")).toEqual([
        { runId: "ser-9", request: { reason: sent } },
      ]);
      expect(submitted(bridge).dispatch_token).toBe("token-approved");
    }
  });

  test.each([
    ["the pipeline's text for status 403", "local-agent error (403 Forbidden)", true],
    ["the agent's forbidden code", "forbidden: approval needs rights (requestId req-7)", true],
    ["a role the user lacks", "approval_denied: Needs SUPER_ADMIN (requestId req-8)", true],
    ["a security admin requirement", "denied: security_admin only (requestId req-9)", true],
    ["403 only inside a request id", "conflict: run is busy (requestId req-403)", false],
    ["403 inside a message", "local-agent error (409 Conflict) 403", false],
    ["no connection", "local-agent unavailable", false],
  ])("an approval refused with %s", async (_case, text, awaiting) => {
    const { api, bridge } = await eraser(
      agent([{ status: "completed" }], {
        agent_secure_file_eraser_create_run: created({ status: "blocked" }, { dispatch_token: null }),
        agent_secure_file_eraser_approve_run: new Error(text),
      }),
    );
    const run = api.runSecureFileEraser(request());
    if (!awaiting) {
      await expect(run).rejects.toBe(text);
      return;
    }
    const outcome = await run;
    expect(outcome).toMatchObject({
      activityTitle: "Secure erase awaiting approval",
      activityDetail: "Run created, but execution is blocked until a security admin approves it.",
      tone: "warn",
      report: null,
    });
    expect(bridge.names()).not.toContain("agent_secure_erase_start_job");
    expect(bridge.names()).not.toContain("agent_secure_file_eraser_build_report");
  });

  test("a simulation is never approved, executed or submitted, even when the agent blocks it", async () => {
    const { api, bridge } = await eraser(
      agent(
        [],
        { agent_secure_file_eraser_create_run: created({ status: "blocked" }) },
        runRecord({ mode: "dry_run" }),
      ),
    );
    const outcome = await api.runSecureFileEraser(request({ mode: "dry_run" }));
    for (const command of [
      "agent_secure_file_eraser_approve_run",
      "agent_secure_erase_start_job",
      "agent_secure_file_eraser_submit_results",
    ])
      expect(bridge.names()).not.toContain(command);
    expect(outcome).toMatchObject({
      activityTitle: "Secure erase simulation completed",
      activityDetail: "Reviewed 2 target(s); 2 are ready for erase and 0 need review.",
      tone: "info",
    });
  });
});

describe("the local inspection before a run", () => {
  test("only existing, absolute, unlinked targets are planned, with their size, kind and this app", async () => {
    const { api, bridge } = await eraser(agent([{ status: "completed" }]));
    const outcome = await api.runSecureFileEraser(
      request({ targets: ["/Users/a/report.pdf", "/Users/a/link", "/Users/a/missing.txt"] }),
    );
    const plan = argsOf(bridge, "agent_secure_file_eraser_create_run")[0]!.request as Json;
    expect(plan).toMatchObject({
      mode: "erase",
      algorithm: "balanced",
      passes: 1,
      trigger_source: "manual",
      targets: [
        {
          path: "/Users/a/report.pdf",
          size_bytes: 1000,
          metadata: { source: "desktop_suite", target_type: "file", app_version: "0.1.0" },
        },
      ],
    });
    expect(plan.idempotency_key).toMatch(/^desktop-secure-erase-\d+-[0-9a-z]{8}$/);
    expect(plan.device_id).toMatch(/^desktop-webkit-/);
    expect(outcome.activityDetail).toMatch(/ 2 invalid target\(s\) were skipped during local inspection\.$/);
  });

  test("with no valid target nothing is created; a relative path is invalid whatever the inspection says", async () => {
    const { api, bridge } = await eraser(
      agent([], {
        inspect_secure_file_eraser_targets: {
          targets: [
            { path: "notes.txt", exists: true, is_symlink: false, error: null, size_bytes: 5, target_type: "file" },
            { path: "/Users/a/link", exists: true, is_symlink: true, error: null },
            { path: "", exists: false, is_symlink: false, error: "target path cannot be empty" },
          ],
        },
      }),
    );
    const outcome = await api.runSecureFileEraser(request({ targets: ["notes.txt", "/Users/a/link", " "] }));
    expect(bridge.names()).not.toContain("agent_secure_file_eraser_create_run");
    expect(outcome).toMatchObject({
      activityTitle: "Secure erase request blocked",
      activityDetail:
        "No valid local targets were eligible for secure erase. 3 invalid target(s) were skipped during local inspection.",
      tone: "warn",
      report: null,
    });
    expect(outcome.snapshot.runs.map((run) => run.id)).toEqual(["ser-9"]);
  });

  test("a refused inspection or a create reply without a run fails the whole request", async () => {
    const refused = await eraser(agent([], { inspect_secure_file_eraser_targets: new Error("invalid args") }));
    await expect(refused.api.runSecureFileEraser(request())).rejects.toBe("invalid args");
    const nameless = await eraser(agent([], { agent_secure_file_eraser_create_run: { run: {}, execution: {} } }));
    await expect(nameless.api.runSecureFileEraser(request())).rejects.toThrow("The agent created no secure erase run.");
    expect(nameless.bridge.names()).not.toContain("agent_secure_erase_start_job");
  });
});

describe("loading the eraser", () => {
  test("runs newest first, the newest with its items; its failed detail leaves it without items", async () => {
    const older = runRecord({ id: "ser-1", created_at: "2026-03-01T09:00:00Z" });
    const newer = runRecord({ id: "ser-2", created_at: "2026-03-02T09:00:00Z" });
    const replies = {
      agent_secure_file_eraser_policy: {
        policy: { version: 4, max_passes: 5, safeguards: { protected_path_prefixes: ["/System"] } },
      },
      agent_secure_file_eraser_runs: { runs: [older, "junk", newer] },
      agent_secure_file_eraser_run: { run: newer, items: [{ id: "it", decision: "odd", execution_status: "done" }] },
    };
    const { api, bridge } = await eraser(replies);
    const snapshot = await api.loadSecureFileEraserState();
    expect(argsOf(bridge, "agent_secure_file_eraser_runs")).toEqual([{ status: null, limit: 12 }]);
    expect(argsOf(bridge, "agent_secure_file_eraser_run")).toEqual([{ runId: "ser-2", itemLimit: 5000 }]);
    expect(snapshot.runs.map((run) => run.id)).toEqual(["ser-2", "ser-1"]);
    expect(snapshot.latestRun?.items[0]).toMatchObject({
      decision: "erase",
      executionStatus: "pending",
      pathHint: null,
    });
    expect(snapshot.policy).toEqual({
      version: "4",
      maxTargets: 0,
      maxPasses: 5,
      approvalThresholdBytes: 0,
      protectedPathPrefixes: ["/System"],
      highRiskPathFragments: [],
    });
    expect(snapshot.latestReport).toBeNull();

    bridge.replies.agent_secure_file_eraser_run = new Error("local-agent unavailable");
    const partial = await api.loadSecureFileEraserState();
    expect(partial.latestRun).toMatchObject({ id: "ser-2", items: [] });
    bridge.replies.agent_secure_file_eraser_policy = new Error("local-agent unavailable");
    await expect(api.loadSecureFileEraserState()).rejects.toBe("local-agent unavailable");
  });

  test("a run record with missing members reads as the page expects", () => {
    expect(toEraserRun({ id: "r", algorithm: "high_assurance", device_id: "mac-1" })).toMatchObject({
      status: "completed",
      mode: "dry_run",
      passes: 3,
      triggerSource: "manual",
      deviceId: "mac-1",
      dispatchTokenHash: null,
      completedAt: null,
      summary: { totalTargets: 0, failureCount: 0, safeguardsTriggered: [] },
    });
    expect(toEraserRun({ passes: 4.7, mode: "erase", status: "blocked" })).toMatchObject({
      passes: 4,
      mode: "erase",
      status: "blocked",
    });
    expect(toEraserRun({ passes: 0 }).passes).toBe(1);
  });
});

describe("reports", () => {
  test("a report is asked for with its items, and previews CSV text or indented JSON, cut at 6,000 characters", async () => {
    const { api, bridge } = await eraser({
      agent_secure_file_eraser_build_report: {
        manifest: { version: 1, item_count: 2, signature: "sig", key_id: "k" },
        csv: "a,b\n1,2",
      },
    });
    const report = await api.buildSecureFileEraserReport("ser-9", { format: "csv", includeMetadata: true });
    expect(argsOf(bridge, "agent_secure_file_eraser_build_report")).toEqual([
      { runId: "ser-9", request: { format: "csv", include_items: true, include_metadata: true } },
    ]);
    expect(report).toMatchObject({ format: "csv", csv: "a,b\n1,2", payload: null, preview: "a,b\n1,2" });
    expect(report.manifest).toMatchObject({ version: "1", itemCount: 2, keyId: "k", runId: "" });
    const other = await api.buildSecureFileEraserReport("ser-9", { format: "xml", includeMetadata: false });
    expect(other.format).toBe("json");

    const long = "x".repeat(6001);
    expect(reportPreviewText("csv", { csv: long })).toBe(`${"x".repeat(6000)}\n...truncated`);
    expect(reportPreviewText("csv", { csv: "y".repeat(6000) })).toBe("y".repeat(6000));
    expect(reportPreviewText("csv", {})).toBe("No report content was returned.");
    expect(reportPreviewText("json", {})).toBe("{}");
    expect(reportPreviewText("json", { payload: { a: [1] } })).toBe('{\n  "a": [\n    1\n  ]\n}');
  });
});

test.each([
  ["  /Users/A/Old Archive/  ", "/users/a/old archive"],
  ["C:\\Data\\Report.PDF", "c:/data/report.pdf"],
  ["/tmp///", "/tmp"],
  ["/", "/"],
  ["///", "/"],
])("the path %j compares as %j", (path, normalized) => {
  expect(normalizeErasePath(path)).toBe(normalized);
});
