// The secure calendar.
import type { AgentReply, Json, RefreshOperation } from "./shared";

/** One link of an invitation as the agent scored it; texts default to "". */
export type SecureCalendarLinkAssessment = {
  domain: string;
  url: string;
  verdict: string;
  action: string;
  risk_score: number;
  categories: string[];
};

/** One screened invitation; texts default to "", numbers to 0. */
export type SecureCalendarAssessment = {
  created_at: string;
  provider: string;
  organizer_domain: string;
  verdict: string;
  recommended_action: string;
  severity: string;
  risk_score: number;
  /** "" when no incident was opened. */
  incident_id: string;
  link_count: number;
  attendee_count: number;
  data_leak_findings: Json[];
  reasons: string[];
  link_assessments: SecureCalendarLinkAssessment[];
};

export interface SecureCalendarState {
  /** The policy reply (`version`, `policy`), or null when the agent sent none. */
  policy: Json | null;
  assessments: SecureCalendarAssessment[];
}

export interface SecureCalendarEvaluateRequest {
  provider: string;
  organizer_email: string;
  organizer_display_name?: string;
  organizer_reply_to?: string;
  organizer_domain_authenticated: boolean;
  title: string;
  description?: string;
  location?: string;
  visibility: "default" | "private" | "public";
  attendees: Json[];
  links: Json[];
  metadata: Json;
}

export interface CalendarSuiteMembers {
  loadSecureCalendarState(): Promise<SecureCalendarState>;
  setSecureCalendarEnabled(enabled: boolean): Promise<SecureCalendarState>;
  /** "tighten", or anything else to relax. */
  adjustSecureCalendarThresholds(direction: string): Promise<SecureCalendarState>;
  toggleSecureCalendarReputationCorrelation(): Promise<SecureCalendarState>;
  /** The evaluate reply; nothing is reloaded. */
  evaluateSecureCalendar(request: SecureCalendarEvaluateRequest): Promise<AgentReply>;
}

export interface CalendarRefreshes {
  refreshSecureCalendar: RefreshOperation;
}

export type CalendarAction =
  | "secure-calendar-refresh"
  | "secure-calendar-toggle"
  | "secure-calendar-tighten"
  | "secure-calendar-relax"
  | "secure-calendar-toggle-reputation"
  | "secure-calendar-sample"
  | "secure-calendar-evaluate";
