// Waiting for an agent job: the agent answers "running" while it works and any other status once
// it is done, so the job is asked again after a pause until it says something else.
import { recordOf } from "./json-fields";
import { delay } from "./text";

export interface JobPolling {
  /** How many replies are asked for at most. */
  attempts: number;
  /** The pause after each "running" reply, the last one included. */
  pauseMs: number;
}

export const isRunning = (job: unknown) => recordOf(job).status === "running";

/**
 * The first reply whose status is not "running", or null when every one of `attempts` replies
 * still said "running". `onReply` sees every reply as it arrives. A failing query rejects at once.
 */
export async function pollJob<T>(
  query: () => Promise<T>,
  { attempts, pauseMs }: JobPolling,
  onReply?: (reply: T) => void,
): Promise<T | null> {
  for (let attempt = 0; attempt < attempts; attempt++) {
    const reply = await query();
    onReply?.(reply);
    if (!isRunning(reply)) return reply;
    await delay(pauseMs);
  }
  return null;
}

/** `pollJob` that rejects with `timeoutText` when the job never left "running". */
export async function waitForJob<T>(query: () => Promise<T>, polling: JobPolling, timeoutText: string): Promise<T> {
  const finished = await pollJob(query, polling);
  if (finished === null) throw new Error(timeoutText);
  return finished;
}
