// The setup wizard's markup, drawn from its facts: the step list, the checklist or summary card,
// and the module list. Every text from the native side or storage goes through escapeHtml.
import { moduleTitles, protectionModules } from "../frame/protection-modules";
import { escapeHtml } from "../frame/text";
import type { InstallerMode } from "../contracts/installer";
import {
  detectionLabel,
  installStepPending,
  isDeferred,
  isSectionComplete,
  taskNeedsAction,
  taskState,
  taskText,
  type WizardFacts,
} from "./setup-rules";
import { setupSections, type SetupSection, type SetupTask } from "./setup-sections";

export interface WizardPage extends WizardFacts {
  mode: InstallerMode;
  moduleSelection: Readonly<Record<string, boolean>>;
}

export function selectedModuleIds(selection: Readonly<Record<string, boolean>>): string[] {
  return protectionModules.filter((module) => selection[module.id] === true).map((module) => module.id);
}

export function stepListHtml(page: WizardPage): string {
  return setupSections
    .map((section, index) => {
      const state = index === page.stepIndex ? "active" : isSectionComplete(page, index) ? "complete" : "pending";
      const word = state === "active" ? "Active" : state === "complete" ? "Done" : "Pending";
      return `<li><button type="button" class="installer-step ${state}" data-installer-step-index="${index}">
  <span class="installer-step-number">${index + 1}</span>
  <span class="installer-step-copy"><strong>${escapeHtml(section.title)}</strong><small>${escapeHtml(section.subtitle)}</small></span>
  <span class="installer-step-state">${word}</span>
</button></li>`;
    })
    .join("");
}

function taskControlsHtml(task: SetupTask, page: WizardPage): string {
  const state = taskState(page, task);
  const action = taskNeedsAction(task, page.status)
    ? `<button type="button" class="btn btn-ghost installer-task-action" data-installer-task-action="${escapeHtml(task.id)}">${escapeHtml(task.actionLabel || "Open")}</button>`
    : "";
  if (task.completionMode === "automatic") {
    return `${action}<span class="installer-task-detection ${state}">${detectionLabel(task, page)}</span>`;
  }
  if (isDeferred(task, page.status)) return `${action}<span class="installer-task-detection">After Install</span>`;
  const word = state === "done" ? "Completed" : state === "skipped" ? "Skipped" : "Mark Complete";
  return `${action}<button type="button" class="btn btn-ghost installer-task-toggle" data-installer-task-toggle="${escapeHtml(task.id)}">${word}</button>`;
}

function summaryCardHtml(page: WizardPage): string {
  const pending = installStepPending(page);
  const selected = selectedModuleIds(page.moduleSelection);
  const finishing = !pending
    ? "Finishing setup opens Warderlyn and applies the selected desktop profile."
    : page.mode === "update"
      ? "Finishing setup installs the staged update, verifies macOS approvals, and then opens Warderlyn."
      : "Finishing setup installs Warderlyn, verifies macOS approvals, and then opens the desktop app.";
  const next = String(page.status?.next_required_action ?? "").trim();
  return `<li class="installer-summary-card">
  <h4>${pending ? "Ready to install Warderlyn" : "Ready to open Warderlyn"}</h4>
  <p>${selected.length} modules selected: ${escapeHtml(moduleTitles(selected))}.</p>
  <p>${finishing}</p>${next ? `\n  <p>Remaining native setup work: ${escapeHtml(next)}</p>` : ""}
</li>`;
}

export function checklistHtml(section: SetupSection, page: WizardPage): string {
  if (section.tasks.length === 0) return summaryCardHtml(page);
  return section.tasks
    .map(
      (task) => `<li class="installer-task ${taskState(page, task)}">
  <div class="installer-task-copy"><strong>${escapeHtml(task.title)}</strong><p>${escapeHtml(taskText(task, page))}</p></div>
  <div class="installer-task-controls">${taskControlsHtml(task, page)}</div>
</li>`,
    )
    .join("");
}

export function moduleListHtml(selection: Readonly<Record<string, boolean>>): string {
  return protectionModules
    .map(
      (module) => `<label class="installer-module${module.locked ? " locked" : ""}">
  <input type="checkbox" data-installer-module-id="${escapeHtml(module.id)}"${selection[module.id] ? " checked" : ""}${module.locked ? " disabled" : ""} />
  <span class="installer-module-copy"><strong>${escapeHtml(module.title)}</strong><small>${escapeHtml(module.detail)}</small>${module.recommended ? '<span class="installer-module-badge">Recommended</span>' : ""}</span>
</label>`,
    )
    .join("");
}
