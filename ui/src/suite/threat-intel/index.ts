// Threat intelligence and LiveUpdate: the LiveUpdate page, the feed refresh other pages load, the
// LiveUpdate run (also the controller's, for the menu and the operations deck) and the feed helpers.
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import { liveUpdatePageHtml } from "./liveupdate-page";
import { performLiveUpdate, refreshThreatIntel } from "./liveupdate";
import { feedHealth, indicatorTypeLabel, isIndicatorActive } from "./signals";

registerPages({ "security-liveupdate": liveUpdatePageHtml });

provideRefreshes({ refreshThreatIntel: () => refreshThreatIntel() });

provideSuiteOperations({
  feedHealth: (feed) => feedHealth(feed),
  indicatorTypeLabel,
  isIndicatorActive: (indicator) => isIndicatorActive(indicator),
  performLiveUpdate,
});

registerActions({ "liveupdate-run": () => performLiveUpdate() });
