// The Battery Optimizer page.
import type { PageState, SuiteView } from "../../contracts/suite";
import { numberOf, recordOf, recordOrNull, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { actionButtonHtml, dateLabel, escapeHtml } from "../helpers";
import {
  badge,
  emptyCard,
  isNotCurrent,
  listCard,
  listRow,
  mutedRow,
  notCurrentClass,
  notCurrentPill,
  pageHead,
  pill,
  postureCard,
} from "../page-parts";
import { batteryPolicyOf, latestBatteryExecution } from "./battery-optimizer";
import { batteryActionStatusLabel, batteryModeLabel, batteryTriggerLabel, riskLevelLabel } from "./labels";
import { rowFigure, rowsOr } from "./parts";

/** A number the agent sent, or `fallback` when it sent none. */
const numberOr = (value: unknown, fallback: number) => (typeof value === "number" ? numberOf(value) : fallback);

function headButtons(state: PageState, policy: Json | null): string {
  const { batteryOptimizerLoading: loading, batteryOptimizerRunning: running } = state;
  const busy = loading || running;
  return (
    actionButtonHtml("battery-refresh", loading ? "Refreshing..." : "Refresh", "suite-mini-btn", {}, busy) +
    actionButtonHtml("battery-run-dry", running ? "Running..." : "Simulation", "suite-mini-btn", {}, busy) +
    actionButtonHtml(
      "battery-run-live",
      running ? "Optimizing..." : "Optimize now",
      "suite-cta",
      {},
      busy || (policy !== null && policy.enabled === false),
    )
  );
}

function deviceCard(telemetry: Json | null, policy: Json | null): string {
  const strained =
    numberOr(telemetry?.battery_percent, 100) <= numberOr(policy?.low_power_trigger_percent, 20) ||
    numberOr(telemetry?.temperature_celsius, 0) >= numberOr(policy?.thermal_throttle_celsius, 40);
  return postureCard(
    "Current device",
    telemetry
      ? `${numberOf(telemetry.battery_percent)}% battery • ${telemetry.charging === true ? "charging" : "discharging"} • ${numberOf(telemetry.cpu_load_percent)}% CPU`
      : "Local telemetry will appear after Desktop Protection reconnects.",
    mutedRow(
      telemetry
        ? `${numberOf(telemetry.background_process_count)} background process(es) • ${textOf(telemetry.network_type)}`
        : "Refresh to sample battery, CPU, and network hints.",
      strained ? "warn" : "ok",
    ),
  );
}

function policyCard(state: PageState, policy: Json | null): string {
  const locked = state.batteryOptimizerLoading || policy === null;
  const on = (member: string) => policy?.[member] === true;
  const button = (action: string, label: string) => actionButtonHtml(action, label, "suite-mini-btn", {}, locked);
  return `<article class="suite-card">
    <h3>Policy controls</h3>
    <p>${escapeHtml(
      policy
        ? `Trigger at ${numberOf(policy.low_power_trigger_percent)}% • thermal guard ${numberOf(policy.thermal_throttle_celsius)}C • background CPU ${numberOf(policy.max_background_cpu_percent)}%`
        : "Protection settings are still syncing to this desktop.",
    )}</p>
    <div class="suite-link-grid">
      ${button("battery-toggle-enabled", on("enabled") ? "Pause policy" : "Enable policy")}
      ${button("battery-cycle-mode", `Mode: ${batteryModeLabel(policy?.mode)}`)}
      ${button("battery-toggle-defer-sync", on("defer_sync_on_cellular") ? "Cellular defer on" : "Cellular defer off")}
      ${button("battery-toggle-adaptive-scan", on("auto_adjust_scan_interval") ? "Adaptive scan on" : "Adaptive scan off")}
    </div>
  </article>`;
}

function evaluationCard(job: Json | null, execution: Json | null): string {
  const first = job
    ? `${batteryActionStatusLabel(job.status)} • ${numberOf(job.requested_actions)} action(s) reviewed`
    : execution
      ? `${numberOf(execution.score)}/100 • ${riskLevelLabel(execution.risk_level)} risk`
      : "No evaluation has been recorded yet.";
  const second = execution
    ? `${numberOf(execution.estimated_savings_percent)}% projected savings • ${dateLabel(execution.created_at)}`
    : job && job.completed_at
      ? `Last job finished ${dateLabel(job.completed_at)}`
      : "Simulations and live optimizations will populate this panel.";
  const risky = execution?.risk_level === "high" || execution?.risk_level === "critical";
  return postureCard("Latest evaluation", first, mutedRow(second, risky ? "warn" : undefined));
}

function recommendedActionsCard(job: Json | null, execution: Json | null): string {
  const results = recordsOf(job?.results);
  const actions = recordsOf(recordOf(execution?.evaluation).actions);
  const body =
    results.length > 0
      ? results
          .slice(0, 6)
          .map((result) =>
            listRow(textOf(result.title), [textOf(result.detail)], badge(batteryActionStatusLabel(result.status))),
          )
          .join("")
      : rowsOr(
          actions.slice(0, 6),
          (action) => listRow(textOf(action.title), [textOf(action.reason)], badge(`${textOf(action.priority)} pri`)),
          emptyCard(
            "PWR",
            "No battery actions yet",
            "Run a simulation or live optimization to inspect the current battery recommendations.",
          ),
        );
  return listCard("Recommended actions", "Local execution detail", body);
}

function historyCard(telemetry: Json | null, executions: Json[]): string {
  const processes = rowsOr(
    recordsOf(telemetry?.top_processes).slice(0, 6),
    (process) =>
      listRow(
        textOf(process.name),
        [`${process.background === true ? "Background" : "Foreground"} • pid ${numberOf(process.pid)}`],
        rowFigure(`${numberOf(process.cpu_percent)}% CPU`),
      ),
    emptyCard("CPU", "No process sample", "Refresh Desktop health to sample local process pressure."),
  );
  const runs = rowsOr(
    executions.slice(0, 6),
    (execution) =>
      listRow(
        batteryActionStatusLabel(execution.status),
        [
          `${batteryTriggerLabel(execution.trigger)} • ${riskLevelLabel(execution.risk_level)} risk • ${numberOf(execution.estimated_savings_percent)}% savings`,
          dateLabel(execution.created_at),
        ],
        rowFigure(`${numberOf(execution.score)}/100`),
      ),
    emptyCard(
      "LOG",
      "No synced executions",
      "Battery Optimizer history from Rampart will appear here after the first desktop evaluation.",
    ),
  );
  return listCard(
    "Telemetry and history",
    "Processes and synced runs",
    `${processes}<div class="suite-list-caption"></div>${runs}`,
  );
}

export function batteryOptimizerPageHtml(state: PageState, view: SuiteView): string {
  const notCurrent = isNotCurrent(state, view, "batteryOptimizerLoading");
  const policy = batteryPolicyOf(state);
  const job = state.batteryOptimizerLatestJob;
  const telemetry = recordOrNull(job?.telemetry) ?? state.batteryOptimizerTelemetry;
  const execution = latestBatteryExecution(state);
  return `<section class="suite-page-block${notCurrentClass(notCurrent)}">
    ${pageHead(
      "Battery Optimizer",
      "Evaluate local battery pressure, apply targeted savings actions, and keep the desktop policy aligned with Rampart.",
      headButtons(state, policy),
    )}
    <div class="suite-pill-row">
      ${notCurrentPill(notCurrent)}
      ${policy?.enabled === true ? pill("Battery policy active", "on") : pill("Battery policy paused", "off")}
      ${pill(batteryModeLabel(policy?.mode))}
      <span class="suite-search-pill">${escapeHtml(state.batteryOptimizerMessage)}</span>
    </div>
    <div class="suite-three-col">
      ${deviceCard(telemetry, policy)}
      ${policyCard(state, policy)}
      ${evaluationCard(job, execution)}
    </div>
    <div class="suite-two-col">
      ${recommendedActionsCard(job, execution)}
      ${historyCard(telemetry, recordsOf(state.batteryOptimizerExecutions))}
    </div>
  </section>`;
}
