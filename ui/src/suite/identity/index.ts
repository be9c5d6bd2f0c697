// The identity family: the Identity hub with Breach Protection, and Dark Web Monitoring.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import { isPromptAction, refreshBreachProtection, runBreachPromptAction } from "./breach";
import { addWatchTarget, isAlertStatus, runDarkWebScan, setDarkWebAlertStatus, toggleWatchTarget } from "./dark-web";
import { darkWebMonitoringPageHtml } from "./dark-web-page";
import { identityPageHtml } from "./identity-page";

registerPages({ identity: identityPageHtml, "dark-web-monitoring": darkWebMonitoringPageHtml });

provideRefreshes({ refreshBreachProtection });

registerActions({
  "breach-refresh": () => refreshBreachProtection(),
  "breach-prompt-action": ({ promptId, actionType }) => {
    if (promptId && isPromptAction(actionType)) return runBreachPromptAction(promptId, actionType);
  },
  "dark-web-run-scan": runDarkWebScan,
  "dark-web-add-target": addWatchTarget,
  "dark-web-toggle-target": ({ id }) => {
    if (id) toggleWatchTarget(id);
  },
  "dark-web-set-alert-status": ({ id, status }) => {
    if (id && isAlertStatus(status)) setDarkWebAlertStatus(id, status);
  },
});
