// The scan, quarantine, exclusion and anti-malware adapters against a stand-in native bridge.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { SuiteApi } from "../../../ui/src/contracts/suite";
import type { ScanJobSummary } from "../../../ui/src/contracts/suite/scans";
import { freshModules, installBridge, type Reply } from "./support/page";

afterEach(() => vi.useRealTimers());

async function scanAdapters(replies: Record<string, Reply>) {
  freshModules();
  const bridge = installBridge(replies);
  // The command client loads the bridge module on first use; have it cached before timers are faked.
  await import("../../../ui/src/bridge/core");
  const adapters = await import("../../../ui/src/adapters/scans");
  const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
  return { api: suiteApiMembers as SuiteApi, bridge, adapters };
}

const job = (status: string, overrides: Record<string, unknown> = {}) => ({
  job_id: "job-7",
  scan_type: "quick",
  status,
  files_scanned: 120,
  detections: 0,
  quarantined: 0,
  error: null,
  started_at: "2026-03-02T10:00:00Z",
  completed_at: status === "completed" ? "2026-03-02T10:05:00Z" : null,
  ...overrides,
});

const quietLists = { agent_antivirus_exclusions: { items: [] }, agent_quarantine_list: { items: [] } };

describe("describeAntivirusState takes the first rule that applies", () => {
  const summary = (status: string, overrides: Partial<ScanJobSummary> = {}): ScanJobSummary => ({
    jobId: "j",
    remoteScanId: null,
    scanType: "full",
    status,
    filesScanned: 10,
    detections: 2,
    quarantined: 0,
    error: null,
    startedAt: "2026-03-02T10:00:00Z",
    completedAt: null,
    ...overrides,
  });
  const item = { id: "q", name: "n", reason: "r", detectedAt: "d" };
  const exclusion = { id: "e", value: "/tmp" };
  const none = { quarantineUnavailable: false, latestJobUnavailable: false };

  test.each([
    ["a running job over quarantined items", summary("running"), [item], [], none, "Full scan is running on this Mac."],
    ["a queued job", summary("queued"), [], [], none, "Full scan is queued on this Mac."],
    ["a failed job's own error", summary("failed", { error: "  disk busy " }), [item], [], none, "disk busy"],
    [
      "a failed job without error",
      summary("error", { error: "  " }),
      [],
      [],
      none,
      "Full scan did not complete cleanly.",
    ],
    [
      "quarantined items over a completed job",
      summary("completed"),
      [item, item],
      [],
      none,
      "2 quarantined item(s) are waiting for review on this Mac.",
    ],
    [
      "a partial sync after quarantine and job",
      null,
      [],
      [exclusion],
      { quarantineUnavailable: true, latestJobUnavailable: false },
      "Desktop antivirus synced partially. Refresh again after scanning services recover.",
    ],
    [
      "exclusions",
      null,
      [],
      [exclusion],
      none,
      "Desktop antivirus is ready for on-demand quick and full scans with 1 active exclusion(s).",
    ],
    ["nothing at all", null, [], [], none, "Desktop antivirus is ready for on-demand quick and full scans."],
  ])("%s", async (_case, latestJob, quarantineItems, exclusions, flags, expected) => {
    const { adapters } = await scanAdapters({});
    expect(adapters.describeAntivirusState({ latestJob, quarantineItems, exclusions, ...flags })).toBe(expected);
  });

  test("a completed job names its start time when it has no completion time", async () => {
    const { adapters } = await scanAdapters({});
    const line = adapters.describeAntivirusState({
      latestJob: summary("completed", { completedAt: null, startedAt: "not a time" }),
      quarantineItems: [],
      exclusions: [],
      ...none,
    });
    expect(line).toBe("Full scan completed not a time with 2 detection(s).");
  });
});

describe("a scan runs as a polled job", () => {
  test("quick and full pick their command; the first poll follows at once; a poll without a job id keeps the id", async () => {
    const polls: unknown[] = [];
    const replies = [
      job("running"),
      { status: "running" },
      job("completed", { job_id: undefined, files_scanned: 900 }),
    ];
    const { api, bridge } = await scanAdapters({
      ...quietLists,
      agent_scan_quick: job("queued"),
      agent_scan_full: job("queued", { scan_type: "full" }),
      agent_scan_job: (args: Record<string, unknown> | undefined) => {
        polls.push(args?.jobId);
        return replies.shift() ?? job("completed", { files_scanned: 900 });
      },
    });
    vi.useFakeTimers();
    const scan = api.startAntivirusScan("quick");
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.names()).toEqual(["agent_scan_quick", "agent_scan_job"]);
    expect(bridge.calls[0]!.args).toEqual({ request: { paths: [] } });
    await vi.advanceTimersByTimeAsync(1199);
    expect(polls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(1200);
    const state = await scan;
    // Three polls, then the state's own read of the job, all for the one id.
    expect(polls).toEqual(["job-7", "job-7", "job-7", "job-7"]);
    expect(state.latestJob).toMatchObject({ jobId: "job-7", status: "completed", filesScanned: 900 });
    expect(state.message).toMatch(/^Quick scan completed .+ with 0 detection\(s\)\.$/);

    await api.startAntivirusScan("full").catch(() => {});
    expect(bridge.names()).toContain("agent_scan_full");
  });

  test("a job still running after 150 polls gives up after the last wait, about three minutes in", async () => {
    const { api, bridge } = await scanAdapters({
      ...quietLists,
      agent_scan_quick: job("queued"),
      agent_scan_job: job("running"),
    });
    vi.useFakeTimers();
    let outcome: unknown = null;
    api.startAntivirusScan("quick").catch((error: unknown) => (outcome = error));
    await vi.advanceTimersByTimeAsync(149 * 1200);
    const polls = () => bridge.names().filter((name) => name === "agent_scan_job").length;
    expect(polls()).toBe(150);
    await vi.advanceTimersByTimeAsync(1199);
    expect(outcome).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toEqual(new Error("Desktop antivirus scan timed out before completion."));
    expect(polls()).toBe(150);
  });

  test.each([
    ["the job's own error, trimmed", { error: "  Scanner crashed  " }, "quick", "Scanner crashed"],
    ["a sentence for the preset without one", { error: null }, "full", "Full scan did not complete cleanly."],
  ])("a failed job rejects with %s", async (_case, overrides, preset, message) => {
    const { api } = await scanAdapters({
      ...quietLists,
      agent_scan_quick: job("queued"),
      agent_scan_full: job("queued"),
      agent_scan_job: job("failed", overrides),
    });
    await expect(api.startAntivirusScan(preset)).rejects.toThrow(message);
  });

  test("a start reply without a job id fails before any poll", async () => {
    const { api, bridge } = await scanAdapters({ ...quietLists, agent_scan_quick: { status: "queued" } });
    await expect(api.startAntivirusScan("quick")).rejects.toThrow();
    expect(bridge.names()).toEqual(["agent_scan_quick"]);
  });

  test("a command failure rejects with the agent's text", async () => {
    const { api } = await scanAdapters({ agent_scan_quick: new Error("local-agent unavailable") });
    await expect(api.startAntivirusScan("quick")).rejects.toBe("local-agent unavailable");
  });
});

describe("loading the antivirus state", () => {
  test("quarantine items are named from their path or digest; the reason leads with the verdict", async () => {
    const { api } = await scanAdapters({
      agent_antivirus_exclusions: { items: [{ id: "e1", value: "/opt" }] },
      agent_quarantine_list: {
        items: [
          {
            item_id: "a",
            original_path: " /Users/x/Library/Helper Folder/ ",
            verdict: "malicious_dropper",
            reason: "r",
          },
          { item_id: "b", original_path: "", sha256: "0123456789abcdef00", quarantined_at: "garbled" },
          { item_id: "c", original_path: "C:\\temp\\evil.exe" },
          { item_id: "d" },
        ],
      },
    });
    const state = await api.loadAntivirusState();
    expect(state.quarantineItems.map((item) => [item.id, item.name, item.reason, item.detectedAt])).toEqual([
      ["a", "Helper Folder", "Malicious Dropper \u2022 r", "Unavailable"],
      ["b", "Artifact 0123456789ab", "Unknown \u2022 ", "garbled"],
      ["c", "evil.exe", "Unknown \u2022 ", "Unavailable"],
      ["d", "Quarantined artifact", "Unknown \u2022 ", "Unavailable"],
    ]);
    expect(state.exclusions).toEqual([{ id: "e1", value: "/opt" }]);
    expect(state.latestJob).toBeNull();
  });

  test("a failed quarantine read makes the state partial, replies without lists make it empty", async () => {
    const { api } = await scanAdapters({
      agent_antivirus_exclusions: { items: "none" },
      agent_quarantine_list: new Error("local-agent error (500 Internal Server Error)"),
    });
    expect(await api.loadAntivirusState()).toEqual({
      exclusions: [],
      quarantineItems: [],
      latestJob: null,
      message: "Desktop antivirus synced partially. Refresh again after scanning services recover.",
    });
  });

  test("a failed exclusions read fails the load, so no change is made on an empty list", async () => {
    const { api, bridge } = await scanAdapters({
      agent_antivirus_exclusions: new Error("local-agent unavailable"),
      agent_quarantine_list: { items: [] },
      agent_antivirus_exclusions_update: {},
    });
    await expect(api.loadAntivirusState()).rejects.toBe("local-agent unavailable");
    await expect(api.upsertAntivirusExclusion("/new")).rejects.toBe("local-agent unavailable");
    expect(bridge.names()).not.toContain("agent_antivirus_exclusions_update");
  });
});

describe("exclusions and restores send the whole list or the one item", () => {
  function exclusionAgent(initial: string[]) {
    let values = [...initial];
    return {
      values: () => values,
      replies: {
        agent_quarantine_list: { items: [] },
        agent_antivirus_exclusions: () => ({ items: values.map((value, index) => ({ id: `e${index}`, value })) }),
        agent_antivirus_exclusions_update: (args: Record<string, unknown> | undefined) => {
          values = (args?.request as { paths: string[] }).paths;
          return {};
        },
      },
    };
  }

  test("adding appends the trimmed path; an existing path or a blank one sends nothing", async () => {
    const agent = exclusionAgent(["/a"]);
    const { api, bridge } = await scanAdapters(agent.replies);
    const added = await api.upsertAntivirusExclusion("  /b ");
    expect(agent.values()).toEqual(["/a", "/b"]);
    expect(added.exclusions.map((exclusion) => exclusion.value)).toEqual(["/a", "/b"]);
    bridge.calls.length = 0;
    await api.upsertAntivirusExclusion("/a");
    expect(bridge.names()).not.toContain("agent_antivirus_exclusions_update");
    await expect(api.upsertAntivirusExclusion("   ")).rejects.toThrow("Antivirus exclusion path is required.");
  });

  test("removing sends the others in their order; a vanished id fails with its sentence", async () => {
    const agent = exclusionAgent(["/a", "/b", "/c"]);
    const { api } = await scanAdapters(agent.replies);
    await api.removeAntivirusExclusion("e1");
    expect(agent.values()).toEqual(["/a", "/c"]);
    await expect(api.removeAntivirusExclusion("e9")).rejects.toThrow(
      "Antivirus exclusion no longer exists on this Mac.",
    );
  });

  test("a restore posts an empty object for the item, then reloads", async () => {
    const { api, bridge } = await scanAdapters({ ...quietLists, agent_quarantine_restore: { status: "restored" } });
    await api.restoreAntivirusQuarantineItem("a/b");
    expect(bridge.calls[0]).toEqual({ cmd: "agent_quarantine_restore", args: { itemId: "a/b", request: {} } });
    expect(bridge.names().slice(1)).toEqual(["agent_antivirus_exclusions", "agent_quarantine_list"]);
  });
});

describe("anti-malware", () => {
  test.each([
    [
      "the newest verdict",
      { coverage: { a: true } },
      [{ assessment: { verdict: "malicious", malware_family: "info_stealer", risk_score: 87 } }],
      "Malicious Info Stealer verdict at 87 risk.",
    ],
    ["a verdict without words", null, [{ assessment: {} }], "Unknown Unknown behavior verdict at -- risk."],
    [
      "the policy's active families",
      { coverage: { a: true, b: false, c: true, d: "yes" } },
      [],
      "Anti-malware is ready with 2 family classifier(s) active.",
    ],
    ["a policy without coverage", { mode: "enforce" }, [], "Anti-malware is ready with 0 family classifier(s) active."],
    ["no policy", null, [], "Anti-malware is temporarily unavailable. Refresh Desktop health and try again."],
  ])("the message names %s", async (_case, policy, scans, message) => {
    const { api, bridge } = await scanAdapters({
      agent_anti_malware_policy: policy,
      agent_anti_malware_scans: { scans },
    });
    expect(await api.loadAntiMalwareState()).toEqual({ policy, scans, latestEvaluation: null, message });
    expect(bridge.calls[1]).toEqual({ cmd: "agent_anti_malware_scans", args: { limit: 20 } });
  });

  test("an evaluation is sent with a trimmed device, a trimmed lower-case digest and the desktop telemetry first", async () => {
    const { api, bridge } = await scanAdapters({ agent_anti_malware_evaluate: { assessment: { verdict: "clean" } } });
    const reply = await api.evaluateAntiMalware({
      device_id: "   ",
      idempotency_key: "k",
      scan_mode: "on_demand",
      artifact: { type: "file", sha256: "  ABCDEF ", name: " a.scr ", size_bytes: 3 },
      behavior: { unsigned_binary: true },
      telemetry: { submitted_from: "desktop_suite", surface: "security_antivirus" },
    });
    expect(reply).toEqual({ assessment: { verdict: "clean" } });
    const sent = bridge.calls[0]!.args!.request as Record<string, unknown>;
    expect(JSON.stringify(sent)).toBe(
      JSON.stringify({
        device_id: "desktop-primary",
        idempotency_key: "k",
        scan_mode: "on_demand",
        artifact: { type: "file", sha256: "abcdef", name: "a.scr", size_bytes: 3 },
        behavior: { unsigned_binary: true },
        telemetry: { submitted_from: "desktop_suite", app_version: "0.1.0", surface: "security_antivirus" },
      }),
    );
  });
});
