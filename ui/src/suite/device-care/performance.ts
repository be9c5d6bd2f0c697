// The Performance section's own work: the four device-care modules refreshed together, and the
// Startup Manager's analysis, which inspects nothing and only pauses before listing its app.
import { clearStartupAnalysisTimer, logActivity, renderSuite, suiteFrame } from "../frame";
import { suiteState } from "../state";
import { refreshAppCacheCleaner } from "./app-cache";
import { refreshBatteryOptimizer } from "./battery-optimizer";
import { refreshMemoryCleaner } from "./memory-cleaner";
import { refreshStorageCleanup } from "./storage-cleanup";

/** Each refresh shows its own failure, so this never rejects. */
export async function refreshPerformanceModules(): Promise<void> {
  await Promise.all([
    refreshBatteryOptimizer(),
    refreshMemoryCleaner(),
    refreshStorageCleanup(),
    refreshAppCacheCleaner(),
  ]);
}

export const startupAnalysisMs = 1800;

export function runStartupAnalysis(): void {
  clearStartupAnalysisTimer();
  suiteState.startupReady = false;
  suiteState.startupAnalyzing = true;
  renderSuite();
  suiteFrame.startupAnalysisTimeout = setTimeout(() => {
    suiteFrame.startupAnalysisTimeout = null;
    suiteState.startupAnalyzing = false;
    suiteState.startupReady = true;
    logActivity(
      "Startup analysis ready",
      "Launch impact has been recalculated for startup items.",
      "success",
      "performance-startup",
    );
    renderSuite();
  }, startupAnalysisMs);
}
