import { afterEach, describe, expect, test } from "vitest";
import { sampleExpertise, sampleOnboarding } from "../../../ui/src/frame/fixtures";
import { $, text } from "./dashboard-harness";
import { settle } from "./support/page";
import { loadOpsDeck } from "./ops-harness";
import { hostile, injectedNodes, removeSuiteListeners } from "./suite-harness";

// Toast timers and listeners of one test must not act in the next.
afterEach(() => removeSuiteListeners());

const signedIn = { authGatePassed: true, authMethod: "credentials" };
const locked = { authGatePassed: false, authMethod: "locked" };

/** An expertise reply with incomplete onboarding, its onboarding object changed by `onboarding`. */
function expertiseReply(overrides: Record<string, unknown> = {}, onboarding: Record<string, unknown> = {}) {
  return sampleExpertise({
    onboarding_completed: false,
    onboarding_version: 0,
    onboarding: sampleOnboarding(onboarding),
    ...overrides,
  });
}

const value = (id: string) => ($(id) as HTMLInputElement).value;
const checked = (id: string) =>
  [...$(id).querySelectorAll<HTMLInputElement>("input")].filter((box) => box.checked).map((box) => box.value);
const modalShown = () => !$("desktop-onboarding-modal").hidden;

describe("onboarding version in the preferences", () => {
  test.each([
    ["a load takes a whole version", "load", 4, 4],
    ["a load never goes below 0", "load", -3, 0],
    ["a load cuts a fraction", "load", 2.7, 2],
    ["a load without a number falls to 0", "load", "5", 0],
    ["a level change without a number falls to 0", "level", undefined, 0],
    ["completing without a number keeps the previous", "complete", undefined, 9],
    ["completing takes the agent's version", "complete", 6, 6],
    ["a starter profile without a number keeps the previous", "profile", null, 9],
  ] as const)("%s", async (_case, flow, version, stored) => {
    const reply = expertiseReply({ onboarding_version: version });
    const page = await loadOpsDeck(
      {
        agent_get_expertise: expertiseReply({ onboarding_version: 9 }),
        agent_set_expertise: reply,
        agent_complete_onboarding: reply,
        agent_apply_profile: {
          profile_name: "X",
          expertise: { expertise_level: "expert", onboarding_version: version },
        },
      },
      { preferences: { ...signedIn, onboardingVersion: 9 } },
    );
    // The stored version is 9 and the onboarding is loaded before each flow runs.
    await page.expertise.loadExpertise();
    if (flow === "load") {
      page.bridge.replies.agent_get_expertise = reply;
      await page.expertise.loadExpertise();
    }
    if (flow === "level") await page.expertise.applyExpertiseLevel();
    if (flow === "complete") await page.onboarding.completeOnboarding();
    if (flow === "profile") {
      // The reload after the profile would take the agent's version again.
      page.bridge.replies.agent_get_expertise = new Error("offline");
      await page.expertise.applyStarterProfile();
    }
    expect(page.stored().onboardingVersion).toBe(stored);
  });
});

describe("implementation tools panel", () => {
  test("without an agent reply it shows the local level and enables every control group", async () => {
    const page = await loadOpsDeck(
      { agent_get_expertise: new Error("local-agent unavailable") },
      {
        preferences: { ...signedIn, expertiseLevel: "expert" },
      },
    );
    expect(await page.expertise.loadExpertise()).toBe(false);
    expect([text("expertise-state"), text("expertise-matrix"), text("starter-profiles-list")]).toEqual([
      "Expert • local only",
      "--",
      "--",
    ]);
    expect(($("mode-stealth") as HTMLButtonElement).disabled).toBe(false);
  });

  test("a reply fills the state, the level and the matrix line", async () => {
    const page = await loadOpsDeck({
      agent_get_expertise: expertiseReply({ expertise_level: "beginner", onboarding_version: 3 }),
    });
    await page.expertise.loadExpertise();
    expect([text("expertise-state"), text("expertise-matrix"), value("expertise-level")]).toEqual([
      "Beginner • onboarding pending • v3",
      "route visible • protection visible • blocking simplified • schedule simplified • accountability visible • diagnostics visible",
      "beginner",
    ]);
    expect(page.stored().expertiseLevel).toBe("beginner");
  });

  test("a catalogue of six lists the first four and fills an empty id field, but never a typed one", async () => {
    const ids = ["a-one", "b-two", "c-three", "d-four", "e-five", "f-six"];
    const page = await loadOpsDeck({ agent_profiles_catalog: { starter_profiles: ids.map((id) => ({ id })) } });
    await page.expertise.loadProfilesCatalog();
    expect([text("starter-profiles-list"), value("starter-profile-id")]).toEqual([
      "a-one, b-two, c-three, d-four",
      "a-one",
    ]);
    ($("starter-profile-id") as HTMLInputElement).value = "traveler-hardened";
    await page.expertise.loadProfilesCatalog();
    expect(value("starter-profile-id")).toBe("traveler-hardened");
  });

  const routeControls = [
    "mode-stealth",
    "mode-balanced",
    "mode-performance",
    "macro-fastest",
    "macro-random",
    "macro-relay",
  ];
  const protectionControls = ["killswitch", "dns"];
  const diagnosticsControls = [
    "ops-action-probe-btn",
    "ops-action-help-btn",
    "ops-action-diagnostics-btn",
    "ops-action-updates-btn",
    "ops-action-export-btn",
  ];
  const disabled = (ids: string[]) => ids.map((id) => ($(id) as HTMLButtonElement).disabled);

  test("the control matrix disables the groups it hides until a matrix without them or a failed load", async () => {
    const matrix = {
      route: "hidden",
      protection: "hidden",
      blocking: "hidden",
      schedule: "visible",
      accountability: "visible",
      diagnostics: "hidden",
    };
    const page = await loadOpsDeck({ agent_get_expertise: expertiseReply({ control_matrix: matrix }) });
    await page.expertise.loadExpertise();
    expect(disabled([...routeControls, ...protectionControls, ...diagnosticsControls]).every(Boolean)).toBe(true);
    expect(($("ops-action-session-btn") as HTMLButtonElement).disabled).toBe(false);

    page.bridge.replies.agent_get_expertise = expertiseReply({ control_matrix: { ...matrix, route: "simplified" } });
    await page.expertise.loadExpertise();
    expect(disabled(routeControls).some(Boolean)).toBe(false);
    expect(disabled(protectionControls).every(Boolean)).toBe(true);

    page.bridge.replies.agent_get_expertise = new Error("local-agent unavailable");
    await page.expertise.loadExpertise();
    expect(disabled([...routeControls, ...protectionControls, ...diagnosticsControls]).some(Boolean)).toBe(false);
  });

  test("the refresh button reports both loads", async () => {
    const page = await loadOpsDeck({}, { wire: true });
    $("expertise-refresh-btn").click();
    await settle();
    expect(text("notice")).toBe("Experience state refreshed.");
    page.bridge.replies.agent_profiles_catalog = new Error("local-agent unavailable");
    $("expertise-refresh-btn").click();
    await settle();
    expect([text("notice"), $("notice").dataset.tone]).toEqual(["Experience refresh failed.", "error"]);
  });

  test("applying a level sends it with the reset box and re-enables the button after a refusal", async () => {
    const page = await loadOpsDeck({ agent_set_expertise: new Error("bad_request: level") }, { wire: true });
    ($("expertise-level") as HTMLSelectElement).value = "expert";
    $("expertise-level").dispatchEvent(new Event("change"));
    ($("expertise-reset-recommended") as HTMLInputElement).checked = true;
    $("expertise-save-btn").click();
    await settle();
    const call = page.bridge.calls.find((entry) => entry.cmd === "agent_set_expertise");
    expect(call?.args).toEqual({ request: { level: "expert", reset_to_recommended: true } });
    expect([text("notice"), ($("expertise-save-btn") as HTMLButtonElement).disabled]).toEqual([
      "bad_request: level",
      false,
    ]);
    page.bridge.replies.agent_set_expertise = expertiseReply({ expertise_level: "expert" });
    $("expertise-save-btn").click();
    await settle();
    expect([text("notice"), text("expertise-state")]).toEqual([
      "Experience level set to Expert.",
      "Expert • onboarding pending • v0",
    ]);
  });

  test("a starter profile is applied with the stored level, then the expertise is reloaded", async () => {
    const page = await loadOpsDeck(
      {
        agent_apply_profile: {
          profile_id: "traveler-hardened",
          profile_name: "Traveler Hardened",
          expertise: { expertise_level: "expert", onboarding_completed: true, onboarding_version: 2 },
        },
      },
      { preferences: { ...signedIn, expertiseLevel: "beginner" }, wire: true },
    );
    ($("starter-profile-id") as HTMLInputElement).value = "  traveler-hardened ";
    $("apply-starter-profile-btn").click();
    await settle();
    const apply = page.bridge.calls.find((entry) => entry.cmd === "agent_apply_profile");
    expect(apply?.args).toEqual({ request: { profile_id: "traveler-hardened", expertise_level: "beginner" } });
    expect(page.bridge.names().at(-1)).toBe("agent_get_expertise");
    expect(text("notice")).toBe("Starter profile applied: Traveler Hardened.");
  });
});

describe("writes refuse to run while the gate is closed", () => {
  test.each([
    ["expertise-save-btn", "Authenticate first to change experience level."],
    ["apply-starter-profile-btn", "Authenticate first to apply starter profiles."],
    ["desktop-onboarding-save-btn", "Authenticate first to save onboarding."],
    ["desktop-onboarding-apply-btn", "Authenticate first to apply onboarding."],
  ])("%s", async (button, message) => {
    const page = await loadOpsDeck({}, { preferences: locked, wire: true });
    await page.expertise.loadExpertise();
    ($("starter-profile-id") as HTMLInputElement).value = "traveler-hardened";
    const before = page.bridge.calls.length;
    $(button).click();
    await settle();
    expect([text("notice"), $("notice").dataset.tone]).toEqual([message, "error"]);
    expect(page.bridge.calls.length).toBe(before);
  });
});

describe("onboarding modal", () => {
  test("a load with onboarding pending fills the questionnaire from the agent and shows it", async () => {
    const page = await loadOpsDeck({
      agent_get_expertise: expertiseReply(
        {},
        { profile: { ...(sampleOnboarding().profile as object), notes: "Keep it quiet" } },
      ),
    });
    await page.expertise.loadExpertise();
    expect(modalShown()).toBe(true);
    expect(
      [
        "desktop-onboarding-role-title",
        "desktop-onboarding-industry",
        "desktop-onboarding-notes",
        "desktop-onboarding-role-track",
        "desktop-onboarding-position-scope",
        "desktop-onboarding-assistance-style",
        "desktop-onboarding-expertise-level",
        "desktop-onboarding-primary-surface",
      ].map(value),
    ).toEqual([
      "Security engineer",
      "saas",
      "Keep it quiet",
      "developer",
      "individual_contributor",
      "guided",
      "guided",
      "desktop",
    ]);
    expect(
      [...$("desktop-onboarding-role-track").querySelectorAll("option")].map((option) => option.textContent),
    ).toEqual(["Individual", "Developer", "Security lead", "Founder"]);
    expect(checked("desktop-onboarding-goals")).toEqual(["incident_response", "developer_integrations"]);
    expect(checked("desktop-onboarding-surfaces")).toEqual(["desktop", "developer", "mobile"]);
    const chip = $("desktop-onboarding-qualifications").querySelector("label")!;
    expect([chip.className, chip.title, chip.querySelector("input")!.id]).toEqual([
      "desktop-onboarding-chip",
      "Ships software and integrations.",
      "desktop-onboarding-qualifications-0",
    ]);
    expect([
      text("desktop-onboarding-profile"),
      text("desktop-onboarding-modules"),
      text("desktop-onboarding-status"),
    ]).toEqual([
      "Family Desktop Balanced",
      "secure-vpn, device-diagnostics, memory-cleaner",
      "3/5 onboarding checks complete.",
    ]);
  });

  test("tips and demos: only desktop ones, at most three and two; agent markup stays text", async () => {
    const tip = (n: number, surface = "desktop") => ({ surface, title: `${hostile} tip ${n}`, body: `body ${n}` });
    const demo = (n: number, surface = "desktop") => ({
      surface,
      title: `demo ${n}`,
      summary: `${hostile} summary ${n}`,
    });
    const page = await loadOpsDeck({
      agent_get_expertise: expertiseReply(
        {},
        {
          recommendations: {
            recommended_profile_id: "",
            starter_modules: [],
            tooltips: [tip(1, "mobile"), tip(2), tip(3), tip(4), tip(5)],
            demos: [demo(1), demo(2, "web"), demo(3), demo(4)],
          },
          catalog: {
            ...(sampleOnboarding().catalog as object),
            goals: [{ value: "g", label: hostile, description: hostile }],
          },
        },
      ),
    });
    await page.expertise.loadExpertise();
    const cards = (id: string) =>
      [...$(id).querySelectorAll("article")].map((card) => card.querySelector("strong")!.textContent);
    expect(cards("desktop-onboarding-tooltips")).toEqual([2, 3, 4].map((n) => `${hostile} tip ${n}`));
    expect(cards("desktop-onboarding-demos")).toEqual(["demo 1", "demo 3"]);
    expect($("desktop-onboarding-goals").querySelector("span")!.textContent).toBe(hostile);
    expect([text("desktop-onboarding-profile"), text("desktop-onboarding-modules")]).toEqual([
      "Guided baseline",
      "secure-vpn",
    ]);
    expect(injectedNodes($("desktop-onboarding-modal"))).toEqual([]);
  });

  test("while it is open a load never re-fills what the user entered", async () => {
    const page = await loadOpsDeck();
    await page.expertise.loadExpertise();
    ($("desktop-onboarding-role-title") as HTMLInputElement).value = "Typed title";
    ($("desktop-onboarding-notes") as HTMLTextAreaElement).value = "Half a sentence";
    ($("desktop-onboarding-role-track") as HTMLSelectElement).value = "founder";
    $("desktop-onboarding-goals").querySelector<HTMLInputElement>("input")!.checked = true;
    page.bridge.replies.agent_get_expertise = expertiseReply({}, { checklist: [{ done: true }, { done: false }] });
    await page.expertise.loadExpertise();
    await page.sync.runBackendSync();
    expect(
      ["desktop-onboarding-role-title", "desktop-onboarding-notes", "desktop-onboarding-role-track"].map(value),
    ).toEqual(["Typed title", "Half a sentence", "founder"]);
    expect(checked("desktop-onboarding-goals")).toEqual([
      "protect_devices",
      "incident_response",
      "developer_integrations",
    ]);
    expect(text("desktop-onboarding-status")).toBe("1/2 onboarding checks complete.");
    // A load that fails meanwhile leaves the open modal and what it holds as they are.
    page.bridge.replies.agent_get_expertise = new Error("local-agent unavailable");
    await page.expertise.loadExpertise();
    page.bridge.replies.agent_get_expertise = expertiseReply();
    await page.expertise.loadExpertise();
    expect([modalShown(), value("desktop-onboarding-role-title")]).toEqual([true, "Typed title"]);
    // Closed and reopened, it shows the agent's draft again.
    $("desktop-onboarding-modal").hidden = true;
    page.onboarding.renderOnboardingModal();
    expect(value("desktop-onboarding-role-title")).toBe("Security engineer");
  });

  test.each([
    ["a checked primary surface is listed once", ["desktop", "mobile"], "desktop", ["desktop", "mobile"]],
    ["an unchecked primary surface is appended", ["mobile"], "web", ["mobile", "web"]],
    ["nothing checked", [], "developer", ["developer"]],
  ])("enabled_surfaces: %s", async (_case, boxes, primary, surfaces) => {
    const page = await loadOpsDeck();
    await page.expertise.loadExpertise();
    for (const box of $("desktop-onboarding-surfaces").querySelectorAll<HTMLInputElement>("input"))
      box.checked = boxes.includes(box.value);
    ($("desktop-onboarding-primary-surface") as HTMLSelectElement).value = primary;
    expect(page.onboarding.readOnboardingForm()!.enabled_surfaces).toEqual(surfaces);
  });

  test("the form is read trimmed; without onboarding state there is none", async () => {
    const page = await loadOpsDeck({ agent_get_expertise: new Error("offline") });
    expect(page.onboarding.readOnboardingForm()).toBeNull();
    page.bridge.replies.agent_get_expertise = expertiseReply();
    await page.expertise.loadExpertise();
    ($("desktop-onboarding-role-title") as HTMLInputElement).value = "  IT lead ";
    ($("desktop-onboarding-industry") as HTMLInputElement).value = " healthcare";
    expect(page.onboarding.readOnboardingForm()).toEqual({
      role_title: "IT lead",
      role_track: "developer",
      position_scope: "individual_contributor",
      industry: "healthcare",
      qualifications: ["developer"],
      goals: ["incident_response", "developer_integrations"],
      assistance_style: "guided",
      primary_surface: "desktop",
      enabled_surfaces: ["desktop", "developer", "mobile"],
      notes: "",
    });
  });

  test("applying needs a role title and a priority, and sends nothing without them", async () => {
    const page = await loadOpsDeck({}, { wire: true });
    await page.expertise.loadExpertise();
    for (const box of $("desktop-onboarding-goals").querySelectorAll<HTMLInputElement>("input")) box.checked = false;
    $("desktop-onboarding-apply-btn").click();
    await settle();
    expect(text("notice")).toBe("Add a role title and at least one priority before applying onboarding.");
    expect(page.bridge.names()).not.toContain("agent_complete_onboarding");
  });

  test("applying sends the form with the onboarding version, closes the modal and keeps it closed", async () => {
    const page = await loadOpsDeck(
      {
        agent_complete_onboarding: expertiseReply(
          { onboarding_completed: true, onboarding_version: 3 },
          { experience: { onboarding_completed: true } },
        ),
      },
      { wire: true },
    );
    await page.expertise.loadExpertise();
    ($("desktop-onboarding-expertise-level") as HTMLSelectElement).value = "expert";
    $("desktop-onboarding-apply-btn").click();
    await settle();
    const call = page.bridge.calls.find((entry) => entry.cmd === "agent_complete_onboarding");
    expect(call?.args).toEqual({
      request: {
        version: 3,
        expertise_level: "expert",
        profile: page.onboarding.readOnboardingForm(),
        apply_recommended_profile: true,
        source_surface: "desktop",
        current_step: "launch",
      },
    });
    expect([modalShown(), text("notice"), text("desktop-onboarding-status")]).toEqual([
      false,
      "Desktop onboarding applied.",
      "Desktop onboarding is applied.",
    ]);
    expect(page.stored()).toMatchObject({ onboardingCompleted: true, onboardingVersion: 3 });
    page.bridge.replies.agent_get_expertise = page.bridge.replies.agent_complete_onboarding;
    await page.sync.runBackendSync();
    expect(modalShown()).toBe(false);
  });

  test("a draft is saved with the form and the reply becomes the onboarding state; Later hides the modal", async () => {
    const saved = sampleOnboarding({ checklist: [{ done: true }] });
    const page = await loadOpsDeck({ agent_save_onboarding_profile: saved }, { wire: true });
    await page.expertise.loadExpertise();
    ($("desktop-onboarding-role-title") as HTMLInputElement).value = "Founder";
    $("desktop-onboarding-save-btn").click();
    await settle();
    const call = page.bridge.calls.find((entry) => entry.cmd === "agent_save_onboarding_profile");
    expect(call?.args).toEqual({
      request: {
        profile: expect.objectContaining({ role_title: "Founder" }),
        source_surface: "desktop",
        current_step: "launch",
      },
    });
    expect([text("notice"), text("desktop-onboarding-status"), value("desktop-onboarding-role-title")]).toEqual([
      "Desktop onboarding draft saved.",
      "1/1 onboarding checks complete.",
      "Founder",
    ]);
    $("desktop-onboarding-close-btn").click();
    expect(modalShown()).toBe(false);
    $("onboarding-complete-btn").click();
    expect(modalShown()).toBe(true);
  });

  test("it opens by itself only while the gate is open, and not again once put off with Later", async () => {
    const page = await loadOpsDeck({}, { preferences: locked, wire: true });
    await page.expertise.loadExpertise();
    expect(modalShown()).toBe(false);
    Object.assign(page.prefs(), signedIn);
    await page.sync.runBackendSync();
    expect(modalShown()).toBe(true);
    $("desktop-onboarding-close-btn").click();
    await page.sync.runBackendSync();
    await page.expertise.loadExpertise();
    expect(modalShown()).toBe(false);
    $("onboarding-complete-btn").click();
    expect(modalShown()).toBe(true);
  });

  test("review without a loaded onboarding asks for a sync first", async () => {
    await loadOpsDeck({}, { wire: true });
    $("onboarding-complete-btn").click();
    expect([text("notice"), modalShown()]).toEqual(["Refresh backend sync first to load onboarding.", false]);
  });
});
