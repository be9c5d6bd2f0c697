// The Scans, Antivirus and Quarantine pages in the running suite, with a stand-in suite API: the
// scan runner and its timers, the exclusion, restore and evaluation flows, and what they log.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { AntivirusState, ScanJobSummary } from "../../../ui/src/contracts/suite/scans";
import { deferred } from "./support/deferred";
import { hostile, injectedNodes, removeSuiteListeners, startSuite, type StartOptions } from "./suite-harness";

afterEach(() => removeSuiteListeners());

const completedJob = (overrides: Partial<ScanJobSummary> = {}): ScanJobSummary => ({
  jobId: "job-1",
  remoteScanId: null,
  scanType: "quick",
  status: "completed",
  filesScanned: 1284,
  detections: 0,
  quarantined: 0,
  error: null,
  startedAt: "2026-03-02T10:00:00Z",
  completedAt: "2026-03-02T10:01:00Z",
  ...overrides,
});

const antivirusState = (overrides: Partial<AntivirusState> = {}): AntivirusState => ({
  exclusions: [],
  quarantineItems: [],
  latestJob: null,
  message: "Desktop antivirus is ready for on-demand quick and full scans.",
  ...overrides,
});

/** The suite with fake timers and an antivirus API whose scans wait for the test. */
async function scansSuite(options: StartOptions = {}) {
  vi.useFakeTimers();
  const scans: ReturnType<typeof deferred<AntivirusState>>[] = [];
  const startAntivirusScan = vi.fn(() => {
    const scan = deferred<AntivirusState>();
    scans.push(scan);
    return scan.promise;
  });
  const suite = await startSuite({
    ...options,
    api: {
      loadAntivirusState: async () => antivirusState(),
      loadAntiMalwareState: async () => ({ policy: null, scans: [], latestEvaluation: null, message: "m" }),
      startAntivirusScan,
      ...options.api,
    },
  });
  const press = async (selector: string) => {
    const element = suite.host.querySelector<HTMLElement>(selector);
    if (!element) throw new Error(`nothing matches ${selector}`);
    element.click();
    await vi.advanceTimersByTimeAsync(0);
  };
  const card = () => {
    const modal = suite.host.querySelector(".suite-modal-card.smart-scan");
    if (!modal) return null;
    return {
      title: modal.querySelector("h3")?.textContent,
      chip: modal.querySelector(".suite-stage-chip")?.textContent,
      ring: modal.querySelector<HTMLElement>(".suite-scan-ring")?.style.getPropertyValue("--progress"),
      headline: modal.querySelector(".suite-scan-core strong")?.textContent,
      detail: modal.querySelector(".suite-scan-core span")?.textContent,
      buttons: [...modal.querySelectorAll("button")].map((button) => button.textContent),
    };
  };
  /** Opens a page and lets its refreshes end, as they do before a user can press anything. */
  const open = async (page?: string) => {
    suite.controller.open(page);
    await vi.advanceTimersByTimeAsync(0);
  };
  return { suite, scans, startAntivirusScan, press, card, open };
}

describe("the scan runner", () => {
  test.each([
    ["quick", [8, 19, 30, 41, 52, 63, 74, 85, 92, 92, 92]],
    ["full", [8, 15, 22, 29, 36, 43, 50, 57, 64, 71, 78, 85, 92, 92]],
  ])("a %s scan's card climbs every 220 ms and holds at 92 until the job ends", async (preset, expected) => {
    const { suite, press, card, open } = await scansSuite();
    await open("security-scans");
    await press(`[data-suite-action='start-scan'][data-preset='${preset}']`);
    const seen = [suite.state.smartScanProgress];
    for (let tick = 1; tick < expected.length; tick += 1) {
      await vi.advanceTimersByTimeAsync(220);
      seen.push(suite.state.smartScanProgress);
    }
    expect(seen).toEqual(expected);
    expect(card()).toMatchObject({
      chip: "Running scan",
      headline: "Scanning... 92%",
      ring: "92%",
      buttons: ["Stop scan"],
    });
  });

  test("a finished quick scan shows its completion, labels the Scans card and logs to History", async () => {
    const { suite, scans, startAntivirusScan, press, card, open } = await scansSuite();
    await open("security-scans");
    await press("[data-suite-action='start-scan'][data-preset='quick']");
    expect(startAntivirusScan).toHaveBeenCalledWith("quick");
    expect(suite.host.querySelector<HTMLButtonElement>("[data-preset='quick']")!.disabled).toBe(true);
    scans[0]!.resolve(antivirusState({ latestJob: completedJob() }));
    await vi.advanceTimersByTimeAsync(0);
    expect(card()).toEqual({
      title: "Quick Scan",
      chip: "Scan complete",
      ring: "100%",
      headline: "Quick Scan complete",
      detail: "Scan finished successfully. Review security history for logged actions.",
      buttons: ["Done"],
    });
    expect(suite.state.lastSmartScanLabel).toMatch(/^Completed Quick Scan \S/);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Quick Scan completed",
      detail: "1284 files scanned with 0 detections and 0 quarantined item(s).",
      tone: "success",
      ctaPage: "security-history",
    });
    // The runner's timer stopped with the job.
    await vi.advanceTimersByTimeAsync(2000);
    expect(suite.state.smartScanProgress).toBe(100);
    await press("[data-suite-action='smart-scan-finish']");
    expect([card(), suite.state.smartScanPhase, suite.state.activeScanPreset]).toEqual([null, "idle", null]);
  });

  test("detections make the entry a warning", async () => {
    const { suite, scans, press, open } = await scansSuite();
    await open("security-scans");
    await press("[data-preset='full']");
    scans[0]!.resolve(antivirusState({ latestJob: completedJob({ scanType: "full", detections: 2, quarantined: 1 }) }));
    await vi.advanceTimersByTimeAsync(0);
    expect(suite.state.activity[0]).toMatchObject({
      title: "Full Scan completed",
      detail: "1284 files scanned with 2 detections and 1 quarantined item(s).",
      tone: "warn",
    });
  });

  test("any failure leaves the runner idle with one sentence, whatever the cause", async () => {
    const { suite, scans, press, card, open } = await scansSuite();
    await open("security-scans");
    await press("[data-preset='quick']");
    scans[0]!.reject(new Error("Desktop antivirus scan timed out before completion."));
    await vi.advanceTimersByTimeAsync(0);
    expect(card()).toBeNull();
    expect([suite.state.smartScanPhase, suite.state.smartScanProgress, suite.state.antivirusSyncing]).toEqual([
      "idle",
      0,
      false,
    ]);
    expect(suite.host.textContent).toContain("Desktop antivirus scan failed. Check device services and try again.");
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });

  test("no second scan starts while the first one's job is polled, even after Stop and a refresh", async () => {
    const { suite, scans, startAntivirusScan, press, card, open } = await scansSuite();
    await open("security-scans");
    await press("[data-preset='quick']");
    await press("[data-suite-action='smart-scan-stop']");
    expect(card()).toBeNull();
    // A refresh ends its own busy mark; the polled job still holds the Start buttons.
    suite.controller.refresh();
    await vi.advanceTimersByTimeAsync(0);
    expect(suite.state.antivirusSyncing).toBe(false);
    expect(suite.host.querySelector<HTMLButtonElement>("[data-preset='full']")!.disabled).toBe(true);
    await suite.registry.actionHandlers["start-scan"]!({ preset: "full" }, suite.host);
    expect(startAntivirusScan).toHaveBeenCalledTimes(1);
    expect(card()).toBeNull();
    // The stopped scan still reports when its job ends, without showing its card again.
    scans[0]!.resolve(antivirusState({ latestJob: completedJob() }));
    await vi.advanceTimersByTimeAsync(0);
    expect(card()).toBeNull();
    expect(suite.state.activity[0]!.title).toBe("Quick Scan completed");
    expect(suite.host.querySelector<HTMLButtonElement>("[data-preset='full']")!.disabled).toBe(false);
  });

  test("only quick and full run; a smart or targeted start says so, an unknown preset is ignored", async () => {
    const { suite, startAntivirusScan, open } = await scansSuite();
    await open("security-scans");
    const start = suite.registry.actionHandlers["start-scan"]!;
    await start({ preset: "nightly" }, suite.host);
    expect(suite.state.antivirusStatusMessage).not.toContain("Quick and Full");
    await start({ preset: "targeted" }, suite.host);
    expect(suite.state.antivirusStatusMessage).toBe("Desktop suite currently exposes live Quick and Full scans only.");
    expect(startAntivirusScan).not.toHaveBeenCalled();
  });
});

describe("a Smart Scan restored from an earlier run", () => {
  const restored = (phase: string, extra: Record<string, unknown> = {}) => ({
    page: "security-scans",
    activeScanPreset: "smart",
    smartScanPhase: phase,
    smartScanProgress: 37,
    ...extra,
  });

  test("shows its stored step without a timer; Stop ends it", async () => {
    const { suite, press, card } = await scansSuite({ stored: restored("stage1") });
    suite.controller.open();
    await vi.advanceTimersByTimeAsync(5000);
    expect(card()).toMatchObject({
      title: "Smart Scan",
      chip: "Step 1/3: Threat scan",
      headline: "Scanning... 37%",
      detail: "Scanning files, apps, and route policy posture.",
    });
    await press("[data-suite-action='smart-scan-stop']");
    expect(card()).toBeNull();
  });

  test("cleanup falls back to its offer without the cleanup module, and finishes with it", async () => {
    const { suite, press, card } = await scansSuite({ stored: restored("quick-clean-offer") });
    suite.state.cleanupRecommendationSummary = {
      ...suite.state.cleanupRecommendationSummary,
      totalCandidates: 4,
      projectedReclaimedBytes: 1536,
    };
    suite.controller.open();
    expect(card()).toMatchObject({
      chip: "Step 2/3: Cleanup",
      headline: "Free up 1.5 KB",
      detail: "Clean 4 junk file target(s) and continue with route-health checks.",
      buttons: ["Skip for now", "Clean Junk"],
    });
    await press("[data-suite-action='smart-scan-clean']");
    expect(suite.state.smartScanPhase).toBe("quick-clean-offer");

    const cleanup = deferred<boolean>();
    const runFileCleanup = vi.fn(() => cleanup.promise);
    suite.registry.provideSuiteOperations({ runFileCleanup });
    await press("[data-suite-action='smart-scan-clean']");
    expect(runFileCleanup).toHaveBeenCalledWith({ skipReload: true });
    await vi.advanceTimersByTimeAsync(160 * 3);
    expect(card()).toMatchObject({ headline: "Cleaning junk files...", ring: "39%" });
    // Only the member the Smart Scan reads.
    suite.state.cleanupLatestRun = { run: { summary: { reclaimedBytes: 2048 } } } as never;
    cleanup.resolve(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(card()).toMatchObject({ headline: "2 KB cleaned", ring: "100%", buttons: ["Next"] });
  });

  test("the route-health review completes at the 15th tick of 150 ms", async () => {
    const { suite, press, card } = await scansSuite({ stored: restored("quick-clean-done") });
    suite.controller.open();
    await press("[data-suite-action='smart-scan-next']");
    await vi.advanceTimersByTimeAsync(150 * 14);
    expect(card()).toMatchObject({ chip: "Step 3/3: Route health review", headline: "Reviewing... 98%" });
    await vi.advanceTimersByTimeAsync(150);
    expect(card()).toMatchObject({ chip: "Scan complete", headline: "Smart Scan complete" });
    expect(suite.state.lastSmartScanLabel).toBe("Just now");
    expect(suite.state.activity[0]).toMatchObject({ title: "Smart Scan complete", tone: "success" });
  });
});

describe("exclusions, restores and their confirmations", () => {
  async function antivirusSuite(api: Record<string, unknown>, stored: Record<string, unknown> = {}) {
    const started = await scansSuite({
      api,
      stored: { page: "security-antivirus", antivirusTab: "exclusions", ...stored },
    });
    started.suite.controller.open();
    await vi.advanceTimersByTimeAsync(0);
    return started;
  }

  test("adding asks for a path, prefilled; cancelling does nothing and a blank path says it is required", async () => {
    const upsert = vi.fn(async (path: string) => antivirusState({ exclusions: [{ id: "e1", value: path }] }));
    const { suite, press } = await antivirusSuite({ upsertAntivirusExclusion: upsert });
    const prompt = vi.spyOn(window, "prompt").mockReturnValueOnce(null).mockReturnValueOnce("   ");
    await press("[data-suite-action='antivirus-add-exclusion']");
    expect(prompt).toHaveBeenLastCalledWith(
      "Enter the local file or folder path to exclude from antivirus scans on this Mac.",
      "~/Downloads",
    );
    await press("[data-suite-action='antivirus-add-exclusion']");
    expect(suite.state.antivirusStatusMessage).toBe("Antivirus exclusion path is required.");
    expect(upsert).not.toHaveBeenCalled();

    prompt.mockReturnValueOnce(" /opt/trusted ");
    await press("[data-suite-action='antivirus-add-exclusion']");
    expect(upsert).toHaveBeenCalledWith("/opt/trusted");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Antivirus exclusion added for /opt/trusted.",
      detail: "/opt/trusted will be skipped by future desktop antivirus scans.",
      tone: "info",
    });
    expect(suite.host.querySelector(".suite-list-row strong")?.textContent).toBe("/opt/trusted");
    prompt.mockReturnValueOnce(null);
    await press("[data-suite-action='antivirus-add-exclusion']");
    expect(prompt).toHaveBeenLastCalledWith(expect.any(String), "/opt/trusted");
  });

  test.each([
    [
      "the adapter's own sentence",
      new Error("Antivirus exclusion no longer exists on this Mac."),
      "Antivirus exclusion no longer exists on this Mac.",
    ],
    [
      "one sentence for a command failure",
      "local-agent unavailable",
      "Desktop antivirus could not finish that action. Check device services and try again.",
    ],
  ])("a failed removal shows %s and keeps the list", async (_case, failure, message) => {
    const remove = vi.fn(() => Promise.reject(failure));
    const { suite, press } = await antivirusSuite(
      {
        removeAntivirusExclusion: remove,
        loadAntivirusState: async () => antivirusState({ exclusions: [{ id: "e1", value: "/srv" }] }),
      },
      {},
    );
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false);
    await press("[data-suite-action='remove-antivirus-exclusion'][data-id='e1']");
    expect(confirm).toHaveBeenCalledWith("Remove the antivirus exclusion for /srv?");
    expect(remove).not.toHaveBeenCalled();
    confirm.mockReturnValueOnce(true);
    await press("[data-suite-action='remove-antivirus-exclusion'][data-id='e1']");
    expect(remove).toHaveBeenCalledWith("e1");
    expect(suite.state.antivirusStatusMessage).toBe(message);
    expect(suite.state.antivirusExclusions).toEqual([{ id: "e1", value: "/srv" }]);
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });

  test("restoring asks first; a declined restore sends nothing, an accepted one logs a warning", async () => {
    const item = { id: "q-1", name: "invoice.scr", reason: "Malicious \u2022 dropper", detectedAt: "Mar 2" };
    const restore = vi.fn(async () => antivirusState());
    const { suite, press } = await scansSuite({
      stored: { page: "quarantine" },
      api: {
        restoreAntivirusQuarantineItem: restore,
        loadAntivirusState: async () => antivirusState({ quarantineItems: [item] }),
      },
    });
    suite.controller.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(suite.host.querySelector(".suite-list-row p")?.textContent).toBe("Malicious \u2022 dropper \u2022 Mar 2");
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    await press("[data-suite-action='quarantine-restore']");
    expect(restore).not.toHaveBeenCalled();
    await press("[data-suite-action='quarantine-restore']");
    expect(confirm).toHaveBeenCalledWith("Restore invoice.scr from quarantine back onto this Mac?");
    expect(restore).toHaveBeenCalledWith("q-1");
    expect(suite.state.activity[0]).toMatchObject({
      title: "Quarantine item restored",
      detail: "invoice.scr was restored after desktop review.",
      tone: "warn",
      ctaPage: "security-history",
    });
    expect(suite.host.querySelector(".suite-empty-card h3")?.textContent).toBe("Quarantine is empty");
  });
});

describe("the live anti-malware evaluation", () => {
  async function evaluationSuite(evaluate = vi.fn(async (_request: unknown) => ({}))) {
    const started = await scansSuite({
      stored: { page: "security-antivirus" },
      api: { evaluateAntiMalware: evaluate },
    });
    started.suite.controller.open();
    await vi.advanceTimersByTimeAsync(0);
    const fill = (values: Record<string, string>) => {
      for (const [id, value] of Object.entries(values))
        (document.getElementById(`suite-anti-malware-${id}`) as HTMLInputElement).value = value;
    };
    return { ...started, evaluate, fill };
  }

  test.each([
    [
      "a digest that is not 64 hex digits",
      { "artifact-sha": "ABC", "artifact-size": "-1" },
      "Artifact SHA256 must be a 64-character hexadecimal digest.",
    ],
    [
      "a negative size",
      { "artifact-size": "-1", "dns-entropy": "high" },
      "Artifact size must be a non-negative integer.",
    ],
    ["a size that is no number", { "artifact-size": "big" }, "Artifact size must be a non-negative integer."],
    [
      "a behaviour figure that is no number",
      { "dns-entropy": "high" },
      "Behavior signal values must be numeric before anti-malware evaluation can run.",
    ],
  ])("%s stops the evaluation before anything is sent", async (_case, values, message) => {
    const { suite, press, fill, evaluate } = await evaluationSuite();
    fill(values);
    await press("[data-suite-action='anti-malware-evaluate']");
    expect(suite.state.antiMalwareMessage).toBe(message);
    expect(evaluate).not.toHaveBeenCalled();
  });

  test("the form is sent in its member order; an empty figure counts as 0", async () => {
    const { press, fill, evaluate } = await evaluationSuite();
    fill({ "device-id": "  ", "artifact-name": "  ", "artifact-size": " 12kb", "mass-mods": "" });
    (document.getElementById("suite-anti-malware-credential-access") as HTMLInputElement).checked = true;
    await press("[data-suite-action='anti-malware-evaluate']");
    const sent = evaluate.mock.calls[0]![0] as Record<string, unknown>;
    expect(sent.idempotency_key).toMatch(/^desktop-anti-malware-[0-9a-f-]{36}$/);
    expect(JSON.stringify({ ...sent, idempotency_key: "k" })).toBe(
      JSON.stringify({
        device_id: "desktop-primary",
        idempotency_key: "k",
        scan_mode: "on_demand",
        artifact: {
          type: "file",
          sha256: "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
          name: "desktop-artifact.bin",
          size_bytes: 12,
          reputation: "suspicious",
        },
        behavior: {
          unsigned_binary: true,
          persistence_mechanism: true,
          credential_access: true,
          privilege_escalation: false,
          defense_evasion: true,
          c2_beaconing: true,
          crypto_mining_activity: false,
          mass_file_modifications: 0,
          outbound_connection_count: 7,
          dns_entropy_score: 0.84,
        },
        telemetry: { submitted_from: "desktop_suite", surface: "security_antivirus" },
      }),
    );
  });

  test.each([
    [
      "a new verdict",
      { idempotent_replay: false, assessment: { verdict: "malicious", malware_family: "trojan", risk_score: 88 } },
      "Anti-malware evaluation created.",
      ["Anti-malware evaluation completed", "Malicious Trojan verdict at 88% risk.", "warn"],
      "Malicious \u2022 Trojan \u2022 88 risk",
    ],
    [
      "a replay",
      { idempotent_replay: true, assessment: { verdict: "clean", malware_family: "", risk_score: 3 } },
      "Anti-malware returned an idempotent replay for this artifact.",
      ["Anti-malware replay returned", "Clean Unknown behavior verdict at 3% risk.", "success"],
      "Clean \u2022 Unknown behavior \u2022 3 risk",
    ],
  ])("%s is shown first and logged", async (_case, reply, message, [title, detail, tone], latestLine) => {
    const { suite, press } = await evaluationSuite(vi.fn(async () => reply));
    await press("[data-suite-action='anti-malware-evaluate']");
    expect(suite.state.antiMalwareMessage).toBe(message);
    expect(suite.state.antiMalwareLatestEvaluation).toEqual(reply);
    expect(suite.state.activity[0]).toMatchObject({ title, detail, tone, ctaPage: "security-antivirus" });
    // The page's own verdict history is empty: the latest card shows the evaluation.
    const latest = [...suite.host.querySelectorAll(".suite-three-col .suite-card")][2]!;
    expect(latest.querySelector("p")?.textContent).toBe(latestLine);
  });

  test("a rejected evaluation says so and logs nothing", async () => {
    const { suite, press } = await evaluationSuite(vi.fn(() => Promise.reject("local-agent unavailable")));
    await press("[data-suite-action='anti-malware-evaluate']");
    expect(suite.state.antiMalwareMessage).toBe(
      "Anti-malware could not finish that check. Check your connection and try again.",
    );
    expect(suite.state.antiMalwareEvaluating).toBe(false);
    expect(suite.state.activity[0]!.title).toBe("Protection Center ready");
  });
});

describe("the three pages from stored and agent texts", () => {
  test("opening Quarantine refreshes antivirus and anti-malware; a failed load keeps the lists and lines", async () => {
    const loads: string[] = [];
    const { suite } = await scansSuite({
      stored: {
        page: "quarantine",
        quarantineItems: [{ id: "q-9", name: "kept.bin", reason: "r", detectedAt: "d" }, "not an item"],
      },
      api: {
        loadAntivirusState: () => (loads.push("antivirus"), Promise.reject("local-agent unavailable")),
        loadAntiMalwareState: () => (loads.push("anti-malware"), Promise.reject("local-agent unavailable")),
      },
    });
    suite.controller.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(loads).toEqual(["antivirus", "anti-malware"]);
    expect([...suite.host.querySelectorAll(".suite-list-row strong")].map((node) => node.textContent)).toEqual([
      "kept.bin",
    ]);
    expect(suite.state.antivirusStatusMessage).toBe("Desktop antivirus state has not been refreshed on this Mac yet.");
    expect(suite.state.antiMalwareMessage).toBe("Ready to refresh malware protection activity.");
  });

  test.each([
    ["security-scans", "realtime"],
    ["security-antivirus", "realtime"],
    ["security-antivirus", "exclusions"],
    ["quarantine", "realtime"],
  ])("%s (%s tab) shows hostile stored and agent texts as text", async (page, antivirusTab) => {
    const { suite } = await scansSuite({
      stored: {
        page,
        antivirusTab,
        quarantineItems: [{ id: hostile, name: hostile, reason: hostile, detectedAt: hostile }],
        antivirusExclusions: [{ id: hostile, value: hostile }],
        activeScanPreset: "quick",
        smartScanPhase: "stage1",
        smartScanProgress: hostile,
      },
      api: {
        loadAntivirusState: async () =>
          antivirusState({
            message: hostile,
            exclusions: [{ id: hostile, value: hostile }],
            latestJob: completedJob({ status: hostile, startedAt: hostile, completedAt: hostile }),
            quarantineItems: [{ id: hostile, name: hostile, reason: hostile, detectedAt: hostile }],
          }),
        loadAntiMalwareState: async () => ({
          policy: { coverage: { [hostile]: true } },
          scans: [
            {
              artifact: { name: hostile },
              assessment: { verdict: hostile, malware_family: hostile, risk_score: hostile, reasons: [hostile] },
              scan_mode: hostile,
              created_at: hostile,
            },
          ],
          latestEvaluation: null,
          message: hostile,
        }),
      },
    });
    suite.controller.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(injectedNodes(suite.host)).toEqual([]);
    expect(suite.host.textContent).toContain(hostile);
  });
});
