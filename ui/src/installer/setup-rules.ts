// What the wizard derives from the last native status and its own state. Pure functions, so the
// pages and the flows read the same answers.
import type { InstallerNativeSetupStatusResponse, InstallerSetupCheck, SetupCheckKey } from "../contracts/installer";
import { setupSections, type SetupTask } from "./setup-sections";
import type { TaskStatus } from "./state";

type Status = InstallerNativeSetupStatusResponse | null;

/** Everything a rule may read. */
export interface WizardFacts {
  status: Status;
  statusError: string | null;
  stepIndex: number;
  taskStatus: Readonly<Record<string, TaskStatus>>;
  stagedUpdatePending: boolean;
  onboardingCompleted: boolean;
}

const postInstallTasks = new Set(["performance-full-disk", "privacy-cert-trust"]);
const serviceChecks: readonly SetupCheckKey[] = ["local_agent", "gateway", "backend_account", "onboarding_sync"];

export function checkOf(status: Status, key: SetupCheckKey): InstallerSetupCheck | null {
  const check = status?.[key];
  return typeof check === "object" && check !== null ? check : null;
}

export function isConfigured(status: Status, key: SetupCheckKey): boolean {
  return checkOf(status, key)?.configured === true;
}

export function isInstalled(status: Status): boolean {
  return status?.target_app_installed === true;
}

export function isPostInstallTask(task: SetupTask): boolean {
  return postInstallTasks.has(task.id);
}

/** Before installation an approval of the installed application cannot be given. */
export function isDeferred(task: SetupTask, status: Status): boolean {
  return isPostInstallTask(task) && !isInstalled(status);
}

export function taskChecks(task: SetupTask, status: Status): SetupCheckKey[] {
  if (!status) return [];
  return [...task.checks, ...(isInstalled(status) ? (task.installedChecks ?? []) : [])];
}

export function environmentReady(status: Status): boolean {
  if (!status || !isConfigured(status, "payload_ready")) return false;
  return !isInstalled(status) || serviceChecks.every((key) => isConfigured(status, key));
}

export function installStepPending(facts: Pick<WizardFacts, "status" | "stagedUpdatePending">): boolean {
  const { status } = facts;
  if (facts.stagedUpdatePending || !status || !isInstalled(status)) return true;
  const bundle = status.setup_bundle_path;
  return typeof bundle === "string" && bundle.length > 0 && bundle !== String(status.target_app_path);
}

export function taskState(facts: WizardFacts, task: SetupTask): TaskStatus {
  return facts.taskStatus[task.id] ?? "pending";
}

export function isSectionComplete(facts: WizardFacts, index: number): boolean {
  const section = setupSections[index];
  if (!section) return false;
  if (section.id === "finish") return facts.onboardingCompleted;
  if (section.tasks.length === 0) return facts.stepIndex > index;
  return section.tasks.every((task) => isDeferred(task, facts.status) || taskState(facts, task) !== "pending");
}

export function setupProgress(facts: WizardFacts): { completed: number; total: number; percent: number } {
  const counted = setupSections
    .map((section, index) => ({ section, index }))
    .filter(({ section }) => section.id !== "finish");
  const completed = counted.filter(({ index }) => isSectionComplete(facts, index)).length;
  const total = counted.length;
  return { completed, total, percent: total === 0 ? 100 : Math.round((completed / total) * 100) };
}

export function firstIncompleteSection(facts: WizardFacts): number {
  return setupSections.findIndex((section, index) => section.id !== "finish" && !isSectionComplete(facts, index));
}

/** Whether the task still offers its button: checks always, other approvals only while open. */
export function taskNeedsAction(task: SetupTask, status: Status): boolean {
  if (task.actionType === "probe-stack") return true;
  if (isDeferred(task, status)) return false;
  const checks = taskChecks(task, status);
  return checks.length === 0 || checks.some((key) => !isConfigured(status, key));
}

export function taskText(task: SetupTask, facts: WizardFacts): string {
  const details: string[] = [];
  for (const key of taskChecks(task, facts.status)) {
    const detail = String(checkOf(facts.status, key)?.detail ?? "").trim();
    if (detail && !details.includes(detail)) details.push(detail);
  }
  if (details.length > 0) return `${task.detail} ${details.join(" ")}`;
  if (task.completionMode === "manual" && facts.statusError) return `${task.detail} ${facts.statusError}`;
  return task.detail;
}

/** The chip of an automatic task. */
export function detectionLabel(task: SetupTask, facts: WizardFacts): string {
  const checks = taskChecks(task, facts.status).map((key) => checkOf(facts.status, key));
  if (checks.length > 0 && checks.every((check) => check?.configured === true && check.status === "pending")) {
    return "Queued";
  }
  const state = taskState(facts, task);
  return state === "done" ? "Detected" : state === "skipped" ? "Skipped" : "Auto-check";
}

/** The task states a status record implies; post-install approvals are only ever set, never cleared. */
export function tasksFromStatus(
  status: InstallerNativeSetupStatusResponse,
  current: Readonly<Record<string, TaskStatus>>,
): Record<string, TaskStatus> {
  const next = { ...current };
  const doneWhen = (ready: boolean): TaskStatus => (ready ? "done" : "pending");
  const all = (...keys: SetupCheckKey[]) => keys.every((key) => isConfigured(status, key));
  next["prep-health-check"] = doneWhen(environmentReady(status));
  next["security-network-extension"] = doneWhen(all("background_helper", "login_item", "tunnel_extension"));
  const filters = doneWhen(all("filter_data_provider", "filter_control_provider"));
  next["security-smart-firewall"] = filters;
  next["privacy-content-filter"] = filters;
  if (isInstalled(status)) {
    if (isConfigured(status, "full_disk_access")) next["performance-full-disk"] = "done";
    if (isConfigured(status, "certificate_trust")) next["privacy-cert-trust"] = "done";
  }
  return next;
}
