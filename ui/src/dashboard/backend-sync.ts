// The back-end sync cycle: five agent reads, one after another, into the page's snapshots. Each
// read is caught on its own, so one failure makes the cycle degraded without stopping the others.
// Cycles may overlap (the status refresh, the 15-second interval and the quick actions each start
// one); each writes what it fetched when its replies arrive, and every finished cycle is counted.
import { invokeCommand } from "../frame/command-client";
import { hooks, provide } from "../frame/hooks";
import { isAuthGateOpen, savePreferences } from "../frame/preferences";
import { frameState } from "../frame/state";
import { setOpsActionOutput } from "../frame/views";
import { adoptAccountPlanTier, adoptAccountRead } from "./account";
import { degradedSyncLine, opsState, type MetricsSummary, type SecureDnsSummary } from "./ops-state";

async function read<T>(command: string): Promise<T | null> {
  try {
    return await invokeCommand<T>(command);
  } catch {
    return null;
  }
}

async function syncMetrics(): Promise<boolean> {
  opsState.metricsSnapshot = await read<MetricsSummary>("agent_metrics_summary");
  return opsState.metricsSnapshot !== null;
}

async function syncAccount(): Promise<boolean> {
  const summary = await read<Record<string, unknown>>("agent_account_summary");
  adoptAccountRead(summary);
  if (summary === null) {
    if (!isAuthGateOpen()) hooks.setStoredSessionAvailable?.(false);
    return false;
  }
  hooks.setStoredSessionAvailable?.(true);
  if (adoptAccountPlanTier(summary)) {
    savePreferences();
    hooks.renderFeatureCard?.();
  }
  return true;
}

async function syncSecureDns(): Promise<boolean> {
  opsState.secureDnsSnapshot = await read<SecureDnsSummary>("agent_secure_dns_summary");
  return opsState.secureDnsSnapshot !== null;
}

export async function runBackendSync(): Promise<void> {
  opsState.backendSyncState = "syncing";
  hooks.renderOpsDeck?.();
  const results = [await syncMetrics(), await syncAccount(), await syncSecureDns()];
  results.push((await hooks.loadExpertise?.()) === true);
  results.push((await hooks.loadProfilesCatalog?.()) === true);
  opsState.lastBackendSyncAt = new Date().toISOString();
  if (results.every(Boolean)) {
    opsState.backendSyncState = "healthy";
    opsState.syncSuccessCount += 1;
  } else {
    opsState.backendSyncState = "degraded";
    opsState.syncFailureCount += 1;
    // A line that reported an earlier sync must not stand beside this one's failure.
    if (frameState.opsActionOutputReportsSync) setOpsActionOutput(degradedSyncLine);
  }
  hooks.renderOpsDeck?.();
}

provide({ runBackendSync });
