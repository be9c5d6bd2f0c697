// Stored suite state whose every text, and every list the pages show, carries the simulated
// agent's hostile markup: the suite pages show stored texts as well as agent replies, and storage
// is as much outside the page's control as the agent.
import { hostileText } from "../../agent-sim/lib/hostile.mjs";

export const suiteStateKey = "warderlyn.desktop.suite.v3";

export function hostileSuiteState() {
  const entry = (ctaPage) => ({
    id: hostileText("activity-x"),
    title: hostileText("Title"),
    detail: hostileText("Detail"),
    tone: hostileText("warn"),
    timestamp: hostileText("Now"),
    ctaLabel: hostileText("Open"),
    ctaPage,
  });
  const texts = [
    "selectedScamDevice",
    "lastSmartScanLabel",
    "darkWebMessage",
    "backupLastRunLabel",
    "liveUpdateLabel",
    "liveUpdateVersion",
    "liveUpdateMessage",
    "smartFirewallLastSyncLabel",
    "idsIpsLastSyncLabel",
    "lastScamInvestigation",
    "diagnosticsReference",
    "diagnosticsLabel",
    "diagnosticsSummary",
    "safeEmailMessage",
    "phishingProtectionMessage",
  ];
  return {
    ...Object.fromEntries(texts.map((key) => [key, hostileText(key)])),
    toggles: { expert_mode: true },
    homePanelTab: "inbox",
    scamSupportEnabled: true,
    supportReport: { status: "sent", reference: hostileText("SR") },
    inbox: [entry("settings"), entry(hostileText("home")), entry("security")],
    activity: [entry("security"), entry(null)],
    diagnosticsDetails: [hostileText("line")],
  };
}

// Runs in the page (its source is sent there, so it uses nothing from this module): every element
// or handler attribute the hostile texts could have made in the suite's page and breadcrumb, and
// whether their marker is shown as text.
export function hostileFindings() {
  const roots = [document.getElementById("suite-page-host"), document.getElementById("suite-breadcrumb")];
  const bad = [];
  for (const root of roots) {
    for (const element of root.querySelectorAll("*")) {
      if (element.tagName === "IMG" || element.tagName === "SCRIPT") bad.push(element.outerHTML);
      for (const attribute of element.attributes) if (attribute.name.startsWith("on")) bad.push(attribute.name);
    }
  }
  return {
    bad,
    marked: roots
      .map((root) => root.textContent)
      .join("")
      .includes("window.__warderlynHostile"),
  };
}
