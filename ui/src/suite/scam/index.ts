// Scam protection and the pages it summarises: phishing protection, Safe SMS and Safe Email (the
// single-toggle workflow pages are the frame's own).
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import { phishingProtectionPageHtml } from "./phishing-page";
import { refreshPhishingProtection, runPhishingEvaluation } from "./phishing";
import { safeEmailPageHtml } from "./safe-email-page";
import { refreshSafeEmail, runSafeEmailAnalysis } from "./safe-email";
import { safeSmsPageHtml } from "./safe-sms-page";
import { isSafeSmsEnabled, refreshSafeSms, runSafeSmsAnalysis } from "./safe-sms";
import { scamProtectionPageHtml } from "./scam-protection-page";
import { loadScamSample, refreshScamProtection, runScamReview, scamBlockCount } from "./scam-protection";

registerPages({
  "scam-protection": scamProtectionPageHtml,
  "phishing-protection": phishingProtectionPageHtml,
  "safe-sms": safeSmsPageHtml,
  "safe-email": safeEmailPageHtml,
});

provideRefreshes({ refreshScamProtection, refreshPhishingProtection, refreshSafeSms, refreshSafeEmail });

provideSuiteOperations({ scamBlockCount, isSafeSmsEnabled });

registerActions({
  "scam-refresh": () => refreshScamProtection(),
  "scam-sample": loadScamSample,
  "scam-evaluate": runScamReview,
  "phishing-refresh": () => refreshPhishingProtection(),
  "phishing-evaluate": runPhishingEvaluation,
  "safe-sms-refresh": () => refreshSafeSms(),
  "safe-sms-analyze": runSafeSmsAnalysis,
  "safe-email-refresh": () => refreshSafeEmail(),
  "safe-email-analyze": runSafeEmailAnalysis,
});
