// Battery Optimizer: the policy, this device's telemetry and executions in one snapshot, policy
// changes as read-modify-write, and a simulation or live optimization run as one polled job.
import type { BatteryRunOutcome, BatterySnapshot, DeviceCareSuiteMembers } from "../contracts/suite/device-care";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { waitForJob } from "../frame/job-poll";
import { numberOf, recordOf, recordOrNull, recordsOf, textOf, type Json } from "../frame/json-fields";
import { nextBatteryMode } from "../suite/device-care/labels";
import { policyEditor } from "./policy-change";

/** Newest first by creation time; where either time does not read as a date, by its text. */
export function newestExecutionFirst(left: Json, right: Json): number {
  const [a, b] = [Date.parse(textOf(left.created_at)), Date.parse(textOf(right.created_at))];
  if (!Number.isNaN(a) && !Number.isNaN(b)) return b - a;
  return textOf(right.created_at).localeCompare(textOf(left.created_at));
}

async function loadBatteryOptimizerSnapshot(): Promise<BatterySnapshot> {
  const [policy, telemetryReply, executionsReply] = await Promise.all([
    invokeCommand("agent_battery_optimizer_policy"),
    invokeCommand("agent_battery_optimizer_telemetry"),
    invokeCommand("agent_battery_optimizer_executions", { status: null, limit: 15 }),
  ]);
  const telemetry = recordOf(telemetryReply);
  // The agent keeps every device's history; the page speaks of this one.
  const executions = recordsOf(recordOf(executionsReply).executions)
    .filter((execution) => execution.device_id === telemetry.device_id)
    .sort(newestExecutionFirst);
  return {
    deviceId: telemetry.device_id,
    platform: telemetry.platform,
    collectedAt: telemetry.collected_at,
    policy: recordOrNull(policy),
    telemetry: recordOrNull(telemetry.telemetry),
    executions,
    latestJob: null,
  };
}

const batteryPolicy = policyEditor(
  { read: "agent_battery_optimizer_policy", update: "agent_battery_optimizer_policy_update" },
  loadBatteryOptimizerSnapshot,
);

const inverted = (member: string) => () =>
  batteryPolicy.change((policy) => ({ ...policy, [member]: policy[member] !== true }));

export const batteryJobPolling = { attempts: 120, pauseMs: 1000 };

function runOutcome(dryRun: boolean, job: Json, snapshot: BatterySnapshot): BatteryRunOutcome {
  const kind = dryRun ? "simulation" : "optimization";
  if (job.status !== "completed")
    return {
      snapshot,
      activityTitle: `Battery ${kind} failed`,
      activityDetail:
        textOf(job.error) || "Battery Optimizer did not complete successfully. Review the latest device task details.",
      tone: "warn",
    };
  const saving = numberOf(recordOf(job.evaluation).estimated_savings_percent);
  const failed = numberOf(job.failed_count);
  return {
    snapshot,
    activityTitle: `Battery ${kind} completed`,
    activityDetail: dryRun
      ? `Recommended ${numberOf(job.requested_actions)} action(s) with ${saving}% projected battery savings on this Mac.`
      : `Applied ${numberOf(job.applied_count)} action(s), skipped ${numberOf(job.skipped_count)}, failed ${failed}, with ${saving}% projected savings.`,
    tone: failed > 0 ? "warn" : dryRun ? "info" : "success",
  };
}

async function runBatteryOptimizerJob(dryRun: boolean, allowProcessSuspension: boolean): Promise<BatteryRunOutcome> {
  const started = await invokeCommand("agent_battery_optimizer_start_job", {
    request: { dry_run: dryRun, allow_process_suspension: allowProcessSuspension, report_results: !dryRun },
  });
  const jobId = textOf(recordOf(started).job_id);
  const job = recordOf(
    await waitForJob(
      () => invokeCommand("agent_battery_optimizer_job", { jobId }),
      batteryJobPolling,
      "Battery optimizer job timed out",
    ),
  );
  const snapshot = { ...(await loadBatteryOptimizerSnapshot()), latestJob: job };
  return runOutcome(dryRun, job, snapshot);
}

provideSuiteApi({
  loadBatteryOptimizerState: loadBatteryOptimizerSnapshot,
  runBatteryOptimizer: ({ dryRun, allowProcessSuspension }) =>
    runBatteryOptimizerJob(dryRun === true, allowProcessSuspension === true),
  setBatteryOptimizerEnabled: (enabled: boolean) =>
    batteryPolicy.change((policy) => ({ ...policy, enabled: enabled === true })),
  cycleBatteryOptimizerMode: () =>
    batteryPolicy.change((policy) => ({ ...policy, mode: nextBatteryMode(policy.mode) })),
  toggleBatteryOptimizerDeferredSync: inverted("defer_sync_on_cellular"),
  toggleBatteryOptimizerAdaptiveScan: inverted("auto_adjust_scan_interval"),
} satisfies Partial<DeviceCareSuiteMembers>);
