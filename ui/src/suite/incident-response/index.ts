// Ransomware Protection and the Security hub's incident response panel.
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import {
  containSelectedRansomwareIncident,
  recoverSelectedRansomwareIncident,
  refreshRansomware,
  resolveSelectedRansomwareIncident,
  selectRansomwareIncident,
} from "./ransomware";
import { ransomwarePageHtml } from "./ransomware-page";
import {
  inspectIncidentResponseExecution,
  refreshIncidentResponse,
  resolveIncidentResponseCheckpoint,
  runIncidentResponse,
  type CheckpointDecision,
} from "./response";
import { incidentResponsePanelHtml } from "./response-panel";

const decisions: readonly string[] = ["approve", "skip", "fail"] satisfies CheckpointDecision[];
const dryRunValues: Record<string, boolean> = { true: true, false: false };

registerPages({ "ransomware-protection": ransomwarePageHtml });
provideSuiteOperations({ incidentResponsePanelHtml });
provideRefreshes({ refreshRansomware, refreshIncidentResponse });

registerActions({
  "ransomware-refresh": async () => {
    await refreshRansomware();
  },
  "ransomware-select-incident": ({ id }) => selectRansomwareIncident(id),
  "ransomware-contain": containSelectedRansomwareIncident,
  "ransomware-recover": recoverSelectedRansomwareIncident,
  "ransomware-resolve": resolveSelectedRansomwareIncident,
  "incident-response-refresh": async () => {
    await refreshIncidentResponse();
  },
  "incident-response-run": ({ id, dryrun }) => {
    // Only the two values the panel writes say which kind of run is meant.
    if (id === undefined || dryrun === undefined || !Object.hasOwn(dryRunValues, dryrun)) return;
    return runIncidentResponse(id, dryRunValues[dryrun]!);
  },
  "incident-response-select": ({ id }) => {
    if (id === undefined) return;
    return inspectIncidentResponseExecution(id);
  },
  "incident-response-resolve": ({ executionid, actionrunid, decision }) => {
    if (executionid === undefined || actionrunid === undefined || !decisions.includes(decision ?? "")) return;
    return resolveIncidentResponseCheckpoint(executionid, actionrunid, decision as CheckpointDecision);
  },
});
