// The setup wizard's six sections and their tasks, in order.
import type { SetupCheckKey } from "../contracts/installer";

export type SectionId = "preparation" | "security" | "performance" | "privacy" | "identity" | "finish";

export interface SetupTask {
  id: string;
  title: string;
  detail: string;
  completionMode: "automatic" | "manual";
  actionType: "probe-stack" | "open-target";
  actionTarget: string | null;
  actionLabel: string;
  /** The status checks the task reports on. */
  checks: readonly SetupCheckKey[];
  /** Checks that count only once the application is installed. */
  installedChecks?: readonly SetupCheckKey[];
}

export interface SetupSection {
  id: SectionId;
  title: string;
  subtitle: string;
  detail: string;
  tasks: readonly SetupTask[];
}

const filterChecks: readonly SetupCheckKey[] = ["filter_data_provider", "filter_control_provider"];

export const setupSections: readonly SetupSection[] = [
  {
    id: "preparation",
    title: "Preparation",
    subtitle: "Validate the staged payload and control-plane readiness.",
    detail:
      "Verify the staged payload now. After Warderlyn is installed, the installer re-checks device services, gateway access, and account connection automatically.",
    tasks: [
      {
        id: "prep-health-check",
        title: "Run environment checks",
        detail: "Checks payload readiness now, then re-checks local services after installation.",
        completionMode: "automatic",
        actionType: "probe-stack",
        actionTarget: null,
        actionLabel: "Run Checks",
        checks: ["payload_ready"],
        installedChecks: ["local_agent", "gateway", "backend_account", "onboarding_sync"],
      },
    ],
  },
  {
    id: "security",
    title: "Security",
    subtitle: "Prepare login items and protection extensions.",
    detail:
      "Warderlyn stages its helper and protection extensions automatically. Only the approvals macOS still blocks will need manual review after installation.",
    tasks: [
      {
        id: "security-network-extension",
        title: "Review login items and network extension",
        detail:
          "The installer registers what it can automatically. Open the panel only if macOS still shows Warderlyn as disabled after installation.",
        completionMode: "automatic",
        actionType: "open-target",
        actionTarget: "login_items_extensions",
        actionLabel: "Review Login Items",
        checks: ["background_helper", "login_item", "tunnel_extension"],
      },
      {
        id: "security-smart-firewall",
        title: "Review protection extensions",
        detail:
          "Open the approval panel only if Warderlyn's filter or firewall extensions still need activation after installation.",
        completionMode: "automatic",
        actionType: "open-target",
        actionTarget: "system_settings",
        actionLabel: "Review Extensions",
        checks: filterChecks,
      },
    ],
  },
  {
    id: "performance",
    title: "Performance",
    subtitle: "Review diagnostic access only if macOS still requires it.",
    detail:
      "Warderlyn prepares diagnostics automatically, but Full Disk Access is still controlled by macOS and can require a manual approval after installation.",
    tasks: [
      {
        id: "performance-full-disk",
        title: "Review Full Disk Access",
        detail: "Enable access for Warderlyn only if System Settings still lists it as disabled after installation.",
        completionMode: "manual",
        actionType: "open-target",
        actionTarget: "privacy_full_disk_access",
        actionLabel: "Review Access",
        checks: ["full_disk_access"],
      },
    ],
  },
  {
    id: "privacy",
    title: "Privacy",
    subtitle: "Confirm trust settings only where macOS requires it.",
    detail:
      "Filtering components are prepared automatically. The installer only asks for trust confirmations if macOS still requires manual approval.",
    tasks: [
      {
        id: "privacy-cert-trust",
        title: "Review certificate trust",
        detail: "Approve certificate trust only if Keychain Access or System Settings asks for it after installation.",
        completionMode: "manual",
        actionType: "open-target",
        actionTarget: "keychain_access",
        actionLabel: "Review Trust",
        checks: ["certificate_trust"],
      },
      {
        id: "privacy-content-filter",
        title: "Review network content filters",
        detail: "Open the approval panel only if Warderlyn's content filters still need approval after installation.",
        completionMode: "automatic",
        actionType: "open-target",
        actionTarget: "system_settings",
        actionLabel: "Review Filters",
        checks: filterChecks,
      },
    ],
  },
  {
    id: "identity",
    title: "Identity",
    subtitle: "Choose the modules this Mac should enable by default.",
    detail:
      "Choose the protection modules that should be enabled by default for this machine. You can adjust these later in settings.",
    tasks: [],
  },
  {
    id: "finish",
    title: "Finish",
    subtitle: "Install Warderlyn, verify approvals, and open the app.",
    detail:
      "Finish installs the staged app, re-checks macOS approvals against the real installation, then opens Warderlyn when everything required is ready.",
    tasks: [],
  },
];

export const lastSectionIndex = setupSections.length - 1;

/** The section at `index`, clamped to the first and last. */
export function sectionAt(index: number): SetupSection {
  return setupSections[Math.min(lastSectionIndex, Math.max(0, index))] as SetupSection;
}

export const setupTasks: readonly SetupTask[] = setupSections.flatMap((section) => section.tasks);

export function findTask(id: string): SetupTask | undefined {
  return setupTasks.find((task) => task.id === id);
}
