// Battery Optimizer: the snapshot in the suite's keys, its status sentence, the four policy
// changes and the simulation or confirmed live run.
import type { PageState } from "../../contracts/suite";
import type { BatterySnapshot } from "../../contracts/suite/device-care";
import { listOf, numberOf, recordOf, recordOrNull, textOf, type Json } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ChangeOutcome, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { batteryModeLabel, nextBatteryMode } from "./labels";

/** The policy itself (the `policy` member of the policy reply), or null before one loaded. */
export const batteryPolicyOf = (state: PageState): Json | null =>
  recordOrNull(recordOf(state.batteryOptimizerPolicy).policy);

export const latestBatteryExecution = (state: PageState): Json | null =>
  recordOrNull(state.batteryOptimizerExecutions[0]);

function batteryStatusLine(): string {
  const job = suiteState.batteryOptimizerLatestJob;
  if (job?.status === "running")
    return `Battery Optimizer is executing on ${textOf(suiteState.batteryOptimizerDeviceId)}.`;
  if (job?.status === "completed")
    return job.dry_run === true
      ? `Simulation recommended ${numberOf(job.requested_actions)} action(s) on this Mac.`
      : `Battery Optimizer applied ${numberOf(job.applied_count)} action(s) on this Mac.`;
  const execution = latestBatteryExecution(suiteState);
  if (execution?.status === "recommended")
    return `${listOf(recordOf(execution.evaluation).actions).length} optimizer recommendation(s) are awaiting acknowledgement in the dashboard.`;
  const policy = batteryPolicyOf(suiteState);
  if (policy && policy.enabled !== true) return "Battery Optimizer policy is paused for this account.";
  const telemetry = suiteState.batteryOptimizerTelemetry;
  if (telemetry) return `Battery Optimizer sampled ${numberOf(telemetry.battery_percent)}% battery on this Mac.`;
  return "Battery Optimizer is ready to evaluate this Mac.";
}

export function applyBatteryOptimizerSnapshot(snapshot: BatterySnapshot, message?: string): void {
  suiteState.batteryOptimizerDeviceId = textOf(snapshot.deviceId);
  suiteState.batteryOptimizerPolicy = snapshot.policy;
  suiteState.batteryOptimizerTelemetry = snapshot.telemetry;
  suiteState.batteryOptimizerExecutions = Array.isArray(snapshot.executions) ? snapshot.executions : [];
  suiteState.batteryOptimizerLatestJob = snapshot.latestJob ?? null;
  suiteState.batteryOptimizerMessage = message || batteryStatusLine();
}

const batteryModule: ProtectionModule<BatterySnapshot> = {
  busyKey: "batteryOptimizerLoading",
  messageKey: "batteryOptimizerMessage",
  page: "performance-battery-optimizer",
  unavailable: unavailableMessage("Battery Optimizer"),
  couldNotSave: "Battery Optimizer could not save that update. Check device access and try again.",
  apply: applyBatteryOptimizerSnapshot,
};

export const refreshBatteryOptimizer = () =>
  refreshModule(batteryModule, () => suiteMember("loadBatteryOptimizerState")());

const saveBatteryPolicyChange = (operation: () => Promise<BatterySnapshot>, outcome: ChangeOutcome) =>
  changeModule(batteryModule, operation, outcome);

/** A policy setting counts as on only when it is exactly true. */
const settingOn = (member: string) => batteryPolicyOf(suiteState)?.[member] === true;

export function toggleBatteryPolicyEnabled() {
  const enabled = settingOn("enabled");
  return saveBatteryPolicyChange(
    () => suiteMember("setBatteryOptimizerEnabled")(!enabled),
    enabled
      ? {
          message: "Battery Optimizer paused for this account.",
          title: "Battery Optimizer paused",
          detail: "Battery Optimizer will stop auto-triggering until it is re-enabled.",
          tone: "info",
        }
      : {
          message: "Battery Optimizer enabled for this account.",
          title: "Battery Optimizer enabled",
          detail: "Battery Optimizer can now evaluate low-battery and thermal conditions again.",
          tone: "success",
        },
  );
}

export function cycleBatteryMode() {
  const next = batteryModeLabel(nextBatteryMode(batteryPolicyOf(suiteState)?.mode ?? "balanced"));
  return saveBatteryPolicyChange(() => suiteMember("cycleBatteryOptimizerMode")(), {
    message: `Battery Optimizer moved to ${next} mode.`,
    title: "Battery Optimizer mode updated",
    detail: `Desktop optimization now defaults to ${next} mode.`,
    tone: "info",
  });
}

interface SettingToggle {
  member: string;
  operation: "toggleBatteryOptimizerDeferredSync" | "toggleBatteryOptimizerAdaptiveScan";
  title: string;
  /** Sentence and detail when the setting was on, then when it was off. */
  texts: [[string, string], [string, string]];
}

const deferSync: SettingToggle = {
  member: "defer_sync_on_cellular",
  operation: "toggleBatteryOptimizerDeferredSync",
  title: "Battery Optimizer sync policy updated",
  texts: [
    [
      "Deferred sync on cellular disabled.",
      "Battery Optimizer will no longer defer non-critical sync on cellular networks.",
    ],
    [
      "Deferred sync on cellular enabled.",
      "Battery Optimizer will defer non-critical sync while the device is on cellular.",
    ],
  ],
};

const adaptiveScan: SettingToggle = {
  member: "auto_adjust_scan_interval",
  operation: "toggleBatteryOptimizerAdaptiveScan",
  title: "Battery Optimizer scan policy updated",
  texts: [
    ["Adaptive scan interval disabled.", "Battery Optimizer will keep scan cadence fixed under the current policy."],
    [
      "Adaptive scan interval enabled.",
      "Battery Optimizer will stretch scan cadence when local battery pressure increases.",
    ],
  ],
};

function toggleBatterySetting(toggle: SettingToggle) {
  const on = settingOn(toggle.member);
  const [message, detail] = toggle.texts[on ? 0 : 1];
  return saveBatteryPolicyChange(() => suiteMember(toggle.operation)(), {
    message,
    title: toggle.title,
    detail,
    tone: on ? "info" : "success",
  });
}

export const toggleBatteryDeferSync = () => toggleBatterySetting(deferSync);
export const toggleBatteryAdaptiveScan = () => toggleBatterySetting(adaptiveScan);

/** A simulation, or a live optimization once the user agreed to it. */
export async function runBatteryOptimization(dryRun: boolean): Promise<void> {
  if (suiteState.batteryOptimizerRunning) return;
  if (!dryRun && !window.confirm("Apply battery optimization actions on this Mac now?")) {
    suiteState.batteryOptimizerMessage = "Battery Optimizer was cancelled before execution.";
    renderSuite();
    return;
  }
  suiteState.batteryOptimizerRunning = true;
  renderSuite();
  try {
    const outcome = await suiteMember("runBatteryOptimizer")({ dryRun, allowProcessSuspension: !dryRun });
    applyBatteryOptimizerSnapshot(outcome.snapshot, outcome.activityDetail);
    logActivity(
      outcome.activityTitle,
      outcome.activityDetail,
      outcome.tone || (dryRun ? "info" : "success"),
      "performance-battery-optimizer",
    );
  } catch {
    suiteState.batteryOptimizerMessage =
      "Battery Optimizer could not finish that run. Check device access and try again.";
  }
  suiteState.batteryOptimizerRunning = false;
  renderSuite();
}
