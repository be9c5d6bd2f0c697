// The actions the frame handles itself: navigation, tabs, local selections, the toggles map,
// the inbox, the account refresh and sign-out.
import { cleanupScheduleLabels, demoDeviceNames } from "./constants";
import { closeSuite, logActivity, navigateSuite, renderSuite, suiteApi } from "./frame";
import { refreshAccountModules } from "./loaders";
import type { ActionHandler } from "../contracts/suite";
import { operations, registerActions } from "./registry";
import { isSuitePage } from "./routes";
import { suiteChoices, suiteState, type SuiteChoiceKey, type SuiteState } from "./state";

type TabKey = Extract<SuiteChoiceKey, `${string}Tab`>;

function tabAction<K extends TabKey>(key: K): ActionHandler {
  return ({ tab }) => {
    if (!(suiteChoices[key] as readonly unknown[]).includes(tab)) return;
    suiteState[key] = tab as SuiteState[K];
    renderSuite();
  };
}

function lastStoreSlide(): number {
  return Math.max(0, Math.ceil((operations.storeOfferCount?.() ?? 0) / 3) - 1);
}

const browserNames = ["safari", "chrome", "firefox"] as const;
const assistantBrief =
  "Brief the current desktop protection posture, explain any pending approvals, and recommend the next three actions.";

registerActions({
  goto: ({ page }) => {
    if (isSuitePage(page)) navigateSuite(page);
  },
  "close-suite": () => closeSuite(),
  "home-panel": tabAction("homePanelTab"),
  "scans-tab": tabAction("scansTab"),
  "file-cleanup-tab": tabAction("fileCleanupTab"),
  "device-tab": tabAction("scamDeviceTab"),
  "settings-tab": tabAction("settingsTab"),
  "antivirus-tab": tabAction("antivirusTab"),
  "store-prev": () => {
    suiteState.storeSlide = Math.max(0, suiteState.storeSlide - 1);
    renderSuite();
  },
  "store-next": () => {
    suiteState.storeSlide = Math.min(lastStoreSlide(), suiteState.storeSlide + 1);
    renderSuite();
  },
  "store-dot": ({ index }) => {
    const slide = index === undefined ? 0 : Number(index);
    if (!Number.isFinite(slide)) return;
    suiteState.storeSlide = Math.min(lastStoreSlide(), Math.max(0, slide));
    renderSuite();
  },
  "swap-safe-web-device": () => {
    suiteState.selectedScamDevice =
      demoDeviceNames.find((name) => name !== suiteState.selectedScamDevice) ?? demoDeviceNames[0];
    renderSuite();
  },
  "close-private-browser-modal": () => {
    suiteState.privateBrowserModalOpen = false;
    renderSuite();
  },
  toggle: ({ key }) => {
    if (!key) return;
    const on = !(suiteState.toggles[key] === true);
    suiteState.toggles[key] = on;
    if (key === "expert_mode") document.body.classList.toggle("expert-mode-enabled", on);
    logActivity("Setting updated", `${key.replace(/_/g, " ")} ${on ? "enabled." : "disabled."}`, "info", "settings");
    renderSuite();
  },
  "password-vault-select": ({ id }) => {
    if (id === undefined) return;
    suiteState.passwordVaultSelectedEntryId = id;
    renderSuite();
  },
  "browser-extension-install": ({ browser }) => {
    const name = browserNames.find((candidate) => candidate === browser);
    if (!name) return;
    suiteState.browserExtensions[name] = true;
    const title = name.charAt(0).toUpperCase() + name.slice(1);
    logActivity("Browser extension installed", `${title} protection is now active.`, "success", "browser-extensions");
    renderSuite();
  },
  "cleanup-cycle-schedule": () => {
    suiteState.cleanupScheduleIndex = (suiteState.cleanupScheduleIndex + 1) % cleanupScheduleLabels.length;
    const label = cleanupScheduleLabels[suiteState.cleanupScheduleIndex];
    logActivity("Cleanup schedule updated", `New schedule: ${label}.`, "info", "performance-file-cleanup");
    renderSuite();
  },
  "assistant-fill-brief": () => {
    const prompt = document.getElementById("suite-assistant-prompt");
    if (!(prompt instanceof HTMLTextAreaElement || prompt instanceof HTMLInputElement)) return;
    prompt.value = assistantBrief;
    prompt.focus();
    prompt.setSelectionRange(assistantBrief.length, assistantBrief.length);
  },
  "dismiss-inbox-item": ({ id }) => {
    if (id === undefined) return;
    suiteState.inbox = suiteState.inbox.filter((entry) => entry.id !== id);
    renderSuite();
  },
  "refresh-account": async () => {
    await suiteApi.onRefreshAccount?.();
    await refreshAccountModules(suiteState.page);
    logActivity("Account refreshed", "Latest account data was requested from the desktop backend.", "info", "account");
    renderSuite();
  },
  "sign-out": async () => {
    await suiteApi.onSignOut?.();
    closeSuite({ clearHash: true, backToVpn: false });
  },
});
