// Machine-learning explanations and the analyst feedback on them.
import type { Json } from "../contracts/suite/shared";
import type { MlFeedback, MlVerdictsSuiteMembers } from "../contracts/suite/ml-verdicts";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { member } from "../frame/text";

const defaultExplanationLimit = 8;
const maxExplanationLimit = 20;

async function loadMlExplanations(limit: number = defaultExplanationLimit): Promise<Json[]> {
  const wanted = Number.isFinite(limit) ? Math.trunc(limit) : defaultExplanationLimit;
  const reply = await invokeCommand("agent_ml_explanations", {
    limit: Math.min(maxExplanationLimit, Math.max(1, wanted)),
  });
  const items = member(reply, "items");
  return Array.isArray(items) ? (items as Json[]) : [];
}

/** The feedback as the agent takes it: optional members that are absent or null are left out. */
export function feedbackRequest(feedback: MlFeedback): Json {
  const request: Json = {
    action: feedback.action,
    feedback_token: feedback.feedback_token,
    model_family: feedback.model_family,
    model_version: feedback.model_version,
  };
  for (const key of ["subject_type", "subject_id", "reason"] as const) {
    const value = feedback[key];
    if (value !== undefined && value !== null) request[key] = value;
  }
  request.source = feedback.source ?? "desktop_suite";
  request.metadata = feedback.metadata ?? {};
  return request;
}

function submitMlFeedback(feedback: MlFeedback): Promise<unknown> {
  return invokeCommand("agent_ml_feedback", { request: feedbackRequest(feedback) });
}

provideSuiteApi({ loadMlExplanations, submitMlFeedback } satisfies MlVerdictsSuiteMembers);
