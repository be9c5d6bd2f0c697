// Intrusion Prevention: the loaded state in the suite's keys, its refresh, and the page's actions.
import type { IdsIpsState } from "../../contracts/suite/firewall";
import { listOf, numberOf, recordsOf, textOf, textsOf } from "../../frame/json-fields";
import { logActivity, renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { changeModule, refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { idsIpsModeLabel } from "./modes";
import { positiveVersion } from "./smart-firewall";

export function applyIdsIpsState(loaded: IdsIpsState, message?: string): void {
  const state = suiteState;
  state.idsIpsEnabled = loaded.enabled === true;
  state.idsIpsMode = loaded.mode === "detect" ? "detect" : "prevent";
  state.idsIpsCreateIncidents = loaded.createIncidents === true;
  state.idsIpsThreshold = Math.max(1, numberOf(loaded.threshold));
  state.idsIpsBlockSeverities = textsOf(loaded.blockSeverities);
  state.idsIpsAlerts = listOf(loaded.alerts);
  state.idsIpsRecentEvents = listOf(loaded.recentEvents);
  state.idsIpsBlockedCount = Math.max(0, numberOf(loaded.blockedCount));
  state.idsIpsOpenAlertCount = Math.max(0, numberOf(loaded.openAlertCount));
  state.idsIpsPolicyVersions = listOf(loaded.policyVersions);
  state.idsIpsCurrentVersion = Math.max(1, numberOf(loaded.currentVersion));
  if (loaded.lastSyncLabel) state.idsIpsLastSyncLabel = loaded.lastSyncLabel;
  state.idsIpsMessage = message || loaded.message || "Intrusion Prevention state refreshed.";
}

const idsIpsModule: ProtectionModule<IdsIpsState> = {
  busyKey: "idsIpsSyncing",
  messageKey: "idsIpsMessage",
  page: "intrusion-prevention",
  unavailable: unavailableMessage("Intrusion Prevention"),
  couldNotSave: "Intrusion Prevention could not save that update. Check your connection and try again.",
  apply: applyIdsIpsState,
};

export const refreshIdsIps = (message?: string) =>
  refreshModule(idsIpsModule, () => suiteMember("loadIdsIpsState")(), message);

export function toggleIntrusionPrevention() {
  const wasEnabled = suiteState.idsIpsEnabled === true;
  return changeModule(
    idsIpsModule,
    () => suiteMember("setIdsIpsEnabled")(!wasEnabled),
    wasEnabled
      ? {
          message: "Intrusion Prevention paused.",
          title: "Intrusion Prevention paused",
          detail: "Inline IDS/IPS enforcement is paused for this Mac.",
          tone: "warn",
        }
      : {
          message: "Intrusion Prevention enabled.",
          title: "Intrusion Prevention enabled",
          detail: "Inline IDS/IPS enforcement is active for this Mac.",
        },
  );
}

export async function syncIdsIpsPolicy(): Promise<void> {
  if (!(await refreshIdsIps("Intrusion Prevention refreshed for this Mac."))) return;
  logActivity(
    "Intrusion Prevention refreshed",
    `Policy version ${suiteState.idsIpsCurrentVersion} is now the active desktop baseline.`,
    "success",
    "intrusion-prevention",
  );
  renderSuite();
}

export function cycleIdsIpsMode() {
  const next = idsIpsModeLabel(suiteState.idsIpsMode === "prevent" ? "detect" : "prevent");
  return changeModule(idsIpsModule, () => suiteMember("cycleIdsIpsMode")(), {
    message: `Intrusion Prevention moved to ${next} mode.`,
    title: "Intrusion Prevention mode updated",
    detail: `Intrusion Prevention now defaults to ${next} mode on this Mac.`,
    tone: "info",
  });
}

export function updateAlertStatus(id: string | undefined, status: string | undefined) {
  const alert = recordsOf(suiteState.idsIpsAlerts).find((entry) => id !== undefined && entry.id === id);
  if (!alert || (status !== "acknowledged" && status !== "resolved")) return;
  const title = textOf(alert.title);
  const resolved = status === "resolved";
  return changeModule(idsIpsModule, () => suiteMember("updateIdsIpsAlertStatus")(textOf(alert.id), status), {
    message: `${resolved ? "Resolved" : "Acknowledged"} IDS/IPS alert ${title}.`,
    title: resolved ? "Intrusion Prevention alert resolved" : "Intrusion Prevention alert acknowledged",
    detail: `${title} is now ${status}.`,
    tone: resolved ? "success" : "info",
  });
}

export function rollbackIdsIps(text: string | undefined) {
  const version = positiveVersion(text);
  if (version === null) return;
  return changeModule(idsIpsModule, () => suiteMember("rollbackIdsIpsPolicy")(version), {
    message: `Restored Intrusion Prevention version ${version}.`,
    title: "Intrusion Prevention policy rolled back",
    detail: `Restored version ${version} into a new active IDS/IPS policy snapshot.`,
    tone: "warn",
  });
}
