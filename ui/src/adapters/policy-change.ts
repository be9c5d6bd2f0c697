// Agent policies change by read-modify-write: read the policy, change one thing, and send the whole
// object back against the version read, so members this interface does not know survive and an
// edit made elsewhere in between is refused by the agent instead of overwritten.
import { invokeCommand } from "../frame/command-client";
import { isRecord, recordOf, type Json } from "../frame/json-fields";

export interface PolicyCommands {
  read: string;
  update: string;
  rollback?: string;
}

/** The policy reply's version, which a change or a rollback must name as its base. */
export function baseVersionOf(reply: Json): number {
  const version = reply.version;
  // Without it the agent could not tell a stale edit from a current one.
  if (typeof version !== "number" || !Number.isInteger(version)) throw new Error("The policy has no version.");
  return version;
}

export async function readPolicy(command: string): Promise<{ version: number; policy: Json }> {
  const reply = recordOf(await invokeCommand(command));
  const version = baseVersionOf(reply);
  // Changing an empty stand-in would send the agent a policy with everything switched off.
  if (!isRecord(reply.policy)) throw new Error("The agent sent no policy to change.");
  return { version, policy: reply.policy };
}

export async function changePolicy(commands: PolicyCommands, change: (policy: Json) => Json): Promise<void> {
  const { version, policy } = await readPolicy(commands.read);
  await invokeCommand(commands.update, { request: { base_version: version, policy: change(policy) } });
}

export async function rollbackPolicy(commands: PolicyCommands, targetVersion: number): Promise<void> {
  if (!commands.rollback) throw new Error("This policy has no rollback.");
  const version = baseVersionOf(recordOf(await invokeCommand(commands.read)));
  await invokeCommand(commands.rollback, { request: { base_version: version, target_version: targetVersion } });
}

/** Changes and rollbacks of one policy, each followed by a load of its module's whole state. */
export function policyEditor<State>(commands: PolicyCommands, load: () => Promise<State>) {
  return {
    async change(change: (policy: Json) => Json): Promise<State> {
      await changePolicy(commands, change);
      return load();
    },
    async rollback(targetVersion: number): Promise<State> {
      await rollbackPolicy(commands, targetVersion);
      return load();
    },
  };
}

/** Runs `task` over `items` with at most `limit` running at once; results keep the items' order. */
export async function mapWithLimit<T, R>(
  items: readonly T[],
  limit: number,
  task: (item: T) => Promise<R>,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const index = next++;
      results[index] = await task(items[index]!);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}
