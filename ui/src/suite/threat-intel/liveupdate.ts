// Loading threat intelligence into the suite state, and the LiveUpdate run.
import type { ThreatIntelState } from "../../contracts/suite/threat-intel";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { dateLabel, versionOrUnknown } from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { suiteState } from "../state";
import { feedCheckedAt } from "./feed-health";
import { feedHealth, isIndicatorActive } from "./signals";

export function applyThreatIntelState(state: ThreatIntelState): void {
  suiteState.threatIntelStats = state.stats;
  suiteState.threatIntelIndicators = Array.isArray(state.indicators) ? state.indicators : [];
  suiteState.threatIntelFeed = state.feed;
  suiteState.liveUpdateVersion = versionOrUnknown(suiteApi.getAppVersion?.());
  const checkedAt = feedCheckedAt(state.feed);
  suiteState.liveUpdateLabel = checkedAt === null ? "Awaiting first check" : dateLabel(checkedAt);
  const health = feedHealth(state.feed);
  const reported = member(member(state.stats, "totals"), "active_count");
  const active =
    typeof reported === "number" && Number.isFinite(reported)
      ? reported
      : suiteState.threatIntelIndicators.filter((indicator) => isIndicatorActive(indicator)).length;
  suiteState.threatIntelMessage =
    active > 0
      ? `Threat intelligence is tracking ${active} active IOC indicator(s).`
      : `Threat intelligence feed is ${health.label.toLowerCase()}.`;
  suiteState.liveUpdateMessage = `${health.label}: ${health.detail}`;
}

/** Loads and applies; a failed load keeps every key and line as it was. Never rejects. */
export async function refreshThreatIntel(): Promise<boolean> {
  suiteState.threatIntelLoading = true;
  renderSuite();
  let loaded = false;
  try {
    if (suiteApi.loadThreatIntelState) {
      applyThreatIntelState(await suiteApi.loadThreatIntelState());
      loaded = true;
    }
  } catch {
    // Every key and line stays as it was.
  } finally {
    noteLoadOutcome("threatIntelLoading", loaded);
    suiteState.threatIntelLoading = false;
    renderSuite();
  }
  return loaded;
}

/** One check at a time; a press during a run does nothing. */
export async function performLiveUpdate(): Promise<void> {
  if (suiteState.liveUpdateRunning) return;
  suiteState.liveUpdateRunning = true;
  renderSuite();
  try {
    const result = suiteApi.onRunLiveUpdate ? await suiteApi.onRunLiveUpdate() : undefined;
    await refreshThreatIntel();
    if (result) {
      suiteState.liveUpdateLabel = result.checkedAtLabel;
      suiteState.liveUpdateVersion = versionOrUnknown(result.appVersion);
      suiteState.liveUpdateMessage = result.summary;
    }
    const attention = result?.status === "update-available" || result?.status === "needs-attention";
    logActivity(
      "Update status refreshed",
      result?.summary ?? "Protection feed and desktop update status were refreshed.",
      attention ? "warn" : "success",
      "security-liveupdate",
    );
  } catch {
    suiteState.liveUpdateMessage = "Update status could not be refreshed. Review connection health and try again.";
    logActivity(
      "Update status refresh failed",
      "LiveUpdate could not confirm protection-feed or desktop update readiness.",
      "warn",
      "security-liveupdate",
    );
  } finally {
    suiteState.liveUpdateRunning = false;
    renderSuite();
  }
}
