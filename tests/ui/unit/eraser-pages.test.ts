// The Secure File Eraser page and its suite operations, against a stand-in suite API.
import { afterEach, describe, expect, test, vi } from "vitest";
import type {
  SecureFileEraserItem,
  SecureFileEraserReport,
  SecureFileEraserRun,
  SecureFileEraserRunOutcome,
  SecureFileEraserSnapshot,
} from "../../../ui/src/contracts/suite/eraser";
import { requestedPasses } from "../../../ui/src/suite/eraser/eraser";
import { secureFileEraserPageHtml } from "../../../ui/src/suite/eraser/eraser-page";
import { pageState, renderPage, texts } from "./support/suite-page";
import { hostile, injectedNodes, removeSuiteListeners, startSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const run = (id: string, overrides: Partial<SecureFileEraserRun> = {}, summary = {}): SecureFileEraserRun => ({
  id,
  deviceId: "mac",
  triggerSource: "manual",
  mode: "erase",
  status: "completed",
  algorithm: "balanced",
  passes: 1,
  requiresApproval: false,
  approvalContext: {},
  dispatchTokenHash: null,
  summary: {
    totalTargets: 2,
    actionableItems: 2,
    reviewItems: 0,
    skippedItems: 0,
    requestedBytes: 1024,
    projectedOverwriteBytes: 2048,
    erasedBytes: 0,
    failureCount: 0,
    safeguardsTriggered: [],
    ...summary,
  },
  createdAt: "2026-03-02T10:00:00Z",
  updatedAt: "2026-03-02T10:01:00Z",
  dispatchedAt: null,
  completedAt: null,
  ...overrides,
});

const item = (id: string, overrides: Partial<SecureFileEraserItem> = {}): SecureFileEraserItem => ({
  id,
  runId: "r",
  pathHash: `hash-${id}`,
  pathHint: null,
  sizeBytes: 10,
  decision: "erase",
  reason: "Eligible for secure erase.",
  executionStatus: "erased",
  erasedBytes: 10,
  errorCode: null,
  errorMessage: null,
  metadata: {},
  createdAt: "",
  updatedAt: "",
  ...overrides,
});

const policy = {
  version: "3",
  maxTargets: 25,
  maxPasses: 7,
  approvalThresholdBytes: 0,
  protectedPathPrefixes: [],
  highRiskPathFragments: [],
};

const snapshot = (
  runs: SecureFileEraserRun[],
  overrides: Partial<SecureFileEraserSnapshot> = {},
): SecureFileEraserSnapshot => ({
  policy,
  runs,
  latestRun: runs[0] ? { ...runs[0], items: [] } : null,
  latestReport: null,
  ...overrides,
});

const report = (runId: string): SecureFileEraserReport => ({
  format: "json",
  manifest: {
    version: "1",
    algorithm: "balanced",
    keyId: "k",
    generatedAt: "",
    runId,
    itemCount: 1,
    contentHash: "",
    signature: "s".repeat(30),
  },
  payload: {},
  csv: null,
  preview: "{}",
});

async function eraserPage(
  loaded: SecureFileEraserSnapshot | (() => Promise<SecureFileEraserSnapshot>),
  api: Record<string, unknown> = {},
) {
  const load = typeof loaded === "function" ? loaded : async () => loaded;
  const suite = await startSuite({ api: { loadSecureFileEraserState: load, ...api } });
  suite.controller.open("secure-file-eraser");
  await vi.waitFor(() => expect(suite.state.secureFileEraserLoading).toBe(false));
  return suite;
}

function typeTargets(text: string) {
  (document.getElementById("suite-secure-file-eraser-targets") as HTMLTextAreaElement).value = text;
}

const runButton = (mode: string) => `[data-suite-action='secure-file-eraser-run'][data-mode='${mode}']`;

describe("the eraser's status line after a load", () => {
  test.each([
    [
      "no policy",
      snapshot([], { policy: null }),
      "Secure File Eraser will finish loading after Desktop Protection reconnects.",
    ],
    ["no run", snapshot([]), "Secure File Eraser is ready for the next simulation or erase request."],
    [
      "a blocked run",
      snapshot([run("a", { status: "blocked" })]),
      "The latest secure erase run is waiting for elevated approval.",
    ],
    [
      "a run with failures",
      snapshot([run("a", {}, { failureCount: 1 })]),
      "The latest secure erase run completed with failures. Review target-level errors before retrying.",
    ],
    [
      "a simulation",
      snapshot([run("a", { mode: "dry_run" })]),
      "Latest simulation reviewed 2 target(s) and flagged 2 erase candidate(s).",
    ],
    [
      "an overwrite",
      snapshot([run("a", {}, { erasedBytes: 3 * 1024 ** 3 })]),
      "Latest secure erase overwrote 3 GB across 2 target(s).",
    ],
    [
      "nothing overwritten yet",
      snapshot([run("a", { status: "dispatched" })]),
      "Latest secure erase run is dispatched.",
    ],
    ["a status of its own", snapshot([run("a", { status: "paused" })]), "Latest secure erase run is unknown."],
  ])("with %s", async (_case, loaded, message) => {
    const suite = await eraserPage(loaded);
    expect(suite.state.secureFileEraserMessage).toBe(message);
  });

  test("a load that finds no run keeps the run and report shown; a failed load says the eraser is unavailable", async () => {
    let reply: SecureFileEraserSnapshot = snapshot([run("a")], { latestReport: report("a") });
    let fail = false;
    const suite = await eraserPage(async () => (fail ? Promise.reject("local-agent unavailable") : reply));
    reply = snapshot([]);
    await suite.click("[data-suite-action='secure-file-eraser-refresh']");
    expect(suite.state.secureFileEraserLatestRun?.id).toBe("a");
    expect(suite.state.secureFileEraserLatestReport?.manifest.runId).toBe("a");
    fail = true;
    await suite.click("[data-suite-action='secure-file-eraser-refresh']");
    expect(suite.state.secureFileEraserMessage).toBe(
      "Secure File Eraser is temporarily unavailable. Refresh Desktop health and try again.",
    );
  });
});

describe("starting a run from the page", () => {
  const outcome = (overrides: Partial<SecureFileEraserRunOutcome> = {}): SecureFileEraserRunOutcome => ({
    snapshot: snapshot([run("new")]),
    report: report("new"),
    activityTitle: "Secure erase completed",
    activityDetail: "Secure erase overwrote 2 KB across 2 target(s).",
    tone: "success",
    ...overrides,
  });

  async function withRunner(result: () => Promise<SecureFileEraserRunOutcome>) {
    const calls: unknown[] = [];
    const suite = await eraserPage(snapshot([]), {
      runSecureFileEraser: async (request: unknown) => (calls.push(request), result()),
    });
    return { suite, calls };
  }

  test.each([
    ["nothing typed", "  \n \r\n"],
    ["only relative paths", "Documents/a.pdf\n~/Desktop/b"],
  ])("with %s nothing is sent and the page asks for an absolute path", async (_case, typed) => {
    const { suite, calls } = await withRunner(async () => outcome());
    typeTargets(typed);
    await suite.click(runButton("dry_run"));
    expect(calls).toEqual([]);
    expect(suite.state.secureFileEraserMessage).toBe(
      "Add at least one absolute file or directory path before dispatching Secure File Eraser.",
    );
  });

  test("an erase needs the confirmation; a cancelled one sends nothing", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    const { suite, calls } = await withRunner(async () => outcome());
    typeTargets("/Users/a/report.pdf");
    await suite.click(runButton("erase"));
    expect(confirm).toHaveBeenCalledWith(
      "This will permanently overwrite and delete the selected targets on this Mac. Continue?",
    );
    expect(calls).toEqual([]);
    expect(suite.state.secureFileEraserMessage).toBe("Secure erase was cancelled before execution.");
    // A simulation asks nothing.
    await suite.click(runButton("dry_run"));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(calls).toHaveLength(1);
  });

  test("the request carries the form as it stands; the outcome becomes the line, the report and the activity", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const { suite, calls } = await withRunner(async () => outcome());
    typeTargets("  /Users/a/Report.pdf \n\n/users/a/report.PDF\r\n/Users/a/Old Archive\nnotes.txt");
    (document.getElementById("suite-secure-file-eraser-algorithm") as HTMLSelectElement).value = "high_assurance";
    (document.getElementById("suite-secure-file-eraser-passes") as HTMLInputElement).value = "";
    (document.getElementById("suite-secure-file-eraser-report-format") as HTMLSelectElement).value = "csv";
    (document.getElementById("suite-secure-file-eraser-include-metadata") as HTMLInputElement).checked = true;
    (document.getElementById("suite-secure-file-eraser-approval-reason") as HTMLInputElement).value = "   ";
    await suite.click(runButton("erase"));
    expect(calls).toEqual([
      {
        targets: ["/Users/a/Report.pdf", "/Users/a/Old Archive", "notes.txt"],
        mode: "erase",
        algorithm: "high_assurance",
        passes: 1,
        approvalReason: undefined,
        reportFormat: "csv",
        includeMetadata: true,
      },
    ]);
    expect(suite.state.secureFileEraserMessage).toBe("Secure erase overwrote 2 KB across 2 target(s).");
    expect(suite.state.secureFileEraserLatestReport?.manifest.runId).toBe("new");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Secure erase completed",
      tone: "success",
      ctaPage: "secure-file-eraser",
    });
    expect(suite.state.secureFileEraserRunning).toBe(false);
  });

  test("a second start while one runs is ignored; a failed run says so in the page's words", async () => {
    let finish: (value: SecureFileEraserRunOutcome) => void = () => {};
    const { suite, calls } = await withRunner(() => new Promise((resolve) => (finish = resolve)));
    typeTargets("/Users/a/report.pdf");
    await suite.click(runButton("dry_run"));
    expect(document.querySelector<HTMLButtonElement>(runButton("dry_run"))!.textContent).toBe("Running...");
    const { startSecureFileEraserRun } = await import("../../../ui/src/suite/eraser/eraser");
    await startSecureFileEraserRun("dry_run");
    expect(calls).toHaveLength(1);
    finish(outcome());
    await vi.waitFor(() => expect(suite.state.secureFileEraserRunning).toBe(false));

    const failing = await withRunner(() => Promise.reject("Secure erase job timed out."));
    typeTargets("/Users/a/report.pdf");
    await failing.suite.click(runButton("dry_run"));
    expect(failing.suite.state.secureFileEraserMessage).toBe(
      "Secure File Eraser could not complete that request. Check device access and approvals, then try again.",
    );
  });

  test.each([
    ["", false, 7, 1],
    ["not a number", true, null, 3],
    ["not a number", false, null, 1],
    ["12", false, null, 7],
    ["12", false, 0, 1],
    ["2.9", false, 7, 2],
    ["-4", true, 7, 1],
  ])("the passes field %j (high assurance %s, policy maximum %s) sends %i", (field, high, maximum, passes) => {
    expect(requestedPasses(field, high, maximum)).toBe(passes);
  });
});

describe("signed reports from the page", () => {
  async function withReports(loaded: SecureFileEraserSnapshot, build: () => Promise<SecureFileEraserReport>) {
    const calls: unknown[][] = [];
    const suite = await eraserPage(loaded, {
      buildSecureFileEraserReport: async (...args: unknown[]) => (calls.push(args), build()),
    });
    return { suite, calls };
  }

  test("a run's button reports that run in the chosen format; the header's reports the shown run", async () => {
    const { suite, calls } = await withReports(
      snapshot([run("b"), run("a", { createdAt: "2026-03-01T00:00:00Z" })]),
      async () => report("a"),
    );
    (document.getElementById("suite-secure-file-eraser-report-format") as HTMLSelectElement).value = "csv";
    await suite.click(".suite-card-list [data-suite-action='secure-file-eraser-report'][data-run-id='a']");
    expect(calls).toEqual([["a", { format: "csv", includeMetadata: false }]]);
    expect(suite.state.secureFileEraserMessage).toBe("Signed CSV report generated for secure erase run a.");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Secure erase report generated",
      detail: "Signed CSV evidence package is ready for run a.",
    });
    await suite.click(".suite-page-head [data-suite-action='secure-file-eraser-report']");
    // The chosen format stays chosen across the render in between.
    expect(calls[1]).toEqual(["b", { format: "csv", includeMetadata: false }]);
  });

  test("without a run there is nothing to report; a failed build says so", async () => {
    const empty = await withReports(snapshot([]), async () => report("x"));
    expect(document.querySelector<HTMLButtonElement>(".suite-page-head .suite-cta")!.disabled).toBe(true);
    const { generateSecureFileEraserReport } = await import("../../../ui/src/suite/eraser/eraser");
    await generateSecureFileEraserReport("  ");
    expect(empty.calls).toEqual([]);
    expect(empty.suite.state.secureFileEraserMessage).toBe(
      "Secure File Eraser needs at least one completed run before it can generate a signed report.",
    );
    const failing = await withReports(snapshot([run("a")]), () => Promise.reject("forbidden"));
    await failing.suite.click(".suite-page-head [data-suite-action='secure-file-eraser-report']");
    expect(failing.suite.state.secureFileEraserMessage).toBe(
      "Secure erase report generation failed. Check permissions and try again.",
    );
  });
});

describe("the eraser page", () => {
  test("busy flags hold their own buttons; the passes field follows the policy", () => {
    const running = renderPage(
      secureFileEraserPageHtml,
      pageState({ secureFileEraserRunning: true, secureFileEraserRuns: [run("a")] }),
    );
    expect(texts(running, "[data-suite-action='secure-file-eraser-run']")).toEqual(["Running...", "Erasing..."]);
    expect(
      [...running.querySelectorAll<HTMLButtonElement>("[data-suite-action='secure-file-eraser-run']")].every(
        (b) => b.disabled,
      ),
    ).toBe(true);
    expect(running.querySelector<HTMLButtonElement>(".suite-page-head .suite-cta")!.disabled).toBe(false);

    const loading = renderPage(secureFileEraserPageHtml, pageState({ secureFileEraserLoading: true }));
    expect(texts(loading, ".suite-page-head button")).toEqual(["Generating...", "Refreshing..."]);
    const passes = (state: Parameters<typeof pageState>[0]) => {
      const field = renderPage(secureFileEraserPageHtml, pageState(state)).querySelector<HTMLInputElement>(
        "#suite-secure-file-eraser-passes",
      )!;
      return [field.min, field.max, field.value];
    };
    expect(passes({})).toEqual(["1", "7", "3"]);
    expect(passes({ secureFileEraserPolicy: { ...policy, maxPasses: 2 } })).toEqual(["1", "2", "2"]);
    expect(passes({ secureFileEraserPolicy: { ...policy, maxPasses: 0 } })).toEqual(["1", "0", "3"]);
  });

  test("pills count blocked and failing runs; the target list shows ten items of all it counts", () => {
    const items = Array.from({ length: 12 }, (_, index) =>
      item(
        `i${index}`,
        index === 0 ? { pathHint: ".../a.pdf", executionStatus: "failed", errorMessage: "Locked." } : {},
      ),
    );
    const host = renderPage(
      secureFileEraserPageHtml,
      pageState({
        secureFileEraserRuns: [
          run("a", { status: "blocked" }),
          run("b", { status: "failed" }),
          run("c", {}, { failureCount: 2 }),
        ],
        secureFileEraserLatestRun: { ...run("a", { status: "blocked" }), items },
      }),
    );
    expect(texts(host, ".suite-pill")).toEqual(["1 blocked run(s)", "2 run(s) with failures"]);
    expect([...host.querySelectorAll(".suite-pill")].map((pill) => pill.className)).toEqual([
      "suite-pill off",
      "suite-pill off",
    ]);
    const results = [...host.querySelectorAll(".suite-card-list")].find((card) =>
      card.textContent?.includes("Target results"),
    )!;
    expect(results.querySelector(".suite-inline-head .suite-muted")!.textContent).toBe("12 item(s)");
    expect(results.querySelectorAll(".suite-list-row")).toHaveLength(10);
    expect(texts(results, ".suite-list-row strong").slice(0, 2)).toEqual([".../a.pdf", "hash-i1"]);
    expect(results.querySelector(".suite-list-row p:last-of-type")!.textContent).toBe("Locked.");
  });

  test("agent texts stay text on the page", () => {
    const host = renderPage(
      secureFileEraserPageHtml,
      pageState({
        secureFileEraserMessage: hostile,
        secureFileEraserPolicy: { ...policy, version: hostile },
        secureFileEraserRuns: [run(hostile, { triggerSource: hostile }, { safeguardsTriggered: [hostile] })],
        secureFileEraserLatestRun: {
          ...run(hostile),
          items: [item("i", { pathHint: hostile, errorMessage: hostile })],
        },
        secureFileEraserLatestReport: { ...report(hostile), preview: `</textarea>${hostile}` },
      }),
    );
    expect(injectedNodes(host)).toEqual([]);
    expect(host.querySelector<HTMLTextAreaElement>("#suite-secure-file-eraser-report")!.value).toBe(
      `</textarea>${hostile}`,
    );
  });
});
