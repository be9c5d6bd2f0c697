// The setup wizard's controls: the step list, Back, Skip Step and Next, the task buttons, the
// module check boxes, and a status refresh whenever the window gains focus.
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { hooks, provide } from "../frame/hooks";
import { protectionModules } from "../frame/protection-modules";
import { refreshGatewayHealth, refreshPlatformStatus } from "../frame/refreshes";
import { frameState } from "../frame/state";
import { clampNumber, delay, errorText } from "../frame/text";
import { setAuthError, setAuthStatus } from "../frame/views";
import { finishSetup } from "./finish";
import { environmentReady, isDeferred, isInstalled, isSectionComplete, taskNeedsAction } from "./setup-rules";
import { findTask, lastSectionIndex, sectionAt, type SetupTask } from "./setup-sections";
import { renderSetupWizard, setModuleSelection, wizardPage } from "./setup-render";
import { bootstrapNativeComponents, refreshNativeSetupStatus } from "./setup-status";
import { installerSession, wizardState } from "./state";

async function runEnvironmentChecks(): Promise<void> {
  setAuthStatus("Running local environment checks...");
  setAuthError(null);
  await hooks.refreshAgentStatus?.();
  await refreshGatewayHealth();
  await refreshPlatformStatus();
  await hooks.runBackendSync?.();
  await refreshNativeSetupStatus();
  const status = installerSession.nativeSetupStatus;
  if (environmentReady(status)) {
    setAuthStatus(
      isInstalled(status) ? "Environment checks passed." : "Installer payload is staged and ready for setup.",
    );
    renderSetupWizard();
    return;
  }
  const next = String(status?.next_required_action ?? "").trim();
  setAuthError(next || "Environment check failed. Confirm the installer payload is staged correctly.");
  setAuthStatus("Environment check incomplete.");
}

async function openTaskTarget(task: SetupTask): Promise<void> {
  setAuthStatus("Checking macOS configuration...");
  setAuthError(null);
  await bootstrapNativeComponents();
  await refreshNativeSetupStatus();
  const status = installerSession.nativeSetupStatus;
  if (!taskNeedsAction(task, status)) {
    setAuthStatus(
      isDeferred(task, status)
        ? "This approval becomes available after Warderlyn is installed."
        : "No further macOS changes are required for this step.",
    );
    renderSetupWizard();
    return;
  }
  try {
    await invokeCommand("installer_open_target", { target: task.actionTarget });
  } catch (error) {
    setAuthError(errorText(error, "Unable to open the requested system panel."));
    return;
  }
  setAuthError(null);
  setAuthStatus(
    "System panel opened. Approve the setting only if Warderlyn still appears as pending, then return so the installer can re-check it.",
  );
  void delay(250).then(() => refreshNativeSetupStatus());
}

export function runSetupTaskAction(id: string): Promise<void> {
  const task = findTask(id);
  if (!task) return Promise.resolve();
  return task.actionType === "probe-stack" ? runEnvironmentChecks() : openTaskTarget(task);
}

export function toggleManualTask(id: string): void {
  const task = findTask(id);
  if (!task || task.completionMode !== "manual") return;
  wizardState.taskStatus[id] = wizardState.taskStatus[id] === "done" ? "pending" : "done";
  renderSetupWizard();
}

export function goToSetupStep(index: number): void {
  wizardState.stepIndex = clampNumber(index, 0, lastSectionIndex);
  renderSetupWizard();
}

export function skipSetupStep(): void {
  const section = sectionAt(wizardState.stepIndex);
  if (section.id === "finish") return;
  for (const task of section.tasks) {
    if ((wizardState.taskStatus[task.id] ?? "pending") === "pending") wizardState.taskStatus[task.id] = "skipped";
  }
  goToSetupStep(wizardState.stepIndex + 1);
}

export async function nextSetupStep(): Promise<void> {
  const index = wizardState.stepIndex;
  const section = sectionAt(index);
  if (section.id !== "finish" && section.tasks.length > 0 && !isSectionComplete(wizardPage(), index)) {
    setAuthError("Complete all tasks in this step or use Skip Step.");
    return;
  }
  setAuthError(null);
  if (index === lastSectionIndex) {
    await finishSetup();
    return;
  }
  goToSetupStep(index + 1);
}

function changeModule(target: EventTarget | null): void {
  if (!(target instanceof HTMLInputElement) || target.type !== "checkbox") return;
  const id = target.dataset.installerModuleId;
  const module = protectionModules.find((entry) => entry.id === id);
  if (!id || !module) return;
  if (module.locked) {
    target.checked = true;
    return;
  }
  wizardState.moduleSelection[id] = target.checked;
  renderSetupWizard();
}

const closestData = (event: Event, selector: string) =>
  event.target instanceof Element ? event.target.closest<HTMLElement>(selector) : null;

let wired = false;

export function wireSetupWizard(): void {
  if (wired) return;
  wired = true;
  requireElement("installer-step-list").addEventListener("click", (event) => {
    const step = closestData(event, "[data-installer-step-index]");
    if (step) goToSetupStep(Number(step.dataset.installerStepIndex) || 0);
  });
  requireElement("installer-back-btn").addEventListener("click", () => goToSetupStep(wizardState.stepIndex - 1));
  requireElement("installer-skip-btn").addEventListener("click", skipSetupStep);
  requireElement("installer-next-btn").addEventListener("click", () => void nextSetupStep());
  requireElement("installer-checklist").addEventListener("click", (event) => {
    const action = closestData(event, "[data-installer-task-action]");
    if (action) {
      void runSetupTaskAction(action.dataset.installerTaskAction ?? "");
      return;
    }
    const toggle = closestData(event, "[data-installer-task-toggle]");
    if (toggle) toggleManualTask(toggle.dataset.installerTaskToggle ?? "");
  });
  requireElement("installer-module-list").addEventListener("change", (event) => changeModule(event.target));
  window.addEventListener("focus", () => {
    if (frameState.authStage === "installer") void refreshNativeSetupStatus();
  });
}

function resetSetupWizard(): void {
  wizardState.initialized = false;
}

provide({ wireSetupWizard, resetSetupWizard, setModuleSelection });
