// The step lists of the installer card and the progress shown at each of their three steps.
import type { InstallerMode } from "../contracts/installer";

export type StepFlow = "prepare" | "direct";

const flowLabels: Record<StepFlow, Record<InstallerMode, { remote: string[]; local: string[] }>> = {
  prepare: {
    update: {
      remote: ["Detect existing app", "Download update package", "Stage setup payload"],
      local: ["Detect existing app", "Stage update payload", "Open setup"],
    },
    install: {
      remote: ["Download installer files", "Stage setup payload", "Open setup"],
      local: ["Validate installer payload", "Stage setup payload", "Open setup"],
    },
  },
  direct: {
    update: {
      remote: ["Detect existing app", "Download update package", "Apply update package"],
      local: ["Detect existing app", "Apply update package", "Prepare setup"],
    },
    install: {
      remote: ["Download installer files", "Install desktop app", "Prepare setup"],
      local: ["Validate installer payload", "Install desktop app", "Prepare setup"],
    },
  },
};

export const flowPercents = [12, 56, 100] as const;

/**
 * The first step a flow's native command answers for. An installed app's first step is the detection,
 * which has already answered; otherwise the command does the first step itself, so until it replies
 * that step is not done.
 */
export function firstCommandStep(mode: InstallerMode): 0 | 1 {
  return mode === "update" ? 1 : 0;
}

export const uninstallLabels: readonly string[] = ["Detect install", "Remove app bundle", "Finish"];
export const uninstallPercents = [18, 60, 100] as const;

export function flowStepLabels(flow: StepFlow, mode: InstallerMode, remoteOnly: boolean): readonly string[] {
  const labels = flowLabels[flow][mode];
  return remoteOnly ? labels.remote : labels.local;
}
