// The refresh and the change of a protection module: its busy flag is set for as long as the
// agent is asked, the result lands in the module's keys, and a failure leaves its last state with
// a sentence for the user.
import type { SuitePage } from "../contracts/suite";
import { logActivity, renderSuite } from "./frame";
import { isPlaceholderMessage } from "./helpers";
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

function setBusy(module: ProtectionModule<unknown>, busy: boolean): void {
  suiteState[module.busyKey] = busy;
  renderSuite();
}

/** Loads and applies the module's state; true when it loaded. Never rejects. */
export async function refreshModule<Loaded>(
  module: ProtectionModule<Loaded>,
  load: () => Promise<Loaded>,
  message?: string,
): Promise<boolean> {
  setBusy(module, true);
  let loaded = false;
  try {
    module.apply(await load(), message);
    loaded = true;
  } catch {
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
  noteLoadOutcome(module.busyKey, loaded);
  setBusy(module, false);
  return loaded;
}

/** Runs one change and logs it once the agent accepted it; a failure logs nothing. Never rejects. */
export async function changeModule<Loaded>(
  module: ProtectionModule<Loaded>,
  operation: () => Promise<Loaded>,
  outcome: ChangeOutcome,
): Promise<boolean> {
  setBusy(module, true);
  let changed = false;
  try {
    module.apply(await operation(), outcome.message);
    // The agent answered with the module's whole state, which is current again.
    noteLoadOutcome(module.busyKey, true);
    logActivity(outcome.title, outcome.detail, outcome.tone ?? "success", module.page);
    changed = true;
  } catch {
    suiteState[module.messageKey] = module.couldNotSave ?? module.unavailable;
  }
  setBusy(module, false);
  return changed;
}
