// The setup wizard: entry, what the status makes of the tasks, navigation, the task buttons, the
// module choice, and Finish with its install, verification and return to open approvals.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Reply } from "./support/page";
import {
  $,
  card,
  clickButton,
  loadInstaller,
  pass,
  statusRecord,
  targetPath,
  withBuildMode,
  wizard,
  type Installer,
} from "./installer-harness";

const build = vi.hoisted(() => ({ mode: "installer" as "installer" | "uninstaller" | "desktop" }));
vi.mock("../../../ui/src/frame/preferences", async (importOriginal) =>
  withBuildMode(await importOriginal<Record<string, unknown>>(), build),
);

beforeEach(() => {
  build.mode = "installer";
});

afterEach(() => vi.useRealTimers());

const never = () => new Promise(() => {});
const installed = statusRecord({ installed: true });

async function enter(replies: Record<string, Reply> = {}, options = {}): Promise<Installer> {
  const installer = await loadInstaller(replies, options);
  installer.wizard.wireSetupWizard();
  void installer.status.enterSetupWizard();
  await pass();
  return installer;
}

const next = () => clickButton("#installer-next-btn");
const goTo = (index: number) => clickButton(`[data-installer-step-index="${index}"]`);

describe("entering", () => {
  test("locks the window, shows the installer stage and runs the bootstrap once", async () => {
    const installer = await enter();
    expect(installer.calls("installer_enter_setup_window")).toHaveLength(1);
    expect([card().shown, installer.frameState.authStage, wizard().shown]).toEqual([false, "installer", true]);
    expect(wizard().status).toBe("Prepared macOS components were verified.");
    void installer.status.enterSetupWizard();
    await pass();
    expect(installer.calls("installer_bootstrap_native_components")).toHaveLength(1);
    expect(installer.calls("installer_query_native_setup_status")).toHaveLength(3);
  });

  test("a window that cannot be locked only shows a notice", async () => {
    await enter({ installer_enter_setup_window: new Error("") });
    expect([$("notice").textContent, $("notice").dataset.tone, wizard().shown]).toEqual([
      "Unable to lock the setup window.",
      "error",
      true,
    ]);
  });

  test("before any status: one section of five done, the Full Disk Access task deferred", async () => {
    await enter({ installer_query_native_setup_status: never, installer_bootstrap_native_components: never });
    expect(wizard()).toMatchObject({
      tag: "Step 1 of 6",
      title: "Preparation",
      progress: "1 / 5 setup sections done 20%",
      steps: ["active", "pending", "complete", "pending", "pending", "pending"],
      disabled: { back: true, skip: false, next: false },
      next: "Next",
    });
    expect(wizard().tasks).toEqual([
      {
        id: "prep-health-check",
        state: "pending",
        text: "Checks payload readiness now, then re-checks local services after installation.",
        controls: ["Run Checks", "Auto-check"],
      },
    ]);
  });
});

describe("the status and the tasks", () => {
  test("before installation staged parts are queued and the approvals wait for the install", async () => {
    await enter();
    expect(wizard().progress).toBe("4 / 5 setup sections done 80%");
    goTo(1);
    expect(wizard().tasks.map((task) => [task.state, task.controls])).toEqual([
      ["done", ["Queued"]],
      ["done", ["Queued"]],
    ]);
    goTo(3);
    expect(wizard().tasks.map((task) => task.controls)).toEqual([["After Install"], ["Queued"]]);
  });

  test("after installation the two approvals need Mark Complete or Skip Step", async () => {
    await enter({ installer_query_native_setup_status: installed });
    goTo(2);
    expect(wizard().tasks[0]).toMatchObject({ state: "pending", controls: ["Review Access", "Mark Complete"] });
    next();
    expect(wizard().error).toBe("Complete all tasks in this step or use Skip Step.");
    clickButton("[data-installer-task-toggle='performance-full-disk']");
    expect(wizard().tasks[0]).toMatchObject({ state: "done", controls: ["Review Access", "Completed"] });
    clickButton("[data-installer-task-toggle='performance-full-disk']");
    expect(wizard().tasks[0]?.state).toBe("pending");
    clickButton("#installer-skip-btn");
    expect(wizard().title).toBe("Privacy");
    goTo(2);
    expect(wizard().tasks[0]).toMatchObject({ state: "skipped", controls: ["Review Access", "Skipped"] });
  });

  test("a status or bootstrap reply clears an earlier error, not Next's check shown while it was on its way", async () => {
    const installer = await enter({ installer_query_native_setup_status: installed });
    goTo(2);
    const held: ((reply: unknown) => void)[] = [];
    const hold = () => new Promise((resolve) => held.push(resolve));
    installer.bridge.replies.installer_query_native_setup_status = hold;
    installer.bridge.replies.installer_bootstrap_native_components = hold;
    window.dispatchEvent(new Event("focus"));
    void installer.status.bootstrapNativeComponents();
    await pass();
    next();
    const check = "Complete all tasks in this step or use Skip Step.";
    expect(wizard().error).toBe(check);
    installer.bridge.replies.installer_query_native_setup_status = installed;
    for (const release of held.splice(0)) release(installed);
    await pass();
    expect(wizard().error).toBe(check);
    // A status asked after the check, as returning to the window asks one, clears it.
    window.dispatchEvent(new Event("focus"));
    await pass();
    expect(wizard().error).toBeNull();
  });

  test("a skipped automatic task returns to pending at the next status", async () => {
    const installer = await enter({
      installer_query_native_setup_status: statusRecord({ installed: true, unmet: ["tunnel_extension"] }),
    });
    goTo(1);
    clickButton("#installer-skip-btn");
    goTo(1);
    expect(wizard().tasks.map((task) => task.state)).toEqual(["skipped", "done"]);
    window.dispatchEvent(new Event("focus"));
    await pass();
    expect(wizard().tasks.map((task) => task.state)).toEqual(["pending", "done"]);
    expect(installer.calls("installer_query_native_setup_status").length).toBeGreaterThan(2);
  });

  test("a failed status query keeps the tasks, offers the buttons and names the error on manual tasks", async () => {
    await enter({ installer_query_native_setup_status: new Error("agent unavailable") });
    goTo(3);
    expect(wizard().tasks).toEqual([
      {
        id: undefined,
        state: "pending",
        text: "Approve certificate trust only if Keychain Access or System Settings asks for it after installation. agent unavailable",
        controls: ["After Install"],
      },
      {
        id: "privacy-content-filter",
        state: "pending",
        text: "Open the approval panel only if Warderlyn's content filters still need approval after installation.",
        controls: ["Review Filters", "Auto-check"],
      },
    ]);
  });

  test("check details reach the page as text, never as markup", async () => {
    await enter({
      installer_query_native_setup_status: statusRecord({
        installed: true,
        unmet: ["login_item"],
        details: { login_item: '<img src=x onerror="alert(1)">' },
      }),
    });
    goTo(1);
    expect(document.querySelector("#installer-checklist img")).toBeNull();
    expect(wizard().tasks[0]?.text).toContain('<img src=x onerror="alert(1)">');
  });

  test("focus refreshes the status only while the installer stage is shown", async () => {
    const installer = await loadInstaller();
    installer.wizard.wireSetupWizard();
    window.dispatchEvent(new Event("focus"));
    await pass();
    expect(installer.calls("installer_query_native_setup_status")).toHaveLength(0);
  });
});

describe("navigation", () => {
  test("Next walks the sections; on Identity it reaches Finish, where Skip Step is off", async () => {
    await enter();
    for (const title of ["Security", "Performance", "Privacy", "Identity", "Finish"]) {
      next();
      expect(wizard().title).toBe(title);
    }
    expect(wizard()).toMatchObject({ tag: "Step 6 of 6", next: "Finish Setup", disabled: { skip: true, back: false } });
    clickButton("#installer-back-btn");
    expect([wizard().title, wizard().disabled.skip]).toEqual(["Identity", true]);
  });
});

describe("task buttons", () => {
  test("Run Checks refreshes the agent, gateway, platform and status in order", async () => {
    const installer = await enter({ installer_query_native_setup_status: installed });
    const order: string[] = [];
    installer.hooks.refreshAgentStatus = async () => void order.push("agent");
    installer.hooks.runBackendSync = async () => void order.push("sync");
    installer.bridge.calls.length = 0;
    clickButton("[data-installer-task-action='prep-health-check']");
    await pass();
    expect(order).toEqual(["agent", "sync"]);
    expect(installer.bridge.names().filter((name) => name !== "set_tray_tooltip")).toEqual([
      "gateway_health",
      "platform_status",
      "installer_query_native_setup_status",
    ]);
    expect([wizard().status, wizard().error]).toEqual(["Environment checks passed.", null]);
  });

  test("Run Checks names what is missing when the environment is not ready", async () => {
    await enter({
      installer_query_native_setup_status: statusRecord({
        installed: true,
        unmet: ["gateway"],
        next: "Restore gateway reachability.",
      }),
    });
    clickButton("[data-installer-task-action='prep-health-check']");
    await pass();
    expect([wizard().status, wizard().error]).toEqual([
      "Environment check incomplete.",
      "Restore gateway reachability.",
    ]);
  });

  test("a review opens its panel only while needed and re-checks 250 ms later", async () => {
    let status = statusRecord({ installed: true, unmet: ["tunnel_extension"] });
    const installer = await enter({ installer_query_native_setup_status: () => status });
    goTo(1);
    clickButton("[data-installer-task-action='security-network-extension']");
    await pass();
    expect(installer.calls("installer_open_target").map((call) => call.args)).toEqual([
      { target: "login_items_extensions" },
    ]);
    expect(wizard().status).toBe(
      "System panel opened. Approve the setting only if Warderlyn still appears as pending, then return so the installer can re-check it.",
    );
    status = installed;
    const queries = installer.calls("installer_query_native_setup_status").length;
    await pass(250);
    expect(installer.calls("installer_query_native_setup_status")).toHaveLength(queries + 1);
    expect(wizard().tasks[0]).toMatchObject({ state: "done", controls: ["Detected"] });
  });

  test.each([
    ["a failure", new Error(""), "Unable to open the requested system panel."],
    ["its text", new Error("System Settings is unavailable"), "System Settings is unavailable"],
  ])("a panel that cannot be opened shows %s on the error line", async (_, reply, shown) => {
    await enter({
      installer_query_native_setup_status: statusRecord({ installed: true, unmet: ["filter_data_provider"] }),
      installer_open_target: reply,
    });
    goTo(1);
    clickButton("[data-installer-task-action='security-smart-firewall']");
    await pass();
    expect(wizard().error).toBe(shown);
  });
});

describe("the module choice", () => {
  test("a locked module cannot be cleared; the others follow their boxes", async () => {
    await enter();
    goTo(4);
    const box = (id: string) => document.querySelector<HTMLInputElement>(`[data-installer-module-id="${id}"]`)!;
    expect([box("vpn_core").disabled, box("resilience_ai").checked]).toEqual([true, false]);
    box("vpn_core").checked = false;
    box("vpn_core").dispatchEvent(new Event("change", { bubbles: true }));
    expect(box("vpn_core").checked).toBe(true);
    box("resilience_ai").click();
    box("threat_rampart").click();
    goTo(5);
    expect(wizard().summary[1]).toBe(
      "5 modules selected: Secure Routing Core, Privacy Guard, Identity Monitor, Performance Optimizer, Resilience AI.",
    );
  });

  test.each([
    [
      "nothing optional",
      ["vpn_core"],
      { prefs: "full", dns: false, filter: "off", lock: true, reroute: false, relay: false },
    ],
    [
      "threat rampart keeps a chosen filter depth",
      ["vpn_core", "threat_rampart"],
      { prefs: "full", dns: true, filter: "full", lock: true, reroute: false, relay: false },
    ],
    [
      "threat rampart raises an off filter to malware",
      ["vpn_core", "threat_rampart", "privacy_guard", "resilience_ai"],
      { prefs: "off", dns: true, filter: "malware", lock: true, reroute: true, relay: true },
    ],
  ] as const)("%s", async (_, modules, expected) => {
    build.mode = "desktop";
    const installer = await loadInstaller(
      {},
      { preferences: { netrampartMode: expected.prefs, businessModules: modules } },
    );
    const rendered: string[] = [];
    installer.hooks.renderFeatureCard = () => void rendered.push("feature");
    installer.hooks.renderRouteIntel = () => void rendered.push("intel");
    installer.hooks.setModuleSelection?.([...modules]);
    const { finishSetup } = await import("../../../ui/src/installer/finish");
    await finishSetup();
    const prefs = installer.prefs();
    const stored = JSON.parse(window.localStorage.getItem("warderlyn.desktop.preferences.v2")!);
    expect(stored.businessModules).toEqual(modules);
    expect({
      dns: prefs.enableDns,
      filter: prefs.netrampartMode,
      lock: prefs.enableKillswitch,
      reroute: prefs.autoReroute,
      relay: prefs.secureCore,
    }).toEqual({
      dns: expected.dns,
      filter: expected.filter,
      lock: expected.lock,
      reroute: expected.reroute,
      relay: expected.relay,
    });
    expect([($("dns") as HTMLInputElement).checked, ($("auto-reroute") as HTMLInputElement).checked]).toEqual([
      expected.dns,
      expected.reroute,
    ]);
    expect(rendered).toEqual(["feature", "intel"]);
    expect([wizard().status, $("auth-gate").hidden]).toEqual(["Setup complete.", true]);
  });
});

describe("Finish", () => {
  /** Walks every section with Next, marking the approvals where the status asks for them. */
  function walkToFinish() {
    goTo(0);
    for (let index = 0; index < 5; index++) {
      for (const toggle of document.querySelectorAll<HTMLElement>("[data-installer-task-toggle]")) {
        if (toggle.textContent === "Mark Complete") toggle.click();
      }
      next();
    }
    expect(wizard().title).toBe("Finish");
  }

  test("a fresh install: installed, started, verified four times, then back to the first open section", async () => {
    let status = statusRecord();
    const installer = await enter({
      installer_query_native_setup_status: () => status,
      installer_apply_and_launch: () => {
        status = statusRecord({ installed: true, unmet: ["gateway"], next: "Restore gateway reachability." });
        return { action: "installed" };
      },
    });
    walkToFinish();
    expect(wizard().summary.slice(0, 3)).toEqual([
      "Ready to install Warderlyn",
      "5 modules selected: Secure Routing Core, Threat Rampart, Privacy Guard, Identity Monitor, Performance Optimizer.",
      "Finishing setup installs Warderlyn, verifies macOS approvals, and then opens the desktop app.",
    ]);
    installer.bridge.calls.length = 0;
    const storedBefore = window.localStorage.getItem("warderlyn.desktop.preferences.v2");
    const queries = () => installer.calls("installer_query_native_setup_status").length;
    next();
    await pass();
    expect(installer.bridge.names()).toEqual([
      "installer_apply_and_launch",
      "installer_bootstrap_native_components",
      "installer_query_native_setup_status",
      "installer_save_setup_profile",
      "installer_launch_target_app",
      "installer_query_native_setup_status",
    ]);
    // The choice goes only to the file the app takes, saved before the app starts.
    expect(installer.calls("installer_save_setup_profile")[0]?.args).toEqual({
      profile: {
        businessModules: ["vpn_core", "threat_rampart", "privacy_guard", "identity_monitor", "performance_optimizer"],
        enableDns: true,
        netrampartMode: "malware",
        enableKillswitch: true,
        autoReroute: true,
        secureCore: true,
      },
    });
    expect(installer.calls("installer_apply_and_launch")[0]?.args).toEqual({
      request: { mode: "install", launch: false },
    });
    expect(installer.calls("installer_launch_target_app")[0]?.args).toEqual({ checkForUpdates: false });
    // The web storage both builds share is left to the app: written by the installer too, the
    // running app's own writes there would be refused and undone.
    expect(window.localStorage.getItem("warderlyn.desktop.preferences.v2")).toBe(storedBefore);
    // A status that arrives meanwhile redraws the wizard but gives no button back.
    window.dispatchEvent(new Event("focus"));
    await pass();
    expect(wizard().disabled).toEqual({ back: true, skip: true, next: true });
    const verifying = queries();
    await pass(699);
    expect(queries()).toBe(verifying);
    await pass(1 + 2 * 700);
    expect(queries()).toBe(verifying + 3);
    expect(wizard()).toMatchObject({
      title: "Preparation",
      status: "Restore gateway reachability.",
      disabled: { back: true, skip: false, next: false },
    });
    expect(installer.calls("installer_quit_app")).toHaveLength(0);
    await pass(5000);
    expect(queries()).toBe(verifying + 3);
  });

  test("a later Finish hands the choice over again only once it has changed, and then once", async () => {
    let status = statusRecord();
    const installer = await enter({
      installer_query_native_setup_status: () => status,
      installer_apply_and_launch: () => {
        status = installed;
        return { action: "installed" };
      },
      installer_quit_app: never,
    });
    const handedOver = () =>
      installer
        .calls("installer_save_setup_profile")
        .map((call) => (call.args?.profile as Record<string, unknown>).enableDns);
    walkToFinish();
    next();
    await pass(3 * 700);
    // The two approvals an installed app never reports send the user back.
    expect([wizard().title, handedOver()]).toEqual(["Performance", [true]]);
    goTo(4);
    document.querySelector<HTMLInputElement>('[data-installer-module-id="threat_rampart"]')!.click();
    walkToFinish();
    next();
    await pass();
    expect(installer.calls("installer_quit_app")).toHaveLength(1);
    expect(handedOver()).toEqual([true, false]);
  });

  test("only the tunnel unapproved after installation: back to Security with its sentence", async () => {
    const installer = await enter({
      installer_query_native_setup_status: statusRecord({
        installed: true,
        unmet: ["tunnel_extension"],
        next: "Approve the tunnel extension in System Settings.",
      }),
    });
    goTo(1);
    clickButton("#installer-skip-btn");
    walkToFinish();
    next();
    await pass(3 * 700);
    expect([wizard().title, wizard().status]).toEqual(["Security", "Approve the tunnel extension in System Settings."]);
    expect(installer.calls("installer_apply_and_launch")).toHaveLength(0);
  });

  test("everything done: applies the profile, tells the user, starts the app and quits", async () => {
    const installer = await enter({ installer_query_native_setup_status: installed, installer_quit_app: never });
    walkToFinish();
    expect(wizard().summary[0]).toBe("Ready to open Warderlyn");
    next();
    await pass();
    expect(installer.bridge.names().slice(-2)).toEqual(["installer_launch_target_app", "installer_quit_app"]);
    expect(installer.calls("installer_launch_target_app")).toHaveLength(2);
    // Handed over before the first start only: the app has it then.
    expect(installer.calls("installer_save_setup_profile")).toHaveLength(1);
    expect(installer.calls("installer_query_native_setup_status").length).toBeGreaterThan(0);
    expect([wizard().status, $("notice").textContent]).toEqual([
      "Setup complete. Opening Warderlyn...",
      "Desktop setup complete. Finish the tailored onboarding inside the app.",
    ]);
  });

  test.each([
    ["an update was staged", true, [{ request: { mode: "update", launch: false } }]],
    ["nothing new was staged", false, []],
  ])("update mode, %s: Finish applies exactly that", async (_, staged, applied) => {
    const installer = await enter({ installer_query_native_setup_status: installed, installer_quit_app: never });
    installer.state.installerSession.mode = "update";
    installer.state.installerSession.stagedUpdatePending = staged;
    goTo(5);
    expect(wizard().summary[2]).toBe(
      staged
        ? "Finishing setup installs the staged update, verifies macOS approvals, and then opens Warderlyn."
        : "Finishing setup opens Warderlyn and applies the selected desktop profile.",
    );
    walkToFinish();
    next();
    await pass();
    expect(installer.calls("installer_apply_and_launch").map((call) => call.args)).toEqual(applied);
    expect(installer.calls("installer_launch_target_app").map((call) => call.args)).toEqual([
      { checkForUpdates: true },
      { checkForUpdates: true },
    ]);
    expect(installer.state.installerSession.stagedUpdatePending).toBe(false);
  });

  test("a failed install says so and gives the buttons back", async () => {
    const installer = await enter({ installer_apply_and_launch: new Error("failed to remove " + targetPath) });
    walkToFinish();
    next();
    await pass();
    expect(wizard()).toMatchObject({
      error: `failed to remove ${targetPath}`,
      status: "Final installation failed.",
      disabled: { back: false, skip: true, next: false },
    });
    expect(installer.calls("installer_launch_target_app")).toHaveLength(0);
  });

  test("an app that starts with the installation but not at the end shows the error screen over the wizard", async () => {
    await enter({
      installer_query_native_setup_status: installed,
      installer_launch_target_app: new Error("failed to launch target app"),
    });
    walkToFinish();
    next();
    await pass();
    expect(card()).toMatchObject({
      shown: true,
      title: "Could not complete installation",
      body: "failed to launch target app",
    });
  });
});
