// Links that leave the dashboard: the system browser, the support mail and the suite's pages.
import { invokeCommand } from "./command-client";
import { showToast } from "./notice";
import { desktopPreferences } from "./preferences";
import { frameState, routeState, routeStateLabel, supportMailAddress } from "./state";
import { titleCase } from "./text";

export function openExternalLink(url: string): Promise<void> {
  return invokeCommand<null>("open_external_url", { url }).then(() => undefined);
}

export function buildSupportMailLink(subject: string, elements: string[]): string {
  const body = elements
    .map((element) => element.trim())
    .filter((element) => element !== "")
    .join("\n");
  const query = new URLSearchParams({ subject });
  if (body !== "") query.set("body", body);
  // Mail programs do not read "+" as a blank, so blanks travel as %20 (a literal "+" is %2B).
  return `mailto:${supportMailAddress}?${query.toString().replace(/\+/g, "%20")}`;
}

export interface SupportMail {
  subject: string;
  message?: string;
  source: string;
}

export function openSupportMail({ subject, message, source }: SupportMail): Promise<void> {
  const auth = desktopPreferences.authGatePassed ? titleCase(desktopPreferences.authMethod) : "Locked";
  const elements = [
    message ?? "",
    `Source: ${source}`,
    `Desktop version: ${frameState.currentAppVersion}`,
    `Auth state: ${auth}`,
    `Route state: ${routeStateLabel()}`,
    `Selected region: ${routeState.selectedRegion.name}`,
  ];
  return openExternalLink(buildSupportMailLink(subject, elements));
}

export function openSuitePage(page: string, notice?: string): boolean {
  const controller = frameState.suiteController;
  if (!controller) {
    showToast("Protection Center is still loading. Try again in a moment.", "error");
    return false;
  }
  controller.open(page);
  if (notice) showToast(notice, "info");
  return true;
}
