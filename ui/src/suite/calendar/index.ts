// Secure Calendar.
import { provideRefreshes, registerActions, registerPages } from "../registry";
import {
  adjustCalendarThresholds,
  loadSecureCalendarSample,
  refreshSecureCalendar,
  runSecureCalendarEvaluation,
  toggleCalendarReputation,
  toggleSecureCalendar,
} from "./calendar";
import { secureCalendarPageHtml } from "./calendar-page";

registerPages({ "secure-calendar": secureCalendarPageHtml });
provideRefreshes({ refreshSecureCalendar });

registerActions({
  "secure-calendar-refresh": async () => {
    await refreshSecureCalendar();
  },
  "secure-calendar-toggle": toggleSecureCalendar,
  "secure-calendar-tighten": () => adjustCalendarThresholds("tighten"),
  "secure-calendar-relax": () => adjustCalendarThresholds("relax"),
  "secure-calendar-toggle-reputation": toggleCalendarReputation,
  "secure-calendar-sample": loadSecureCalendarSample,
  "secure-calendar-evaluate": runSecureCalendarEvaluation,
});
