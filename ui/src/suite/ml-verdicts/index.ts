// Machine-learning verdicts: the ML inbox refresh, the feedback action, and the verdict cards and
// fused verdicts that Home and the scam and phishing pages draw.
import { provideRefreshes, provideSuiteOperations, registerActions } from "../registry";
import { findVerdictByToken, refreshMlInbox, submitVerdictFeedback } from "./inbox";
import { feedbackActions, mlVerdictCardsHtml, phishingMlVerdict, scamMlVerdict, type FeedbackAction } from "./verdicts";

provideRefreshes({ refreshMlInbox });

provideSuiteOperations({ mlVerdictCardsHtml, scamMlVerdict, phishingMlVerdict });

const isFeedbackAction = (value: unknown): value is FeedbackAction =>
  (feedbackActions as readonly unknown[]).includes(value);

registerActions({
  "ml-refresh": () => refreshMlInbox(),
  "ml-feedback": async ({ actionType, feedbackToken }) => {
    if (!feedbackToken || !isFeedbackAction(actionType)) return;
    const verdict = findVerdictByToken(feedbackToken);
    if (verdict) await submitVerdictFeedback(verdict, actionType);
  },
});
