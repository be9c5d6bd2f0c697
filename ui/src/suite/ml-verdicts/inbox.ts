// The ML inbox: loading recent verdicts and sending the user's feedback on one of them.
import type { Json } from "../../contracts/suite/shared";
import { member } from "../../frame/text";
import { logActivity, renderSuite, suiteApi } from "../frame";
import { isPlaceholderMessage, unavailableMessage } from "../helpers";
import { noteLoadOutcome } from "../module-update";
import { takeTurn } from "../request-turns";
import { suiteState } from "../state";
import {
  feedbackActionLabel,
  modelFamilyLabel,
  modelFamilyPage,
  phishingMlVerdict,
  scamMlVerdict,
  type FeedbackAction,
} from "./verdicts";

const inboxLimit = 8;

function inboxMessage(verdicts: Json[]): string {
  if (verdicts.length === 0) return "No recent ML verdicts are queued for this Mac.";
  const critical = verdicts.filter((verdict) => Number(member(verdict, "final_score")) >= 90).length;
  const fallback = verdicts.filter((verdict) => member(verdict, "external_model_score") == null).length;
  return `${critical} critical verdict(s) \u2022 ${fallback} degraded fallback decision(s).`;
}

/** Loads the inbox; the given text, when there is one, becomes the status line. Never rejects. */
export async function refreshMlInbox(status?: string): Promise<boolean> {
  suiteState.mlInboxLoading = true;
  renderSuite();
  const turn = takeTurn("mlInboxLoading");
  let loaded: Json[] | null = null;
  try {
    if (!suiteApi.loadMlExplanations) throw new Error("ML explanations are not available.");
    const reply = await suiteApi.loadMlExplanations(inboxLimit);
    loaded = Array.isArray(reply) ? reply : [];
  } catch {
    // Said below, unless a later reply has been written.
  }
  // Overtaken by a later request's reply (a feedback's confirmation), this one is older news.
  if (turn.claim(Boolean(status))) {
    if (loaded) {
      suiteState.mlInbox = loaded;
      suiteState.mlInboxMessage = status || inboxMessage(suiteState.mlInbox);
    } else if (isPlaceholderMessage(suiteState.mlInboxMessage)) {
      suiteState.mlInboxMessage = unavailableMessage("ML Inbox");
    }
    noteLoadOutcome("mlInboxLoading", loaded !== null);
  }
  suiteState.mlInboxLoading = false;
  renderSuite();
  return loaded !== null;
}

export function findVerdictByToken(token: string): unknown {
  const inInbox = suiteState.mlInbox.find((verdict) => member(verdict, "feedback_token") === token);
  if (inInbox) return inInbox;
  for (const fused of [scamMlVerdict(suiteState), phishingMlVerdict(suiteState)])
    if (fused && fused.feedback_token === token) return fused;
  return null;
}

export async function submitVerdictFeedback(verdict: unknown, action: FeedbackAction): Promise<void> {
  const token = member(verdict, "feedback_token");
  if (typeof token !== "string" || token === "") {
    suiteState.mlInboxMessage = "This verdict does not expose a feedback token yet.";
    renderSuite();
    return;
  }
  suiteState.mlFeedbackBusyToken = token;
  renderSuite();
  const family = member(verdict, "model_family");
  try {
    if (!suiteApi.submitMlFeedback) throw new Error("ML feedback is not available.");
    const reply = await suiteApi.submitMlFeedback({
      action,
      feedback_token: token,
      model_family: family,
      model_version: member(verdict, "model_version"),
      subject_type: member(verdict, "subject_type"),
      subject_id: member(verdict, "subject_id"),
      source: "desktop_suite",
      metadata: {
        page: suiteState.page,
        final_score: member(verdict, "final_score"),
        confidence: member(verdict, "confidence"),
      },
    });
    const label = feedbackActionLabel(action);
    const confirmation =
      member(reply, "queued_review") === true
        ? `${label} recorded and queued for analyst review.`
        : `${label} recorded for ${modelFamilyLabel(family)}.`;
    await refreshMlInbox(confirmation);
    logActivity(
      "ML feedback submitted",
      `${modelFamilyLabel(family)} feedback was recorded from the desktop suite.`,
      action === "dismiss" ? "info" : "success",
      modelFamilyPage(family),
    );
  } catch {
    suiteState.mlInboxMessage = "ML feedback could not be submitted. Check your connection and try again.";
  } finally {
    suiteState.mlFeedbackBusyToken = null;
    renderSuite();
  }
}
