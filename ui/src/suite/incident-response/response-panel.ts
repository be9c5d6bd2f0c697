// The Incident Response Automation panel of the Security hub.
import type { PageState, SuiteView } from "../../contracts/suite";
import type {
  IncidentResponseActionRun,
  IncidentResponseExecution,
  IncidentResponseExecutionSummary,
  ThreatIncident,
} from "../../contracts/suite/incident-response";
import { actionButtonHtml, dateLabel, escapeHtml, refreshButtonHtml } from "../helpers";
import { badge, isNotCurrent, listRow, mutedRow, notCurrentClass, notCurrentPill, pill } from "../page-parts";
import { titleCaseOrUnknown } from "./labels";
import { executeToken, isAwaiting, resolveToken } from "./response";

const runKind = (dryRun: boolean) => (dryRun ? "simulation" : "live run");

function incidentRow(incident: ThreatIncident, busyToken: string | null): string {
  const facts = `${titleCaseOrUnknown(incident.severity)} severity · ${titleCaseOrUnknown(incident.status)} · updated ${dateLabel(incident.updated_at)}`;
  const live = busyToken === executeToken(incident.id, false);
  return listRow(
    incident.title,
    [incident.detail, facts],
    actionButtonHtml(
      "incident-response-run",
      "Simulation",
      "suite-mini-btn",
      { id: incident.id, dryRun: "true" },
      busyToken === executeToken(incident.id, true),
    ) +
      actionButtonHtml(
        "incident-response-run",
        live ? "Launching..." : "Run playbook",
        "suite-cta",
        { id: incident.id, dryRun: "false" },
        live,
      ),
  );
}

function executionRow(
  execution: IncidentResponseExecutionSummary,
  selectedId: string | null,
  loading: boolean,
): string {
  const facts = `${titleCaseOrUnknown(execution.priority)} priority · ${runKind(execution.dry_run)} · started ${dateLabel(execution.started_at)}`;
  const choice = actionButtonHtml(
    "incident-response-select",
    execution.id === selectedId ? "Selected" : "Inspect",
    "suite-mini-btn",
    { id: execution.id },
    loading,
  );
  return listRow(
    execution.playbook_name || execution.playbook_id,
    [facts],
    badge(titleCaseOrUnknown(execution.status), execution.status === "completed") + choice,
  );
}

function checkpointRow(executionId: string, action: IncidentResponseActionRun, busyToken: string | null): string {
  const busy = busyToken === resolveToken(action.id);
  const decide = (decision: string, label: string, className = "suite-mini-btn") =>
    actionButtonHtml(
      "incident-response-resolve",
      label,
      className,
      { executionId, actionRunId: action.id, decision },
      busy,
    );
  return listRow(
    titleCaseOrUnknown(action.action_id),
    [action.detail, `${titleCaseOrUnknown(action.action_type)} · retry ${action.retry_count}/${action.max_retries}`],
    decide("approve", "Approve", "suite-cta") + decide("skip", "Skip") + decide("fail", "Fail"),
  );
}

function selectedExecutionHtml(detail: IncidentResponseExecution | null, busyToken: string | null): string {
  if (!detail) return `<p class="suite-muted">Select an execution to inspect action runs and approval steps.</p>`;
  const { execution, actions, events } = detail;
  const waiting = actions.filter(isAwaiting).slice(0, 2);
  const trigger = execution.trigger_ref || "incident driven";
  let checkpoints: string;
  if (waiting.length > 0)
    checkpoints = waiting.map((action) => checkpointRow(execution.id, action, busyToken)).join("");
  else {
    const failed = actions.some((action) => action.status === "failed");
    const line =
      actions.length === 0
        ? "This execution has no action rows yet."
        : "No manual approvals are waiting on the selected execution.";
    checkpoints = mutedRow(line, failed ? "warn" : "ok");
  }
  const recentEvents =
    events.length === 0
      ? ""
      : `<p class="suite-list-caption">Recent events</p>${events
          .slice(0, 3)
          .map((event) =>
            listRow(
              titleCaseOrUnknown(event.event_type),
              [`Recorded ${dateLabel(event.created_at)}`],
              `<span class="suite-muted">${event.action_run_id ? "Action event" : "Execution event"}</span>`,
            ),
          )
          .join("")}`;
  return `<p class="suite-list-caption">Selected execution</p>
    ${listRow(
      execution.playbook_name || execution.playbook_id,
      [`${titleCaseOrUnknown(execution.status)} · ${runKind(execution.dry_run)} · trigger ${trigger}`],
      badge(titleCaseOrUnknown(execution.priority), execution.status === "completed"),
    )}
    ${checkpoints}
    ${recentEvents}`;
}

export function incidentResponsePanelHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "incidentResponseLoading");
  const loading = state.incidentResponseLoading;
  const busyToken = state.incidentResponseBusyToken;
  const incidents = state.incidentResponseIncidents;
  const executions = state.incidentResponseExecutions;
  const detail = state.incidentResponseSelectedDetail;
  const awaiting = executions.filter(isAwaiting).length;
  const selectedPill = detail
    ? detail.execution.dry_run
      ? pill("Simulation selected", "off")
      : pill("Live execution selected", "on")
    : pill("No execution selected", "on");
  const incidentRows =
    incidents.length === 0
      ? `<p class="suite-muted">No open threat incidents are currently queued for automation.</p>`
      : incidents
          .slice(0, 2)
          .map((incident) => incidentRow(incident, busyToken))
          .join("");
  const executionRows =
    executions.length === 0
      ? `<p class="suite-muted">No incident response executions are currently queued.</p>`
      : executions
          .slice(0, 3)
          .map((execution) => executionRow(execution, detail?.execution.id ?? null, loading))
          .join("");
  return `<article class="suite-card suite-card-list suite-incident-response${notCurrentClass(notCurrent)}">
    <div class="suite-inline-head">
      <div>
        <h3>Incident Response Automation</h3>
        <p class="suite-muted">${escapeHtml(loading ? "Syncing incident response automation..." : state.incidentResponseMessage)}</p>
      </div>
      ${refreshButtonHtml("incident-response-refresh", loading)}
    </div>
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${awaiting > 0 ? pill(`${awaiting} manual checkpoint(s)`, "off") : pill("Automation synced", "on")}
      ${pill(`${incidents.length} open incident(s)`, incidents.length > 0 ? "on" : "off")}
      ${selectedPill}
    </div>
    <p class="suite-list-caption">Open incidents</p>
    ${incidentRows}
    <p class="suite-list-caption">Recent executions</p>
    ${executionRows}
    ${selectedExecutionHtml(detail, busyToken)}
  </article>`;
}
