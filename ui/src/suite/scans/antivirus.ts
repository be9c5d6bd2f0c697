// The antivirus and anti-malware states in the suite: refreshes, actions with their prompts and
// confirmations, and what each outcome writes.
import type { AntiMalwareState, AntivirusState } from "../../contracts/suite/scans";
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { noteLoadOutcome } from "../module-update";
import { takeTurn } from "../request-turns";
import { suiteState, type ActivityTone } from "../state";
import { scanJobSummary, scanPresetLabel } from "./labels";

export const actionFailedMessage =
  "Desktop antivirus could not finish that action. Check device services and try again.";
const missingExclusionMessage = "Antivirus exclusion no longer exists on this Mac.";

const isObject = (value: unknown): value is Json =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A stored list may hold anything; the pages and actions read only its objects' texts. */
export const recordsOf = (list: unknown): Json[] => (Array.isArray(list) ? list.filter(isObject) : []);
export const textOf = (record: unknown, key: string): string => {
  const value = member(record, key);
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
};

export function applyAntivirusState(state: AntivirusState): void {
  suiteState.antivirusExclusions = recordsOf(state.exclusions).map((exclusion) => ({ ...exclusion }));
  suiteState.quarantineItems = recordsOf(state.quarantineItems).map((item) => ({ ...item }));
  const job = state.latestJob ?? null;
  suiteState.antivirusActiveJob = job;
  if (job)
    suiteState.lastSmartScanLabel = `${scanPresetLabel(job.scanType)} \u2022 ${scanJobSummary(job, job.scanType)}`;
  suiteState.antivirusStatusMessage = state.message || "Desktop antivirus state refreshed for this Mac.";
}

/** A failed load keeps the lists and the status line as they were. Never rejects. */
export async function refreshAntivirusState(): Promise<boolean> {
  suiteState.antivirusSyncing = true;
  renderSuite();
  let loaded = false;
  try {
    if (suiteApi.loadAntivirusState) {
      applyAntivirusState(await suiteApi.loadAntivirusState());
      loaded = true;
    }
  } catch {
    // The lists and the status line stay as they were.
  } finally {
    noteLoadOutcome("antivirusSyncing", loaded);
    suiteState.antivirusSyncing = false;
    renderSuite();
  }
  return loaded;
}

/** The given text, when there is one, becomes the status line. Never rejects. */
export async function refreshAntiMalwareState(message?: string): Promise<boolean> {
  suiteState.antiMalwareLoading = true;
  renderSuite();
  const turn = takeTurn("antiMalwareLoading");
  let state: AntiMalwareState | null = null;
  try {
    if (suiteApi.loadAntiMalwareState) state = await suiteApi.loadAntiMalwareState();
  } catch {
    // The policy, scans and line stay as they were.
  }
  // Overtaken by a later request's reply (an evaluation's confirmation), this one is older news.
  if (turn.claim(Boolean(message))) {
    if (state) {
      suiteState.antiMalwarePolicy = state.policy;
      suiteState.antiMalwareScans = Array.isArray(state.scans) ? state.scans : [];
      suiteState.antiMalwareMessage = message || state.message;
    }
    noteLoadOutcome("antiMalwareLoading", state !== null);
  }
  suiteState.antiMalwareLoading = false;
  renderSuite();
  return state !== null;
}

export async function refreshAntivirus(): Promise<void> {
  await Promise.all([refreshAntivirusState(), refreshAntiMalwareState()]);
}

/** Runs one antivirus change; the adapters' own sentences are shown, any other failure as one sentence. */
async function runAntivirusAction(
  action: (() => Promise<AntivirusState>) | undefined,
  title: string,
  detail: string,
  tone: ActivityTone = "success",
): Promise<void> {
  suiteState.antivirusSyncing = true;
  renderSuite();
  try {
    if (!action) throw actionFailedMessage;
    applyAntivirusState(await action());
    logActivity(title, detail, tone, "security-history");
  } catch (error) {
    suiteState.antivirusStatusMessage =
      error instanceof Error && error.message.trim() !== "" ? error.message : actionFailedMessage;
  } finally {
    suiteState.antivirusSyncing = false;
    renderSuite();
  }
}

const bound = <A>(call: ((argument: A) => Promise<AntivirusState>) | undefined, argument: A) =>
  call ? () => call(argument) : undefined;

export async function addAntivirusExclusion(): Promise<void> {
  const suggestion = textOf(recordsOf(suiteState.antivirusExclusions)[0], "value") || "~/Downloads";
  const answer = window.prompt(
    "Enter the local file or folder path to exclude from antivirus scans on this Mac.",
    suggestion,
  );
  if (answer === null) return;
  const path = answer.trim();
  if (path === "") {
    suiteState.antivirusStatusMessage = "Antivirus exclusion path is required.";
    renderSuite();
    return;
  }
  await runAntivirusAction(
    bound(suiteApi.upsertAntivirusExclusion, path),
    `Antivirus exclusion added for ${path}.`,
    `${path} will be skipped by future desktop antivirus scans.`,
    "info",
  );
}

export async function removeAntivirusExclusion(id: string | undefined): Promise<void> {
  if (!id) return;
  const exclusion = recordsOf(suiteState.antivirusExclusions).find((entry) => textOf(entry, "id") === id);
  if (!exclusion) {
    suiteState.antivirusStatusMessage = missingExclusionMessage;
    renderSuite();
    return;
  }
  const value = textOf(exclusion, "value");
  if (!window.confirm(`Remove the antivirus exclusion for ${value}?`)) return;
  await runAntivirusAction(
    bound(suiteApi.removeAntivirusExclusion, id),
    `Antivirus exclusion removed for ${value}.`,
    `${value} will be scanned again on future desktop antivirus runs.`,
    "info",
  );
}

export async function restoreQuarantineItem(id: string | undefined): Promise<void> {
  if (!id) return;
  const item = recordsOf(suiteState.quarantineItems).find((entry) => textOf(entry, "id") === id);
  if (!item) return;
  const name = textOf(item, "name");
  if (!window.confirm(`Restore ${name} from quarantine back onto this Mac?`)) return;
  await runAntivirusAction(
    bound(suiteApi.restoreAntivirusQuarantineItem, id),
    "Quarantine item restored",
    `${name} was restored after desktop review.`,
    "warn",
  );
}
