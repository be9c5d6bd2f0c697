// Draws the setup wizard into the installer stage of the sign-in card, initialising its state at
// the first render after each entry.
import { requireElement } from "../frame/elements";
import { desktopPreferences } from "../frame/preferences";
import { protectionModules } from "../frame/protection-modules";
import { clampNumber } from "../frame/text";
import { setupProgress, tasksFromStatus } from "./setup-rules";
import { lastSectionIndex, sectionAt, setupSections, setupTasks } from "./setup-sections";
import { checklistHtml, moduleListHtml, stepListHtml, type WizardPage } from "./setup-view";
import { installerSession, wizardState } from "./state";

export function wizardPage(): WizardPage {
  return {
    status: installerSession.nativeSetupStatus,
    statusError: installerSession.nativeSetupError,
    stepIndex: wizardState.stepIndex,
    taskStatus: wizardState.taskStatus,
    stagedUpdatePending: installerSession.stagedUpdatePending,
    onboardingCompleted: desktopPreferences.onboardingCompleted === true,
    mode: installerSession.mode,
    moduleSelection: wizardState.moduleSelection,
  };
}

/** Exactly the listed modules, plus every locked one. */
export function setModuleSelection(ids: readonly string[]): void {
  const listed = new Set(Array.isArray(ids) ? ids : []);
  wizardState.moduleSelection = Object.fromEntries(
    protectionModules.map((module) => [module.id, module.locked || listed.has(module.id)]),
  );
}

export function applyStatusToTasks(): void {
  const status = installerSession.nativeSetupStatus;
  if (status) wizardState.taskStatus = tasksFromStatus(status, wizardState.taskStatus);
}

function initialize(): void {
  wizardState.initialized = true;
  wizardState.stepIndex = 0;
  wizardState.taskStatus = Object.fromEntries(setupTasks.map((task) => [task.id, "pending"]));
  setModuleSelection(desktopPreferences.businessModules);
  applyStatusToTasks();
}

/** Back, Skip Step and Next by the section's rules; all three stay disabled while Finish runs. */
export function applyFooterButtons(): void {
  const index = wizardState.stepIndex;
  const section = sectionAt(index);
  const finishing = wizardState.finishing;
  requireElement<HTMLButtonElement>("installer-back-btn").disabled = finishing || index === 0;
  requireElement<HTMLButtonElement>("installer-skip-btn").disabled =
    finishing || section.id === "finish" || section.tasks.length === 0;
  const next = requireElement<HTMLButtonElement>("installer-next-btn");
  next.disabled = finishing;
  next.textContent = index === lastSectionIndex ? "Finish Setup" : "Next";
}

export function renderSetupWizard(): void {
  if (!wizardState.initialized) initialize();
  wizardState.stepIndex = clampNumber(Math.trunc(wizardState.stepIndex) || 0, 0, lastSectionIndex);
  const page = wizardPage();
  const section = sectionAt(page.stepIndex);
  const progress = setupProgress(page);

  requireElement("installer-step-tag").textContent = `Step ${page.stepIndex + 1} of ${setupSections.length}`;
  requireElement("installer-step-title").textContent = section.title;
  requireElement("installer-step-body").textContent = section.detail;
  requireElement("installer-progress-label").textContent =
    `${progress.completed} / ${progress.total} setup sections done`;
  requireElement("installer-progress-percent").textContent = `${progress.percent}%`;
  requireElement("installer-progress-fill").style.setProperty("--progress", `${progress.percent}%`);

  const showModules = section.id === "identity" || section.id === "finish";
  requireElement("installer-modules-panel").hidden = !showModules;
  if (showModules) requireElement("installer-module-list").innerHTML = moduleListHtml(page.moduleSelection);
  requireElement("installer-step-list").innerHTML = stepListHtml(page);
  requireElement("installer-checklist").innerHTML = checklistHtml(section, page);
  applyFooterButtons();
}
