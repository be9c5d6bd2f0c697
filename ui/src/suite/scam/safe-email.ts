// Safe Email: the loaded policy and assessments, the status line, the latest verdict, and the live
// analysis of the message typed into the form with its links and attachments.
import type { PageState } from "../../contracts/suite";
import type { EmailAttachment, EmailSecurityState } from "../../contracts/suite/scam";
import { isRecord, numberOf, recordOf, recordsOf, textOf, type Json } from "../../frame/json-fields";
import { fieldValue } from "../form-values";
import { renderSuite, suiteMember } from "../frame";
import { unavailableMessage } from "../helpers";
import { refreshModule, type ProtectionModule } from "../module-update";
import { suiteState } from "../state";
import { runEvaluation } from "./evaluation";
import { emailVerdictLabel } from "./labels";
import { parseLinkLines } from "./phishing";

export const emailFields = {
  direction: "suite-safe-email-direction",
  sender: "suite-safe-email-sender",
  display: "suite-safe-email-display",
  reply: "suite-safe-email-reply",
  subject: "suite-safe-email-subject",
  spf: "suite-safe-email-spf",
  dkim: "suite-safe-email-dkim",
  dmarc: "suite-safe-email-dmarc",
  body: "suite-safe-email-body",
  links: "suite-safe-email-links",
  attachments: "suite-safe-email-attachments",
} as const;

/** A password-reset lure from a look-alike vendor with an HTML attachment: the form's start. */
export const emailSample = {
  sender: "security@rnicrosoft-support.com",
  display: "Microsoft Security Team",
  reply: "reset@account-rnicrosoft-reset.net",
  subject: "Urgent password reset required",
  body: "We detected unusual activity on your account. Verify your password immediately to avoid suspension.",
  links: "https://login-rnicrosoft-verify.com/reset|Verify account",
  attachments: "reset-instructions.html|text/html|2312|",
} as const;

export const authResultOptions = ["fail", "pass", "softfail", "neutral", "none", "temperror", "permerror"] as const;

const assessmentsOf = (state: PageState) => recordsOf(state.safeEmailAssessments);

/** The analysis of the last run from this page, else the newest assessment. */
export function latestEmailVerdict(state: PageState): Json | undefined {
  const analysis = recordOf(state.safeEmailLatestAnalysis).analysis;
  return isRecord(analysis) ? analysis : assessmentsOf(state)[0];
}

export const emailVerdictCount = (state: PageState, verdict: string) =>
  assessmentsOf(state).filter((assessment) => assessment.verdict === verdict).length;
export const emailIncidentCount = (state: PageState) =>
  assessmentsOf(state).filter((assessment) => textOf(assessment.incident_id) !== "").length;

export function applySafeEmailState(loaded: EmailSecurityState, message?: string): void {
  suiteState.safeEmailPolicy = loaded.policy;
  suiteState.safeEmailAssessments = loaded.assessments ?? [];
  suiteState.safeEmailEnabled = loaded.policy !== null;
  if (message) {
    suiteState.safeEmailMessage = message;
    return;
  }
  const first = suiteState.safeEmailAssessments[0];
  const checks = recordOf(recordOf(loaded.policy).controls).spoofing_checks;
  suiteState.safeEmailMessage = first
    ? `${textOf(first.message_id) || "Latest message"} scored ${numberOf(first.risk_score)}% risk.`
    : loaded.policy
      ? `Safe Email ready with ${Array.isArray(checks) ? checks.length : 0} spoofing checks.`
      : unavailableMessage("Safe Email");
}

const safeEmailModule: ProtectionModule<EmailSecurityState> = {
  busyKey: "safeEmailLoading",
  messageKey: "safeEmailMessage",
  page: "safe-email",
  unavailable: unavailableMessage("Safe Email"),
  // The line is restored with the suite, so only an empty one gives way.
  failedLoadLine: "empty",
  apply: applySafeEmailState,
};

export async function refreshSafeEmail(message?: string): Promise<void> {
  await refreshModule(safeEmailModule, () => suiteMember("loadEmailSecurityState")(), message);
}

/** "name|type|size|hash" lines; an attachment without a name is dropped, a fifth part ignored. */
export function parseAttachmentLines(text: string): EmailAttachment[] {
  return text
    .split(/\r?\n|\r/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .flatMap((line) => {
      const [name = "", type = "", size = "", hash = ""] = line.split("|");
      const fileName = name.trim();
      if (fileName === "") return [];
      const digits = /^[+-]?\d+/.exec(size.trim());
      return [
        {
          file_name: fileName,
          mime_type: type.trim() || null,
          ...(digits ? { size_bytes: Math.max(0, Number.parseInt(digits[0], 10)) } : {}),
          sha256: hash.trim() || null,
        },
      ];
    });
}

const trimmedField = (id: string) => (fieldValue(id) ?? "").trim();

export function runSafeEmailAnalysis(): Promise<void> | void {
  const sender = trimmedField(emailFields.sender);
  if (sender === "") {
    suiteState.safeEmailMessage = "Enter a sender email before running Safe Email analysis.";
    renderSuite();
    return;
  }
  const links = parseLinkLines(fieldValue(emailFields.links) ?? "");
  const attachments = parseAttachmentLines(fieldValue(emailFields.attachments) ?? "");
  const display = trimmedField(emailFields.display);
  const reply = trimmedField(emailFields.reply);
  return runEvaluation({
    busyKey: "safeEmailLoading",
    messageKey: "safeEmailMessage",
    page: "safe-email",
    call: () =>
      suiteMember("analyzeEmailSecurity")({
        direction: fieldValue(emailFields.direction) === "outbound" ? "outbound" : "inbound",
        senderEmail: sender,
        ...(display ? { senderDisplayName: display } : {}),
        ...(reply ? { replyTo: reply } : {}),
        subject: trimmedField(emailFields.subject),
        bodyText: fieldValue(emailFields.body) ?? "",
        spf: fieldValue(emailFields.spf) ?? "none",
        dkim: fieldValue(emailFields.dkim) ?? "none",
        dmarc: fieldValue(emailFields.dmarc) ?? "none",
        links,
        attachments,
      }),
    keep: (result) => (suiteState.safeEmailLatestAnalysis = result),
    refresh: refreshSafeEmail,
    replayed: "Safe Email replayed the stored assessment.",
    completed: "Safe Email analysis completed.",
    failed: "Safe Email could not finish that review. Check your connection and try again.",
    activity: (result) => {
      const analysis = recordOf(result.analysis);
      return [
        "Safe Email analysis completed",
        `${emailVerdictLabel(analysis.verdict)} verdict at ${numberOf(analysis.risk_score)} risk for ${sender}.`,
        analysis.verdict === "clean" ? "success" : "warn",
      ];
    },
  });
}
