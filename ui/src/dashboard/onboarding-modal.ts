// The desktop onboarding modal: a questionnaire whose options, recommendations, tips and demos
// come from the agent, saved as a draft or applied. A load while the modal is open refreshes what
// it shows but never re-fills its fields, so what the user is typing survives every sync.
import { writeChildren, writeText } from "../frame/element-text";
import { invokeCommand } from "../frame/command-client";
import { requireElement } from "../frame/elements";
import { hooks, onWire, provide } from "../frame/hooks";
import { closeLayerOf, openLayer } from "../frame/modal-layers";
import { showToast } from "../frame/notice";
import { isAuthGateOpen, sanitizeExpertiseLevel } from "../frame/preferences";
import { errorText, member } from "../frame/text";
import {
  applyExpertiseReply,
  asList,
  asObject,
  expertiseState,
  starterProfileLabel,
  withButtonDisabled,
} from "./ops-state";

export interface OnboardingProfile {
  role_title: string;
  role_track: string;
  position_scope: string;
  industry: string;
  qualifications: string[];
  goals: string[];
  assistance_style: string;
  primary_surface: string;
  enabled_surfaces: string[];
  notes: string;
}

interface Option {
  value: string;
  label: string;
  description: string;
}

const fieldIds = {
  roleTitle: "desktop-onboarding-role-title",
  industry: "desktop-onboarding-industry",
  notes: "desktop-onboarding-notes",
  roleTrack: "desktop-onboarding-role-track",
  positionScope: "desktop-onboarding-position-scope",
  assistanceStyle: "desktop-onboarding-assistance-style",
  expertiseLevel: "desktop-onboarding-expertise-level",
  primarySurface: "desktop-onboarding-primary-surface",
  qualifications: "desktop-onboarding-qualifications",
  goals: "desktop-onboarding-goals",
  surfaces: "desktop-onboarding-surfaces",
} as const;

const modal = () => requireElement("desktop-onboarding-modal");
const field = (id: string) => requireElement<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>(id);
const text = (value: unknown) => (typeof value === "string" ? value : "");

function options(list: unknown): Option[] {
  return asList(list).map((entry) => ({
    value: text(member(entry, "value")),
    label: text(member(entry, "label")),
    description: text(member(entry, "description")),
  }));
}

function textList(value: unknown): string[] {
  return asList(value).filter((entry): entry is string => typeof entry === "string");
}

/** Set once the user closes the modal with "Later"; until the next start only a click reopens it. */
let putOff = false;

function putOffOnboarding(): void {
  putOff = true;
  setOnboardingModalVisible(false);
}

export function setOnboardingModalVisible(visible: boolean): void {
  const element = modal();
  element.hidden = !visible;
  if (visible) openLayer(element, { level: 180, onEscape: putOffOnboarding });
  else closeLayerOf(element);
}

/**
 * A load found onboarding pending. The modal opens by itself only once the gate is open (its
 * writes need a session, and it would otherwise cover the sign-in) and only until the user puts
 * it off: loads run every few seconds, and "Later" has to mean later.
 */
export function promptOnboarding(): void {
  if (putOff || !isAuthGateOpen()) return;
  setOnboardingModalVisible(true);
}

function fillSelect(id: string, choices: Option[], selected: unknown): void {
  const select = requireElement<HTMLSelectElement>(id);
  writeChildren(
    select,
    choices.map((choice) => {
      const option = document.createElement("option");
      option.value = choice.value;
      option.textContent = choice.label;
      return option;
    }),
  );
  // As freshly built options would be: the given choice, else the first.
  const index = choices.findIndex((choice) => choice.value === selected);
  select.selectedIndex = index >= 0 ? index : choices.length > 0 ? 0 : -1;
}

function fillChips(id: string, choices: Option[], checked: string[]): void {
  const chips = requireElement(id);
  writeChildren(
    chips,
    choices.map((choice, index) => {
      const chip = document.createElement("label");
      chip.className = "desktop-onboarding-chip";
      chip.title = choice.description;
      const box = document.createElement("input");
      box.type = "checkbox";
      box.id = `${id}-${index}`;
      box.value = choice.value;
      const label = document.createElement("span");
      label.textContent = choice.label;
      chip.append(box, label);
      return chip;
    }),
  );
  for (const box of chips.querySelectorAll<HTMLInputElement>("input[type=checkbox]"))
    box.checked = checked.includes(box.value);
}

function fillCards(id: string, entries: unknown[], body: "body" | "summary", count: number): void {
  const shown = entries.filter((entry) => member(entry, "surface") === "desktop").slice(0, count);
  writeChildren(
    requireElement(id),
    shown.map((entry) => {
      const card = document.createElement("article");
      const title = document.createElement("strong");
      title.textContent = text(member(entry, "title"));
      const paragraph = document.createElement("p");
      paragraph.textContent = text(member(entry, body));
      card.append(title, paragraph);
      return card;
    }),
  );
}

function fillFields(onboarding: unknown): void {
  const profile = member(onboarding, "profile");
  const catalog = member(onboarding, "catalog");
  const recommendations = member(onboarding, "recommendations");
  field(fieldIds.roleTitle).value = text(member(profile, "role_title"));
  field(fieldIds.industry).value = text(member(profile, "industry"));
  field(fieldIds.notes).value = text(member(profile, "notes"));
  field(fieldIds.expertiseLevel).value = sanitizeExpertiseLevel(member(recommendations, "recommended_expertise"));
  fillSelect(fieldIds.roleTrack, options(member(catalog, "role_tracks")), member(profile, "role_track"));
  fillSelect(fieldIds.positionScope, options(member(catalog, "position_scopes")), member(profile, "position_scope"));
  fillSelect(
    fieldIds.assistanceStyle,
    options(member(catalog, "assistance_styles")),
    member(profile, "assistance_style"),
  );
  fillSelect(fieldIds.primarySurface, options(member(catalog, "surfaces")), member(profile, "primary_surface"));
  fillChips(
    fieldIds.qualifications,
    options(member(catalog, "qualifications")),
    textList(member(profile, "qualifications")),
  );
  fillChips(fieldIds.goals, options(member(catalog, "goals")), textList(member(profile, "goals")));
  fillChips(fieldIds.surfaces, options(member(catalog, "surfaces")), textList(member(profile, "enabled_surfaces")));
}

export function renderOnboardingModal(): void {
  const onboarding = expertiseState.onboardingState;
  if (!onboarding) {
    setOnboardingModalVisible(false);
    return;
  }
  if (modal().hidden) fillFields(onboarding);
  const recommendations = member(onboarding, "recommendations");
  writeText(
    requireElement("desktop-onboarding-profile"),
    starterProfileLabel(member(recommendations, "recommended_profile_id")),
  );
  const modules = textList(member(recommendations, "starter_modules"));
  writeText(requireElement("desktop-onboarding-modules"), modules.length > 0 ? modules.join(", ") : "secure-vpn");
  fillCards("desktop-onboarding-tooltips", asList(member(recommendations, "tooltips")), "body", 3);
  fillCards("desktop-onboarding-demos", asList(member(recommendations, "demos")), "summary", 2);
  const checklist = asList(member(onboarding, "checklist"));
  const done = checklist.filter((entry) => member(entry, "done") === true).length;
  writeText(
    requireElement("desktop-onboarding-status"),
    member(member(onboarding, "experience"), "onboarding_completed") === true
      ? "Desktop onboarding is applied."
      : `${done}/${checklist.length} onboarding checks complete.`,
  );
}

function checkedValues(id: string): string[] {
  return [...requireElement(id).querySelectorAll<HTMLInputElement>("input[type=checkbox]")]
    .filter((box) => box.checked)
    .map((box) => box.value.trim());
}

export function readOnboardingForm(): OnboardingProfile | null {
  if (!expertiseState.onboardingState) return null;
  const value = (id: string) => field(id).value.trim();
  const primary = value(fieldIds.primarySurface);
  const surfaces = [...checkedValues(fieldIds.surfaces), ...(primary ? [primary] : [])];
  return {
    role_title: value(fieldIds.roleTitle),
    role_track: value(fieldIds.roleTrack),
    position_scope: value(fieldIds.positionScope),
    industry: value(fieldIds.industry),
    qualifications: checkedValues(fieldIds.qualifications),
    goals: checkedValues(fieldIds.goals),
    assistance_style: value(fieldIds.assistanceStyle),
    primary_surface: primary,
    enabled_surfaces: surfaces.filter((surface, index) => surfaces.indexOf(surface) === index),
    notes: value(fieldIds.notes),
  };
}

/** The form for a write, or null after telling why there is none (gate closed, nothing loaded). */
function formForWrite(closedGateMessage: string): OnboardingProfile | null {
  if (!isAuthGateOpen()) {
    showToast(closedGateMessage, "error");
    return null;
  }
  const profile = readOnboardingForm();
  if (!profile) showToast("Onboarding state is not loaded yet.", "error");
  return profile;
}

export async function saveOnboardingDraft(): Promise<void> {
  const profile = formForWrite("Authenticate first to save onboarding.");
  if (!profile) return;
  await withButtonDisabled("desktop-onboarding-save-btn", async () => {
    try {
      const reply = await invokeCommand("agent_save_onboarding_profile", {
        request: { profile, source_surface: "desktop", current_step: "launch" },
      });
      expertiseState.onboardingState = asObject(reply);
    } catch (error) {
      showToast(errorText(error, "Failed to save onboarding draft."), "error");
      return;
    }
    renderOnboardingModal();
    showToast("Desktop onboarding draft saved.");
  });
}

/** A version the agent's record can carry: a whole number from 0, else none. */
function requestVersion(value: unknown): number | null {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : null;
}

export async function completeOnboarding(): Promise<void> {
  const profile = formForWrite("Authenticate first to apply onboarding.");
  if (!profile) return;
  if (profile.role_title === "" || profile.goals.length === 0) {
    showToast("Add a role title and at least one priority before applying onboarding.", "error");
    return;
  }
  const expertiseLevel = sanitizeExpertiseLevel(field(fieldIds.expertiseLevel).value);
  await withButtonDisabled("desktop-onboarding-apply-btn", async () => {
    try {
      const reply = await invokeCommand("agent_complete_onboarding", {
        request: {
          version: requestVersion(member(expertiseState.onboardingState, "version")),
          expertise_level: expertiseLevel,
          profile,
          apply_recommended_profile: true,
          source_surface: "desktop",
          current_step: "launch",
        },
      });
      applyExpertiseReply(reply, true);
    } catch (error) {
      showToast(errorText(error, "Failed to apply desktop onboarding."), "error");
      return;
    }
    hooks.renderExpertisePanel?.();
    renderOnboardingModal();
    hooks.renderOpsDeck?.();
    setOnboardingModalVisible(false);
    showToast("Desktop onboarding applied.");
  });
}

function reviewOnboarding(): void {
  if (!expertiseState.onboardingState) {
    showToast("Refresh backend sync first to load onboarding.", "error");
    return;
  }
  renderOnboardingModal();
  setOnboardingModalVisible(true);
}

provide({ promptOnboarding, renderOnboardingModal });

onWire(() => {
  const click = (id: string, action: () => unknown) =>
    requireElement(id).addEventListener("click", () => void action());
  click("onboarding-complete-btn", reviewOnboarding);
  click("desktop-onboarding-close-btn", putOffOnboarding);
  click("desktop-onboarding-save-btn", saveOnboardingDraft);
  click("desktop-onboarding-apply-btn", completeOnboarding);
});
