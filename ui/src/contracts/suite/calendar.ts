// The secure calendar.
import type { AgentReply, Json, RefreshOperation } from "./shared";

export interface SecureCalendarState {
  policy: Json | null;
  assessments: Json[];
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
