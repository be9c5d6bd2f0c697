import { beforeEach, describe, expect, test } from "vitest";
import { freshModules, installBridge, mountSkeleton } from "./support/page";

function mailParts(url: string) {
  const [address, query] = url.split("?") as [string, string];
  return { address, query, fields: Object.fromEntries(new URLSearchParams(query)) };
}

beforeEach(() => {
  freshModules();
  mountSkeleton();
});

describe("support mail", () => {
  test("elements are trimmed, empty ones dropped, blanks travel as %20 and a literal plus survives", async () => {
    const { buildSupportMailLink } = await import("../../../ui/src/frame/links");
    const link = buildSupportMailLink("Warderlyn Desktop feedback", ["  ", " Line one\nline two ", "", "a+b & c"]);
    const { address, query, fields } = mailParts(link);
    expect(address).toBe("mailto:support@warderlyn.com");
    expect(query).not.toContain("+");
    expect(query).toContain("subject=Warderlyn%20Desktop%20feedback");
    expect(fields).toEqual({ subject: "Warderlyn Desktop feedback", body: "Line one\nline two\na+b & c" });
    expect(mailParts(buildSupportMailLink("Only subject", ["", " "])).fields).toEqual({ subject: "Only subject" });
  });

  test.each([
    ["locked and idle", { passed: false, method: "session", connected: false, routing: false }, "Locked", "Offline"],
    [
      "passed by credentials, connected",
      { passed: true, method: "credentials", connected: true, routing: false },
      "Credentials",
      "Online",
    ],
    [
      "passed by session, routing",
      { passed: true, method: "session", connected: true, routing: true },
      "Session",
      "Routing",
    ],
  ])("a tray mail without message, %s, starts with its source", async (_, given, auth, route) => {
    const bridge = installBridge({ open_external_url: null });
    const prefs = await import("../../../ui/src/frame/preferences");
    const state = await import("../../../ui/src/frame/state");
    const { openSupportMail } = await import("../../../ui/src/frame/links");
    prefs.desktopPreferences.authGatePassed = given.passed;
    prefs.desktopPreferences.authMethod = given.method as "session";
    state.routeState.agentStatusSnapshot = { connected: given.connected };
    state.routeState.routingInProgress = given.routing;
    state.frameState.currentAppVersion = "1.2.3";
    await openSupportMail({ subject: "Warderlyn Desktop feedback", source: "tray" });
    const { fields } = mailParts(String(bridge.calls[0]!.args!.url));
    expect(fields.body!.split("\n")).toEqual([
      "Source: tray",
      "Desktop version: 1.2.3",
      `Auth state: ${auth}`,
      `Route state: ${route}`,
      "Selected region: Netherlands",
    ]);
  });

  test("suite feedback carries page, category and message; a failed open rejects with its text", async () => {
    const bridge = installBridge({ open_external_url: null });
    const { buildSuiteApi } = await import("../../../ui/src/frame/suite-api");
    const api = buildSuiteApi();
    await expect(
      api.submitFeedback!({ category: "bug_report", message: "It froze.\nTwice.", page: "home" }),
    ).resolves.toBeUndefined();
    const { fields } = mailParts(String(bridge.calls[0]!.args!.url));
    expect(fields.subject).toBe("Warderlyn Desktop feedback: Bug Report");
    expect(fields.body!.split("\n").slice(0, 6)).toEqual([
      "Page: home",
      "Category: bug_report",
      "",
      "It froze.",
      "Twice.",
      "Source: suite:home",
    ]);
    installBridge({ open_external_url: new Error("browser launch failed") });
    await expect(api.submitFeedback!({ category: "idea", message: "", page: "settings" })).rejects.toBe(
      "browser launch failed",
    );
  });
});
