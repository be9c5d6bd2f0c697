// App Cache Cleaner: the agent's policy, cache inventory and execution history, a simulation plan,
// and a cleanup that executes the delete actions of a fresh plan as one job (the agent records
// the results itself).
import type { AppCacheState, DeviceCareSuiteMembers } from "../contracts/suite/device-care";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { waitForJob } from "../frame/job-poll";
import { recordOf, recordOrNull, recordsOf, textOf, type Json } from "../frame/json-fields";
import { frameState } from "../frame/state";

type AppCacheMode = "dry_run" | "cleanup";

const inventoryLimit = 120;
const executionsLimit = 10;

async function loadPolicyAndInventory(): Promise<[Json | null, Json | null]> {
  const [policy, inventory] = await Promise.all([
    invokeCommand("agent_app_cache_cleaner_policy"),
    invokeCommand("agent_app_cache_cleaner_inventory", { limit: inventoryLimit }),
  ]);
  return [recordOrNull(policy), recordOrNull(inventory)];
}

/** The history of one endpoint; without an endpoint id the agent's whole history. */
async function loadExecutions(endpointId: unknown): Promise<Json[]> {
  const endpoint = textOf(endpointId);
  const reply = await invokeCommand("agent_app_cache_cleaner_executions", {
    endpointId: endpoint || undefined,
    limit: executionsLimit,
  });
  return recordsOf(recordOf(reply).executions);
}

async function loadAppCacheCleanerSnapshot(): Promise<AppCacheState> {
  const [policy, inventory] = await loadPolicyAndInventory();
  const executions = await loadExecutions(inventory?.endpoint_id);
  return { policy, inventory, plan: null, executions, lastJob: null };
}

/** The inventory as the planner reads it: every entry, in order, reduced to what it plans with. */
export function toAppCachePlanRequest(inventory: Json | null, dryRun: boolean): Json {
  const source = recordOf(inventory);
  return {
    endpoint_id: source.endpoint_id,
    platform: source.platform,
    dry_run: dryRun,
    entries: recordsOf(source.entries).map((entry) => ({
      app_id: entry.app_id,
      cache_type: entry.cache_type,
      path_hash: entry.path_hash,
      size_bytes: entry.size_bytes,
      last_accessed_at: entry.last_accessed_at,
      criticality: entry.criticality,
      in_use: entry.in_use,
      metadata: entry.metadata,
    })),
  };
}

/** The cache folder an action deletes, or null when the plan gave none. */
export function appCacheActionPath(action: Json): string | null {
  const path = textOf(recordOf(action.metadata).path).trim();
  return path || null;
}

/** The plan's delete actions as the job executes them; one without a path refuses the whole job. */
export function deleteActionsOf(plan: Json | null): Json[] {
  return recordsOf(recordOf(plan).actions)
    .filter((action) => action.decision === "delete")
    .map((action) => {
      const path = appCacheActionPath(action);
      if (!path) throw new Error(`Cleanup path missing for ${textOf(action.app_id)}.`);
      return {
        action_id: action.id,
        path,
        path_hash: action.path_hash,
        decision: action.decision,
        requires_approval: action.requires_approval,
        metadata: action.metadata,
      };
    });
}

export const appCacheJobPolling = { attempts: 40, pauseMs: 350 };

const waitForAppCacheJob = (jobId: string) =>
  waitForJob(
    () => invokeCommand("agent_app_cache_cleaner_job", { jobId }),
    appCacheJobPolling,
    "App Cache Cleaner job timed out.",
  );

async function executePlan(plan: Json | null): Promise<Json | null> {
  const actions = deleteActionsOf(plan);
  if (actions.length === 0) return null;
  const source = recordOf(plan);
  const started = await invokeCommand("agent_app_cache_cleaner_start_job", {
    request: {
      plan_id: source.plan_id,
      endpoint_id: source.endpoint_id,
      dry_run: false,
      report_results: true,
      actions,
      metadata: { source: "desktop_suite", app_version: frameState.currentAppVersion },
    },
  });
  return recordOrNull(await waitForAppCacheJob(textOf(recordOf(started).job_id)));
}

/** A simulation shows a fresh plan; a cleanup asks for a plan of its own and executes that one. */
async function performAppCacheCleanup(mode: AppCacheMode): Promise<AppCacheState> {
  const [policy, inventory] = await loadPolicyAndInventory();
  const plan = recordOrNull(
    await invokeCommand("agent_app_cache_cleaner_plan", {
      request: toAppCachePlanRequest(inventory, mode === "dry_run"),
    }),
  );
  const lastJob = mode === "cleanup" ? await executePlan(plan) : null;
  const executions = await loadExecutions(plan?.endpoint_id);
  return { policy, inventory, plan, executions, lastJob };
}

provideSuiteApi({
  loadAppCacheCleanerState: loadAppCacheCleanerSnapshot,
  runAppCacheCleanerDryRun: () => performAppCacheCleanup("dry_run"),
  executeAppCacheCleaner: () => performAppCacheCleanup("cleanup"),
} satisfies Partial<DeviceCareSuiteMembers>);
