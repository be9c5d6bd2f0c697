// The frame's own pages: Home, the Security hub and History, Settings, Help Center, Community,
// the single-toggle workflow pages (AntiTrack among them) and the feedback modal.
import { renderSuite } from "../frame";
import { provideSuiteOperations, registerActions, registerPages } from "../registry";
import { suiteState } from "../state";
import { homePageHtml } from "./home";
import { securityHistoryPageHtml, securityHubPageHtml } from "./security";
import { settingsPageHtml } from "./settings";
import { communityPageHtml, feedbackModalHtml, helpCenterPageHtml, submitFeedbackModal } from "./support";
import {
  antitrackPageHtml,
  localWorkflows,
  safeCallPageHtml,
  scamReimbursementPageHtml,
  scamSupportPageHtml,
  toggleLocalWorkflow,
} from "./toggle-workflow";
import "./auto-connect";

registerPages({
  home: homePageHtml,
  security: securityHubPageHtml,
  "security-history": securityHistoryPageHtml,
  settings: settingsPageHtml,
  "help-center": helpCenterPageHtml,
  community: communityPageHtml,
  "safe-call": safeCallPageHtml,
  "scam-support": scamSupportPageHtml,
  "scam-reimbursement": scamReimbursementPageHtml,
  antitrack: antitrackPageHtml,
});

provideSuiteOperations({ feedbackModalHtml });

registerActions({
  "open-feedback-modal": () => {
    suiteState.feedbackModalOpen = true;
    renderSuite();
  },
  "close-feedback-modal": () => {
    suiteState.feedbackModalOpen = false;
    renderSuite();
  },
  "submit-feedback-modal": submitFeedbackModal,
  ...Object.fromEntries(
    localWorkflows.map(([action, key, name, page]) => [action, () => toggleLocalWorkflow(key, name, page)]),
  ),
});
