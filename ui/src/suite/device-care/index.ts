// Device care: File Cleanup with the App Cache Cleaner, the Memory Cleaner, the Battery Optimizer,
// the Performance hub and the Startup Manager.
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import { refreshAppCacheCleaner, runAppCacheCleaner } from "./app-cache";
import {
  cycleBatteryMode,
  refreshBatteryOptimizer,
  runBatteryOptimization,
  toggleBatteryAdaptiveScan,
  toggleBatteryDeferSync,
  toggleBatteryPolicyEnabled,
} from "./battery-optimizer";
import { batteryOptimizerPageHtml } from "./battery-optimizer-page";
import { fileCleanupPageHtml } from "./file-cleanup-page";
import { refreshMemoryCleaner, runMemoryCleaner } from "./memory-cleaner";
import { memoryCleanerPageHtml } from "./memory-cleaner-page";
import { refreshPerformanceModules, runStartupAnalysis } from "./performance";
import { performanceHubPageHtml, startupManagerPageHtml } from "./performance-page";
import { runFileCleanup, scanStorageCleanup } from "./storage-cleanup";

registerPages({
  performance: performanceHubPageHtml,
  "performance-battery-optimizer": batteryOptimizerPageHtml,
  "performance-memory-cleaner": memoryCleanerPageHtml,
  "performance-file-cleanup": fileCleanupPageHtml,
  "performance-startup": startupManagerPageHtml,
});
provideRefreshes({ refreshPerformanceModules });
provideSuiteOperations({ runFileCleanup });

registerActions({
  "startup-analyze": runStartupAnalysis,
  "battery-refresh": refreshBatteryOptimizer,
  "battery-run-dry": () => runBatteryOptimization(true),
  "battery-run-live": () => runBatteryOptimization(false),
  "battery-toggle-enabled": toggleBatteryPolicyEnabled,
  "battery-cycle-mode": cycleBatteryMode,
  "battery-toggle-defer-sync": toggleBatteryDeferSync,
  "battery-toggle-adaptive-scan": toggleBatteryAdaptiveScan,
  "memory-cleaner-refresh": refreshMemoryCleaner,
  "memory-cleaner-run": ({ mode }) => {
    if (mode === "dry_run" || mode === "execute") return runMemoryCleaner(mode);
  },
  "file-cleanup-refresh": refreshPerformanceModules,
  "file-cleanup-scan": scanStorageCleanup,
  "file-cleanup-run": () => runFileCleanup(),
  "app-cache-refresh": refreshAppCacheCleaner,
  "app-cache-plan": () => runAppCacheCleaner("dry_run"),
  "app-cache-run": () => runAppCacheCleaner("cleanup"),
});
