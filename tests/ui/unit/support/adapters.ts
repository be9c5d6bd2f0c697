// Loads one adapter module with fresh frame modules against a fake bridge, and hands back the suite
// API members it provided together with the bridge's record of the commands they issued.
import type { SuiteApi } from "../../../../ui/src/contracts/suite";
import { freshModules, installBridge, type FakeBridge, type Reply } from "./page";

export async function loadAdapter(
  load: () => Promise<unknown>,
  replies: Record<string, Reply>,
): Promise<{ api: SuiteApi; bridge: FakeBridge }> {
  freshModules();
  const bridge = installBridge(replies);
  await load();
  const { suiteApiMembers } = await import("../../../../ui/src/frame/hooks");
  return { api: suiteApiMembers as SuiteApi, bridge };
}

/** The arguments of each call of `command`, in order. */
export const argsOf = (bridge: FakeBridge, command: string) =>
  bridge.calls.filter((call) => call.cmd === command).map((call) => call.args);
