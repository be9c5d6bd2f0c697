// Fresh installer modules over the real page skeleton with a scripted native bridge and fake
// timers, and native setup status records built from a few facts.
import { vi } from "vitest";
import type {
  InstallerNativeSetupStatusResponse,
  InstallerSetupCheck,
  SetupCheckKey,
} from "../../../ui/src/contracts/installer";
import { freshModules, installBridge, mountSkeleton, type Reply } from "./support/page";

export const $ = (id: string) => document.getElementById(id)!;
export const text = (id: string) => $(id).textContent;

const allChecks: SetupCheckKey[] = [
  "payload_ready",
  "local_agent",
  "gateway",
  "backend_account",
  "onboarding_sync",
  "background_helper",
  "login_item",
  "tunnel_extension",
  "filter_data_provider",
  "filter_control_provider",
  "full_disk_access",
  "certificate_trust",
];

export const targetPath = "/Users/test/Applications/Warderlyn.app";

/**
 * A status record. Before installation everything staged is configured and pending, the services
 * wait; after it everything is ready except the two approvals the app never reports and the
 * checks named in `unmet`.
 */
export function statusRecord(
  options: {
    installed?: boolean;
    unmet?: SetupCheckKey[];
    next?: string;
    details?: Partial<Record<SetupCheckKey, string>>;
  } = {},
): InstallerNativeSetupStatusResponse {
  const { installed = false, unmet = [], details = {} } = options;
  const next =
    options.next ??
    (installed
      ? "Review Full Disk Access in System Settings."
      : "Finish setup to install Warderlyn into Applications.");
  const checks = {} as Record<SetupCheckKey, InstallerSetupCheck>;
  for (const key of allChecks) {
    const approval = key === "full_disk_access" || key === "certificate_trust";
    const service = ["local_agent", "gateway", "backend_account", "onboarding_sync"].includes(key);
    let check: InstallerSetupCheck;
    if (unmet.includes(key))
      check = { status: "action_required", configured: false, detail: `${key} unmet.`, path: null, bundle_id: null };
    else if (installed)
      check = {
        status: approval ? "action_required" : "ready",
        configured: !approval,
        detail: `${key} ready.`,
        path: null,
        bundle_id: null,
      };
    else if (service)
      check = { status: "pending", configured: false, detail: `${key} waits.`, path: null, bundle_id: null };
    else
      check = {
        status: key === "payload_ready" ? "ready" : "pending",
        configured: true,
        detail: `${key} staged.`,
        path: null,
        bundle_id: null,
      };
    if (details[key] !== undefined) check.detail = details[key]!;
    checks[key] = check;
  }
  return {
    generated_at: "2026-03-01T10:00:00Z",
    target_app_path: targetPath,
    target_app_installed: installed,
    setup_bundle_path: installed ? targetPath : "/tmp/staged/Warderlyn.app",
    next_required_action: next,
    warnings: [],
    ...checks,
  };
}

export const detection = {
  target_app_name: "Warderlyn",
  target_app_path: targetPath,
  installed: false,
  installed_version: null,
  installer_version: "2.0.0",
  bundled_app_available: true,
  bundled_app_path: "/Volumes/Installer/Warderlyn.app",
  bundled_version: "2.0.0",
  remote_payload_configured: false,
};

/** The replies of a machine where every installer command succeeds. */
export function installerReplies(): Record<string, Reply> {
  return {
    get_config: { agent_url: "http://127.0.0.1:4004", gateway_url: "http://127.0.0.1:4000", app_version: "2.0.0" },
    set_tray_tooltip: null,
    installer_detect_status: detection,
    installer_prepare_payload: (args: Record<string, unknown> | undefined) => ({
      mode: (args?.request as { mode?: string })?.mode ?? "install",
      prepared: true,
      prepared_payload_path: "/tmp/staged/Warderlyn.app",
      target_app_path: targetPath,
      detail: "Prepared installer payload from local payload.",
    }),
    installer_enter_setup_window: null,
    installer_query_native_setup_status: statusRecord(),
    installer_bootstrap_native_components: {
      detail: "Prepared macOS components were verified.",
      login_item_registered: false,
      applied_actions: [],
      warnings: [],
    },
    installer_open_target: null,
    installer_apply_and_launch: {
      mode: "install",
      action: "installed",
      installed: true,
      updated: false,
      launched: false,
      target_app_path: targetPath,
      detail: "Installed.",
    },
    installer_launch_target_app: null,
    installer_save_setup_profile: null,
    installer_uninstall_app: { removed: true, target_app_path: targetPath, detail: "Removed." },
  };
}

/** Runs timers and the promise callbacks between them, `ms` of page time in all. */
export async function pass(ms = 0): Promise<void> {
  const settle = async () => {
    for (let round = 0; round < 10; round++) await vi.advanceTimersByTimeAsync(0);
  };
  await settle();
  await vi.advanceTimersByTimeAsync(ms);
  await settle();
}

// The window outlives each test's fresh modules; their window listeners must not.
const windowListeners: [string, EventListenerOrEventListenerObject][] = [];
const addWindowListener = window.addEventListener.bind(window);
window.addEventListener = ((type: string, listener: EventListenerOrEventListenerObject, options?: unknown) => {
  windowListeners.push([type, listener]);
  addWindowListener(type, listener, options as AddEventListenerOptions);
}) as typeof window.addEventListener;

/** Mounts the page, installs the bridge and loads every installer module with fake timers. */
export async function loadInstaller(replies: Record<string, Reply> = {}, { preferences = {} } = {}) {
  for (const [type, listener] of windowListeners.splice(0)) window.removeEventListener(type, listener);
  freshModules();
  mountSkeleton();
  window.localStorage.setItem(
    "warderlyn.desktop.preferences.v2",
    JSON.stringify({ shellLayoutVersion: 2, ...preferences }),
  );
  await import("../../../ui/src/bridge/core");
  const bridge = installBridge({ ...installerReplies(), ...replies });
  vi.useFakeTimers();
  const hooks = await import("../../../ui/src/frame/hooks");
  const prefs = await import("../../../ui/src/frame/preferences");
  const state = await import("../../../ui/src/installer/state");
  const screens = await import("../../../ui/src/installer/screens");
  const wizard = await import("../../../ui/src/installer/setup-wizard");
  const status = await import("../../../ui/src/installer/setup-status");
  const uninstaller = await import("../../../ui/src/installer/uninstaller");
  const { frameState } = await import("../../../ui/src/frame/state");
  prefs.loadPreferences();
  return {
    bridge,
    hooks: hooks.hooks,
    prefs: () => prefs.desktopPreferences,
    state,
    screens,
    wizard,
    status,
    uninstaller,
    frameState,
    calls: (name: string) => bridge.calls.filter((call) => call.cmd === name),
  };
}

export type Installer = Awaited<ReturnType<typeof loadInstaller>>;

export const card = () => ({
  shown: !$("installer-app-shell").hidden,
  kicker: text("installer-app-kicker"),
  title: text("installer-app-title"),
  body: text("installer-app-body"),
  meta: text("installer-app-meta"),
  primary: text("installer-app-primary-btn"),
  secondary: $("installer-app-secondary-btn").hidden ? null : text("installer-app-secondary-btn"),
});

export const steps = () =>
  $("installer-app-steps").hidden
    ? null
    : [...$("installer-app-steps").children].map((item) => `${item.className}:${item.textContent}`);

export const progress = () => $("installer-app-progress-fill").style.getPropertyValue("--progress");

export const buttonsDisabled = () => [
  ($("installer-app-primary-btn") as HTMLButtonElement).disabled,
  ($("installer-app-secondary-btn") as HTMLButtonElement).disabled,
];

/** The wizard as shown: section, tasks with their controls, footer states. */
export function wizard() {
  const words = (node: Element | null) => node?.textContent?.replace(/\s+/g, " ").trim() ?? "";
  const button = (id: string) => ($(id) as HTMLButtonElement).disabled;
  return {
    shown: !$("auth-gate").hidden && !$("auth-stage-installer").hidden,
    tag: text("installer-step-tag"),
    title: text("installer-step-title"),
    progress: `${text("installer-progress-label")} ${text("installer-progress-percent")}`,
    steps: [...document.querySelectorAll("#installer-step-list .installer-step")].map((step) => step.classList[1]),
    tasks: [...document.querySelectorAll("#installer-checklist .installer-task")].map((task) => ({
      id: task.querySelector<HTMLElement>("[data-installer-task-action],[data-installer-task-toggle]")?.dataset
        .installerTaskAction,
      state: task.classList[1],
      text: words(task.querySelector(".installer-task-copy p")),
      controls: [...task.querySelectorAll(".installer-task-controls > *")].map(words),
    })),
    summary: [...document.querySelectorAll("#installer-checklist .installer-summary-card > *")].map(words),
    disabled: {
      back: button("installer-back-btn"),
      skip: button("installer-skip-btn"),
      next: button("installer-next-btn"),
    },
    next: text("installer-next-btn"),
    status: text("auth-status"),
    error: $("auth-error").hidden ? null : text("auth-error"),
  };
}

export const clickButton = (selector: string) => document.querySelector<HTMLElement>(selector)!.click();

export interface BuildMode {
  mode: "installer" | "uninstaller" | "desktop";
}

/**
 * For vi.mock of frame/preferences: the real module, with build-mode flags read from `build` at
 * each use (the test file makes `build` with vi.hoisted, so module resets keep it).
 */
export function withBuildMode(original: Record<string, unknown>, build: BuildMode): Record<string, unknown> {
  const mocked: Record<string, unknown> = {};
  for (const key of Object.keys(original)) {
    if (key === "isInstallerBuild" || key === "isUninstallerBuild") continue;
    Object.defineProperty(mocked, key, { enumerable: true, get: () => original[key] });
  }
  Object.defineProperty(mocked, "isInstallerBuild", { enumerable: true, get: () => build.mode === "installer" });
  Object.defineProperty(mocked, "isUninstallerBuild", { enumerable: true, get: () => build.mode === "uninstaller" });
  return mocked;
}
