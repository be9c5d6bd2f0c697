// Data Loss Prevention.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import {
  addDlpAllowlistDestination,
  refreshDlp,
  restoreDlpVersion,
  runDlpEvaluation,
  setDlpIncidentStatus,
  switchDlpMode,
  toggleDlpExternalApproval,
} from "./dlp";
import { dlpPageHtml } from "./dlp-page";

registerPages({ "data-loss-prevention": dlpPageHtml });
provideRefreshes({ refreshDlp });

registerActions({
  "dlp-refresh": async () => {
    await refreshDlp();
  },
  "dlp-run-evaluation": runDlpEvaluation,
  "dlp-cycle-mode": switchDlpMode,
  "dlp-toggle-approval": toggleDlpExternalApproval,
  "dlp-add-allowlist": addDlpAllowlistDestination,
  "dlp-rollback": ({ version }) => {
    const number = Number(version);
    if (version !== undefined && version !== "" && Number.isFinite(number) && number > 0)
      return restoreDlpVersion(number);
  },
  "dlp-incident-status": ({ id, status }) => {
    if (id && (status === "acknowledged" || status === "resolved")) return setDlpIncidentStatus(id, status);
  },
});
