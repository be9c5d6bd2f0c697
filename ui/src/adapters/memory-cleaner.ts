// Memory Cleaner: the agent's state, starting a job and reading one back. The suite follows a
// running job itself, so that every reply can be shown as it arrives.
import type { DeviceCareSuiteMembers, MemoryCleanerMode } from "../contracts/suite/device-care";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { recordOf } from "../frame/json-fields";

provideSuiteApi({
  loadMemoryCleanerState: async () => recordOf(await invokeCommand("agent_memory_cleaner_state")),
  startMemoryCleanerJob: async (mode: MemoryCleanerMode, targetReclaimPercent?: number) =>
    recordOf(
      await invokeCommand("agent_start_memory_cleaner", {
        request: { mode, target_reclaim_percent: targetReclaimPercent ?? null },
      }),
    ),
  loadMemoryCleanerJob: async (jobId: string) => recordOf(await invokeCommand("agent_memory_cleaner_job", { jobId })),
} satisfies Partial<DeviceCareSuiteMembers>);
