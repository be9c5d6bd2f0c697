// The refresh and the change of a protection module: its busy flag is set for as long as the
// agent is asked, the result lands in the module's keys, and a failure leaves its last state with
// a sentence for the user.
import type { SuitePage } from "../contracts/suite";
import { logActivity, renderSuite } from "./frame";
import { isPlaceholderMessage } from "./helpers";
import { takeTurn, type Turn } from "./request-turns";
import { suiteState, type ActivityTone, type SuiteState } from "./state";

export type KeyOf<V> = {
  [K in keyof SuiteState]: SuiteState[K] extends V ? (V extends SuiteState[K] ? K : never) : never;
}[keyof SuiteState];

export interface ProtectionModule<Loaded> {
  busyKey: KeyOf<boolean>;
  messageKey: KeyOf<string>;
  /** The page its activity entries lead to. */
  page: SuitePage;
  /** Shown after a load that failed. */
  unavailable: string;
  /**
   * What a failed load does to the status line: "replace" it with `unavailable` (the default),
   * only while it is still a placeholder ("placeholder") or empty ("empty"), or "keep" it as it is.
   */
  failedLoadLine?: "replace" | "placeholder" | "empty" | "keep";
  /** Shown after a change that failed. */
  couldNotSave?: string;
  /** Puts a loaded state into the module's keys; `message`, when given, becomes its status line. */
  apply(loaded: Loaded, message?: string): void;
}

export interface ChangeOutcome {
  message: string;
  title: string;
  detail: string;
  tone?: ActivityTone;
}

/**
 * Records how a module's latest load ended. While it has failed, what the page shows from the
 * module's keys is older data and is shown as not current.
 */
export function noteLoadOutcome(busyKey: KeyOf<boolean>, loaded: boolean): void {
  const others = suiteState.failedLoads.filter((key) => key !== busyKey);
  suiteState.failedLoads = loaded ? others : [...others, busyKey];
}

// A module's refreshes and changes on their way: its busy flag stays up until the last answers.
const openRequests = new Map<string, number>();

function begin(module: ProtectionModule<unknown>): Turn {
  openRequests.set(module.busyKey, (openRequests.get(module.busyKey) ?? 0) + 1);
  suiteState[module.busyKey] = true;
  renderSuite();
  return takeTurn(module.busyKey);
}

function end(module: ProtectionModule<unknown>): void {
  const open = Math.max(0, (openRequests.get(module.busyKey) ?? 0) - 1);
  openRequests.set(module.busyKey, open);
  suiteState[module.busyKey] = open > 0;
  renderSuite();
}

async function attempt<T>(request: () => Promise<T>): Promise<{ value: T } | null> {
  try {
    return { value: await request() };
  } catch {
    return null;
  }
}

function showFailedLoad(module: ProtectionModule<unknown>): void {
  // A line that still says "synced" would hide that nothing could be loaded.
  const rule = module.failedLoadLine ?? "replace";
  const line = suiteState[module.messageKey];
  if (
    rule === "replace" ||
    (rule === "placeholder" && isPlaceholderMessage(line)) ||
    (rule === "empty" && line.trim() === "")
  )
    suiteState[module.messageKey] = module.unavailable;
}

/**
 * Loads and applies the module's state; true when it loaded. Never rejects. A refresh that a
 * later request's reply has overtaken writes nothing, not even its failure; one that carries an
 * action's `message` is written whatever answered before it.
 */
export async function refreshModule<Loaded>(
  module: ProtectionModule<Loaded>,
  load: () => Promise<Loaded>,
  message?: string,
): Promise<boolean> {
  const turn = begin(module);
  const reply = await attempt(load);
  let loaded = false;
  const writes = turn.claim(Boolean(message));
  if (writes) {
    try {
      if (reply) {
        module.apply(reply.value, message);
        loaded = true;
      }
    } catch {
      // Applied as a failed load.
    }
    if (!loaded) showFailedLoad(module);
    noteLoadOutcome(module.busyKey, loaded);
  }
  end(module);
  // An overtaken refresh still tells its caller how its own load ended.
  return writes ? loaded : reply !== null;
}

/** Runs one change and logs it once the agent accepted it; a failure logs nothing. Never rejects. */
export async function changeModule<Loaded>(
  module: ProtectionModule<Loaded>,
  operation: () => Promise<Loaded>,
  outcome: ChangeOutcome,
): Promise<boolean> {
  const turn = begin(module);
  const reply = await attempt(operation);
  turn.claim(true);
  let changed = false;
  try {
    if (reply) {
      module.apply(reply.value, outcome.message);
      // The agent answered with the module's whole state, which is current again.
      noteLoadOutcome(module.busyKey, true);
      logActivity(outcome.title, outcome.detail, outcome.tone ?? "success", module.page);
      changed = true;
    }
  } catch {
    // Reported as a change that failed.
  }
  if (!changed) suiteState[module.messageKey] = module.couldNotSave ?? module.unavailable;
  end(module);
  return changed;
}
