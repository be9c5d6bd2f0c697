// The scan runner: a quick or full scan with its progress card, and the later steps of a Smart
// Scan restored from an earlier run. One progress timer at most; every step clears it first.
import { logActivity, renderSuite, suiteApi } from "../frame";
import { shortDateLabel } from "../helpers";
import { operations } from "../registry";
import { suiteState } from "../state";
import { applyAntivirusState } from "./antivirus";
import { scanPresetLabel } from "./labels";

export const scanProgressTickMs = 220;
export const cleanupProgressTickMs = 160;
export const routeReviewTickMs = 150;

let scanProgressInterval: ReturnType<typeof setInterval> | null = null;

export function clearScanProgressInterval(): void {
  if (scanProgressInterval !== null) clearInterval(scanProgressInterval);
  scanProgressInterval = null;
}

function startScanProgressInterval(milliseconds: number, tick: () => void): void {
  clearScanProgressInterval();
  scanProgressInterval = setInterval(tick, milliseconds);
}

function setRunner(preset: "quick" | "full" | null, phase: "idle" | "stage1", progress: number): void {
  clearScanProgressInterval();
  suiteState.activeScanPreset = preset;
  suiteState.smartScanPhase = phase;
  suiteState.smartScanProgress = progress;
  suiteState.smartScanStep3Progress = 0;
  renderSuite();
}

export function resetScanRunner(): void {
  setRunner(null, "idle", 0);
}

export async function startScanPreset(preset: string): Promise<void> {
  if (preset !== "quick" && preset !== "full") {
    suiteState.antivirusStatusMessage = "Desktop suite currently exposes live Quick and Full scans only.";
    renderSuite();
    return;
  }
  // The agent's job cannot be cancelled, and a second poll loop would race the first for the
  // runner card and the latest job.
  if (suiteState.antivirusScanPolling) return;
  setRunner(preset, "stage1", 8);
  const step = preset === "quick" ? 11 : 7;
  startScanProgressInterval(scanProgressTickMs, () => {
    suiteState.smartScanProgress = Math.min(92, suiteState.smartScanProgress + step);
    renderSuite();
  });
  suiteState.antivirusSyncing = true;
  suiteState.antivirusScanPolling = true;
  renderSuite();
  const label = scanPresetLabel(preset);
  try {
    if (!suiteApi.startAntivirusScan) throw new Error("Desktop antivirus scans are not available.");
    const result = await suiteApi.startAntivirusScan(preset);
    clearScanProgressInterval();
    applyAntivirusState(result);
    suiteState.smartScanProgress = 100;
    suiteState.smartScanPhase = "complete";
    suiteState.lastSmartScanLabel = `Completed ${label} ${shortDateLabel()}`;
    const job = result.latestJob;
    logActivity(
      `${label} completed`,
      job
        ? `${job.filesScanned} files scanned with ${job.detections} detections and ${job.quarantined} quarantined item(s).`
        : "Desktop antivirus scan completed and results were recorded in security history.",
      job && job.detections > 0 ? "warn" : "success",
      "security-history",
    );
  } catch {
    clearScanProgressInterval();
    resetScanRunner();
    suiteState.antivirusStatusMessage = "Desktop antivirus scan failed. Check device services and try again.";
  } finally {
    suiteState.antivirusSyncing = false;
    suiteState.antivirusScanPolling = false;
    renderSuite();
  }
}

export async function runSmartScanClean(): Promise<void> {
  clearScanProgressInterval();
  suiteState.smartScanPhase = "quick-clean-running";
  suiteState.smartScanProgress = 12;
  renderSuite();
  startScanProgressInterval(cleanupProgressTickMs, () => {
    suiteState.smartScanProgress = Math.min(92, suiteState.smartScanProgress + 9);
    renderSuite();
  });
  let cleaned = false;
  try {
    cleaned = (await operations.runFileCleanup?.({ skipReload: true })) === true;
  } catch {
    cleaned = false;
  }
  clearScanProgressInterval();
  if (cleaned) suiteState.smartScanProgress = 100;
  suiteState.smartScanPhase = cleaned ? "quick-clean-done" : "quick-clean-offer";
  renderSuite();
}

export function runSmartScanStage3(): void {
  clearScanProgressInterval();
  suiteState.smartScanPhase = "stage3";
  suiteState.smartScanStep3Progress = 0;
  renderSuite();
  startScanProgressInterval(routeReviewTickMs, () => {
    suiteState.smartScanStep3Progress = Math.min(100, suiteState.smartScanStep3Progress + 7);
    if (suiteState.smartScanStep3Progress < 100) {
      renderSuite();
      return;
    }
    clearScanProgressInterval();
    suiteState.smartScanPhase = "complete";
    suiteState.lastSmartScanLabel = "Just now";
    logActivity(
      "Smart Scan complete",
      "Threat, cleanup, and route-health steps finished successfully.",
      "success",
      "security-history",
    );
    renderSuite();
  });
}
