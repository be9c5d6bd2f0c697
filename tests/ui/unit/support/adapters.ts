// Loads one adapter module with fresh frame modules against a fake bridge, and hands back the suite
// API members it provided together with the bridge's record of the commands they issued.
import { expect } from "vitest";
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

/** The policy of the one update sent with `command`, which must name `baseVersion` as its base. */
export function sentPolicy(bridge: FakeBridge, command: string, baseVersion: number): Record<string, unknown> {
  const updates = argsOf(bridge, command);
  expect(updates).toHaveLength(1);
  const request = updates[0]!.request as { base_version: unknown; policy: Record<string, unknown> };
  expect(request.base_version).toBe(baseVersion);
  return request.policy;
}
