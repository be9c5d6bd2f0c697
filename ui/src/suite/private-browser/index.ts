// The Private Browser (its modal over every page), Browser Extensions and the Privacy hub.
import { provideRefreshes, provideSuiteOperations, registerActions, registerPages } from "../registry";
import { activePrivateBrowserSession, currentPrivateBrowserInstallation, privateBrowserModeLabel } from "./labels";
import { privateBrowserModalHtml } from "./modal";
import { browserExtensionsPageHtml, privacyPageHtml } from "./pages";
import {
  cyclePrivateBrowserMode,
  endPrivateBrowserSession,
  openPrivateBrowserModal,
  preparePrivateBrowser,
  refreshPrivateBrowser,
  startPrivateBrowserSession,
  togglePrivateBrowserClearOnExit,
  togglePrivateBrowserEnabled,
  togglePrivateBrowserPrivateMode,
} from "./private-browser";

registerPages({ "browser-extensions": browserExtensionsPageHtml, privacy: privacyPageHtml });

provideRefreshes({ refreshPrivateBrowser });

provideSuiteOperations({
  privateBrowserModalHtml,
  currentPrivateBrowserInstallation,
  activePrivateBrowserSession,
  privateBrowserModeLabel,
});

registerActions({
  "open-private-browser-modal": openPrivateBrowserModal,
  "private-browser-refresh": () => refreshPrivateBrowser(),
  "private-browser-prepare": preparePrivateBrowser,
  "private-browser-start": startPrivateBrowserSession,
  "private-browser-end": endPrivateBrowserSession,
  "private-browser-toggle-enabled": togglePrivateBrowserEnabled,
  "private-browser-cycle-mode": cyclePrivateBrowserMode,
  "private-browser-toggle-private-mode": togglePrivateBrowserPrivateMode,
  "private-browser-toggle-clear-on-exit": togglePrivateBrowserClearOnExit,
});
