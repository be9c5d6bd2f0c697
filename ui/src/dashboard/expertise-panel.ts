// The "Implementation tools" sub-panel: the agent's expertise profile (level, control matrix,
// starter profiles), its two loads, which every back-end sync runs, and the level and starter
// profile writes. The control matrix disables the dashboard's control groups it hides.
import { writeText } from "../frame/element-text";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { showToast } from "../frame/notice";
import {
  desktopPreferences as prefs,
  isAuthGateOpen,
  sanitizeExpertiseLevel,
  savePreferences,
} from "../frame/preferences";
import { errorText, member, titleCase } from "../frame/text";
import {
  adoptExperience,
  applyExpertiseReply,
  asList,
  asObject,
  expertiseState,
  withButtonDisabled,
} from "./ops-state";
import { drawWhenSeen } from "../frame/page-sight";

const matrixGroups = ["route", "protection", "blocking", "schedule", "accountability", "diagnostics"] as const;

/** The controls each hideable group of the matrix disables. */
const matrixControls: Record<"route" | "protection" | "diagnostics", readonly string[]> = {
  route: ["mode-stealth", "mode-balanced", "mode-performance", "macro-fastest", "macro-random", "macro-relay"],
  protection: ["killswitch", "dns"],
  diagnostics: [
    "ops-action-probe-btn",
    "ops-action-help-btn",
    "ops-action-diagnostics-btn",
    "ops-action-updates-btn",
    "ops-action-export-btn",
  ],
};

export function controlMatrixText(matrix: unknown): string {
  return matrixGroups.map((group) => `${group} ${String(member(matrix, group) ?? "")}`).join(" • ");
}

/** Without a matrix every group counts as visible. */
export function applyControlMatrix(matrix: unknown): void {
  for (const [group, ids] of Object.entries(matrixControls)) {
    const hidden = member(matrix, group) === "hidden";
    for (const id of ids) requireElement<HTMLButtonElement | HTMLInputElement>(id).disabled = hidden;
  }
}

function starterProfileIds(): string[] {
  return asList(member(expertiseState.profilesCatalogSnapshot, "starter_profiles"))
    .map((profile) => member(profile, "id"))
    .filter((id): id is string => typeof id === "string" && id !== "");
}

export function renderExpertisePanel(): void {
  drawWhenSeen(drawExpertisePanel);
}

function drawExpertisePanel(): void {
  requireElement<HTMLSelectElement>("expertise-level").value = sanitizeExpertiseLevel(prefs.expertiseLevel);
  const ids = starterProfileIds();
  const list = requireElement("starter-profiles-list");
  if (ids.length > 0) {
    writeText(list, ids.slice(0, 4).join(", "));
    const field = requireElement<HTMLInputElement>("starter-profile-id");
    if (field.value.trim() === "") field.value = ids[0]!;
  } else {
    writeText(list, "--");
  }
  const snapshot = expertiseState.expertiseSnapshot;
  const state = requireElement("expertise-state");
  const matrix = requireElement("expertise-matrix");
  if (!snapshot) {
    writeText(state, `${titleCase(prefs.expertiseLevel)} • local only`);
    writeText(matrix, "--");
    applyControlMatrix(null);
    return;
  }
  const level = titleCase(String(snapshot.expertise_level ?? ""));
  const onboarding = snapshot.onboarding_completed === true ? "complete" : "pending";
  writeText(state, `${level} • onboarding ${onboarding} • v${String(snapshot.onboarding_version ?? 0)}`);
  writeText(matrix, controlMatrixText(snapshot.control_matrix));
  applyControlMatrix(snapshot.control_matrix);
}

export async function loadExpertise(): Promise<boolean> {
  let reply: unknown;
  try {
    reply = await invokeCommand("agent_get_expertise");
  } catch {
    expertiseState.expertiseSnapshot = null;
    // What the user is typing into the open modal outlives an agent that missed one sync.
    if (requireElement("desktop-onboarding-modal").hidden) expertiseState.onboardingState = null;
    renderExpertisePanel();
    hooks.renderOnboardingModal?.();
    return false;
  }
  applyExpertiseReply(reply, false);
  requireElement<HTMLSelectElement>("expertise-level").value = prefs.expertiseLevel;
  renderExpertisePanel();
  hooks.renderOnboardingModal?.();
  const onboarding = expertiseState.onboardingState;
  if (onboarding && member(member(onboarding, "experience"), "onboarding_completed") === false) {
    hooks.promptOnboarding?.();
  }
  hooks.renderOpsDeck?.();
  return true;
}

export async function loadProfilesCatalog(): Promise<boolean> {
  let ok = true;
  try {
    expertiseState.profilesCatalogSnapshot = asObject(await invokeCommand("agent_profiles_catalog"));
  } catch {
    expertiseState.profilesCatalogSnapshot = null;
    ok = false;
  }
  renderExpertisePanel();
  return ok;
}

export async function applyExpertiseLevel(): Promise<void> {
  if (!isAuthGateOpen()) {
    showToast("Authenticate first to change experience level.", "error");
    return;
  }
  const level = sanitizeExpertiseLevel(requireElement<HTMLSelectElement>("expertise-level").value);
  const reset = requireElement<HTMLInputElement>("expertise-reset-recommended").checked;
  await withButtonDisabled("expertise-save-btn", async () => {
    try {
      const reply = await invokeCommand("agent_set_expertise", {
        request: { level, reset_to_recommended: reset },
      });
      applyExpertiseReply(reply, false);
    } catch (error) {
      showToast(errorText(error, "Failed to set experience level."), "error");
      return;
    }
    renderExpertisePanel();
    hooks.renderOnboardingModal?.();
    hooks.renderOpsDeck?.();
    showToast(`Experience level set to ${titleCase(level)}.`);
  });
}

export async function applyStarterProfile(): Promise<void> {
  if (!isAuthGateOpen()) {
    showToast("Authenticate first to apply starter profiles.", "error");
    return;
  }
  const id = requireElement<HTMLInputElement>("starter-profile-id").value.trim();
  if (!id) {
    showToast("Enter a starter profile ID first.", "error");
    return;
  }
  await withButtonDisabled("apply-starter-profile-btn", async () => {
    let reply: unknown;
    try {
      reply = await invokeCommand("agent_apply_profile", {
        request: { profile_id: id, expertise_level: sanitizeExpertiseLevel(prefs.expertiseLevel) },
      });
    } catch (error) {
      showToast(errorText(error, "Failed to apply starter profile."), "error");
      return;
    }
    adoptExperience(member(reply, "expertise"), true);
    savePreferences();
    await loadExpertise();
    showToast(`Starter profile applied: ${String(member(reply, "profile_name") ?? "")}.`);
  });
}

async function refreshExperience(): Promise<void> {
  const expertise = await loadExpertise();
  const catalog = await loadProfilesCatalog();
  if (expertise && catalog) showToast("Experience state refreshed.");
  else showToast("Experience refresh failed.", "error");
}

provide({ renderExpertisePanel, loadExpertise, loadProfilesCatalog });

onWire(() => {
  requireElement<HTMLSelectElement>("expertise-level").addEventListener("change", (event) => {
    prefs.expertiseLevel = sanitizeExpertiseLevel((event.target as HTMLSelectElement).value);
    savePreferences();
    renderExpertisePanel();
    hooks.renderOpsDeck?.();
  });
  requireElement("expertise-refresh-btn").addEventListener("click", () => void refreshExperience());
  requireElement("expertise-save-btn").addEventListener("click", () => void applyExpertiseLevel());
  requireElement("apply-starter-profile-btn").addEventListener("click", () => void applyStarterProfile());
});
