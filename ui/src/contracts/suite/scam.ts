// Scam protection with its workflow pages, phishing protection, Safe SMS and Safe Email.
import type { PageState } from "./pages";
import type { AgentReply, Json, RefreshOperation } from "./shared";

export interface ScamProtectionState {
  policy: Json | null;
  assessments: Json[];
}

export interface PhishingProtectionState {
  policy: Json | null;
  assessments: Json[];
}

export interface SafeSmsState {
  policy: Json | null;
  events: Json[];
}

export interface EmailSecurityState {
  policy: Json | null;
  assessments: Json[];
}

/** Texts are trimmed by the adapter, and an empty one is left out. */
export interface ScamReviewInput {
  surface: string;
  idempotency_key?: string;
  message?: string | null;
  sender_display_name?: string;
  sender_handle?: string;
  claimed_brand?: string;
  urls: string[];
  requested_action?: string;
  transaction_amount?: number;
  context?: Json;
}

export interface PhishingLink {
  url: string;
  display_text?: string | null;
}

export interface PhishingEvaluationInput {
  surface: string;
  idempotency_key?: string;
  message_id?: string;
  sender?: { address?: string; display_name?: string; reply_to?: string };
  subject?: string;
  /** Sent exactly as typed. */
  body?: string;
  links: PhishingLink[];
  /** Added after the desktop's own metadata keys. */
  metadata?: Json;
}

export interface SafeSmsAnalysisInput {
  /** This desktop's device id when not given. */
  device_id?: string;
  platform?: string;
  sender_handle?: string;
  sender_display_name?: string;
  message: string;
  urls: string[];
  /** Now when not given. */
  received_at?: string;
  idempotency_key?: string;
  metadata?: Json;
}

/** One link of a submitted e-mail; a display text is null when the line had none. */
export interface EmailLink {
  url: string;
  display_text: string | null;
}

/** One attachment of a submitted e-mail; `size_bytes` is left out when no size was typed. */
export interface EmailAttachment {
  file_name: string;
  mime_type: string | null;
  size_bytes?: number;
  sha256: string | null;
}

/** An authentication result as the analyser reads it; anything else is sent as "none". */
export type EmailAuthResult = "pass" | "fail" | "softfail" | "neutral" | "temperror" | "permerror" | "none";

/** Sent as typed: the adapter trims nothing. */
export interface EmailAnalysisInput {
  direction: string;
  senderEmail: string;
  senderDisplayName?: string | null;
  replyTo?: string | null;
  subject: string;
  bodyText: string;
  spf: string;
  dkim: string;
  dmarc: string;
  links: EmailLink[];
  attachments: EmailAttachment[];
}

export interface EmailAnalysisRequest {
  direction: string;
  sender: { email: string; display_name: string | null; reply_to: string | null };
  subject: string;
  body_text: string;
  authentication: { spf: EmailAuthResult; dkim: EmailAuthResult; dmarc: EmailAuthResult };
  links: EmailLink[];
  attachments: EmailAttachment[];
}

export interface ScamSuiteMembers {
  loadScamProtectionState(): Promise<ScamProtectionState>;
  evaluateScamProtection(review: ScamReviewInput): Promise<AgentReply>;
  loadPhishingProtectionState(): Promise<PhishingProtectionState>;
  evaluatePhishingProtection(evaluation: PhishingEvaluationInput): Promise<AgentReply>;
  loadSafeSmsState(): Promise<SafeSmsState>;
  evaluateSafeSms(analysis: SafeSmsAnalysisInput): Promise<AgentReply>;
  loadEmailSecurityState(): Promise<EmailSecurityState>;
  analyzeEmailSecurity(analysis: EmailAnalysisInput): Promise<AgentReply>;
}

export interface ScamOperations {
  /** How many recent reviews ended in a block. */
  scamBlockCount(state: PageState): number;
  isSafeSmsEnabled(state: PageState): boolean;
}

export interface ScamRefreshes {
  refreshSafeEmail: RefreshOperation;
  refreshPhishingProtection: RefreshOperation;
  refreshScamProtection: RefreshOperation;
  refreshSafeSms: RefreshOperation;
}

export type ScamAction =
  | "safe-email-refresh"
  | "safe-email-analyze"
  | "phishing-refresh"
  | "phishing-evaluate"
  | "safe-sms-refresh"
  | "safe-sms-analyze"
  | "scam-sample"
  | "scam-evaluate"
  | "scam-refresh";
