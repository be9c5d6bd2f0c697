// Safe Web and its device page.
import { provideRefreshes, refreshes, registerActions, registerPages } from "../registry";
import {
  addTrustedDestination,
  refreshSafeWeb,
  removeTrustedDestination,
  runSafeWebCheck,
  switchSafeWebMode,
} from "./safe-web";
import { safeWebDevicePageHtml } from "./safe-web-device-page";
import { safeWebPageHtml } from "./safe-web-page";

registerPages({ "safe-web": safeWebPageHtml, "safe-web-device": safeWebDevicePageHtml });
provideRefreshes({ refreshSafeWeb });

registerActions({
  // The feed beside the verdicts is refreshed too; neither waits for the other.
  "safe-web-refresh": () => {
    void refreshSafeWeb();
    void refreshes.refreshThreatIntel?.();
  },
  "safe-web-run-check": runSafeWebCheck,
  "safe-web-cycle-mode": switchSafeWebMode,
  "safe-web-add-exclusion": addTrustedDestination,
  "remove-safe-web-exclusion": ({ id }) => {
    if (id) return removeTrustedDestination(id);
  },
});
