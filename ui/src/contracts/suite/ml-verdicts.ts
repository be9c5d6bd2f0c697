// Machine-learning verdicts and the feedback on them.
import type { PageState } from "./pages";
import type { AgentReply, Json, RefreshOperation } from "./shared";

/** One feedback; the adapter leaves out the optional members that are absent or null. */
export interface MlFeedback {
  action: string;
  feedback_token: string;
  model_family: unknown;
  model_version: unknown;
  subject_type?: unknown;
  subject_id?: unknown;
  reason?: string | null;
  /** "desktop_suite" when absent. */
  source?: string;
  /** An empty object when absent. */
  metadata?: Json;
}

export interface MlVerdictCardOptions {
  emptyTitle: string;
  emptyDetail: string;
  limit?: number;
  showActions?: boolean;
}

export interface MlVerdictsSuiteMembers {
  /** The explanations (limit 8 when not given, kept within 1..20); an empty list when the reply has none. */
  loadMlExplanations(limit?: number): Promise<Json[]>;
  submitMlFeedback(feedback: MlFeedback): Promise<AgentReply>;
}

export interface MlVerdictsOperations {
  mlVerdictCardsHtml(state: PageState, verdicts: readonly unknown[], options: MlVerdictCardOptions): string;
}

export interface MlVerdictsRefreshes {
  refreshMlInbox: RefreshOperation;
}

export type MlVerdictsAction = "ml-refresh" | "ml-feedback";
