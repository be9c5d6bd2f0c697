// Shapes that every family's contract with the suite frame uses.
import type { ActivityTone } from "../../suite/state";

/**
 * A JSON object from the agent, or a record shaped from one that its family has not typed member
 * by member yet: a reader checks every member before it uses it.
 */
export type Json = Record<string, unknown>;

/** A reply handed on exactly as the agent sent it. */
export type AgentReply = unknown;

/** What a long operation reports for the activity log when it ends. */
export interface ActivityOutcome {
  activityTitle: string;
  activityDetail: string;
  tone: ActivityTone;
}

/** A module refresh: marks its loading flag, renders, loads, renders again; never rejects. */
export type RefreshOperation = (status?: string) => Promise<unknown>;

/**
 * An action handler. `args` is the clicked element's dataset (data-feedback-token arrives as
 * feedbackToken, data-dryrun as dryrun); the handler checks its arguments and does nothing when
 * one is outside its set. A returned promise is awaited by the dispatcher.
 */
export type ActionHandler = (args: DOMStringMap, element: HTMLElement) => unknown;
