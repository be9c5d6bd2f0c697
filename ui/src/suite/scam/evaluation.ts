// The run of one live evaluation, alike on the four pages: the busy flag for as long as the agent
// is asked, the result kept, the page's state reloaded with the outcome as its status line, and
// one activity entry; a failure leaves the previous result and says so.
import type { SuitePage } from "../../contracts/suite";
import { recordOf, type Json } from "../../frame/json-fields";
import { logActivity, renderSuite } from "../frame";
import type { KeyOf } from "../module-update";
import { suiteState, type ActivityTone } from "../state";

export interface EvaluationRun {
  busyKey: KeyOf<boolean>;
  messageKey: KeyOf<string>;
  page: SuitePage;
  call: () => Promise<unknown>;
  keep: (result: Json) => void;
  refresh: (message: string) => Promise<unknown>;
  replayed: string;
  completed: string;
  failed: string;
  /** The activity entry's title, detail and tone for the agent's answer. */
  activity: (result: Json) => [string, string, ActivityTone];
}

/** A random base-36 suffix of up to `length` characters. */
export const randomSuffix = (length = 8) =>
  Math.random()
    .toString(36)
    .slice(2, 2 + length);

export async function runEvaluation(run: EvaluationRun): Promise<void> {
  suiteState[run.busyKey] = true;
  renderSuite();
  try {
    const result = recordOf(await run.call());
    run.keep(result);
    await run.refresh(result.idempotent_replay === true ? run.replayed : run.completed);
    const [title, detail, tone] = run.activity(result);
    logActivity(title, detail, tone, run.page);
  } catch {
    suiteState[run.messageKey] = run.failed;
  }
  suiteState[run.busyKey] = false;
  renderSuite();
}
