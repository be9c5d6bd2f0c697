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

/** One scored subject: an element of the agent's explanation list, or a verdict fused from an assessment. */
export interface MlVerdict {
  id: unknown;
  model_family: unknown;
  model_version: unknown;
  subject_type: unknown;
  subject_id: unknown;
  verdict: unknown;
  heuristic_score: unknown;
  external_model_score: unknown;
  final_score: unknown;
  confidence: unknown;
  feedback_token: unknown;
  explanations: unknown[];
  metadata: { fallback_mode: unknown; provider: unknown };
  created_at: unknown;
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
  /** The verdict fused from the latest scam review, rebuilt at each call; null without an `ml` object. */
  scamMlVerdict(state: PageState): MlVerdict | null;
  /** The verdict fused from the latest phishing evaluation, rebuilt at each call; null without an `ml` object. */
  phishingMlVerdict(state: PageState): MlVerdict | null;
}

export interface MlVerdictsRefreshes {
  refreshMlInbox: RefreshOperation;
}

export type MlVerdictsAction = "ml-refresh" | "ml-feedback";
