// The private browser's suite members: this Mac's "webkit" installation, its managed sessions and
// events, and the four policy settings, each change followed by a fresh load.
import type { PrivateBrowserState, PrivateBrowserSuiteMembers } from "../contracts/suite/private-browser";
import { desktopDeviceId, deviceIdMirrorKey, newWebkitDeviceId } from "../dashboard/account";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { recordOf, recordOrNull, type Json } from "../frame/json-fields";
import { frameState } from "../frame/state";
import { nextPrivateBrowserMode } from "../suite/private-browser/labels";
import { policyEditor } from "./policy-change";
import { recordsOf, requestMetadata } from "./shaping";

export const privateBrowserFamily = "webkit";

/**
 * The desktop's device id, also kept under the key the secure-browser registrations were made
 * with. When that key cannot be written the id of this load is a new one that is stored nowhere,
 * so nothing registered under an id the agent may not see again is shown as this Mac's.
 */
export function resolvePrivateBrowserDeviceId(): string {
  const id = desktopDeviceId();
  try {
    window.localStorage.setItem(deviceIdMirrorKey, id);
    return id;
  } catch {
    return newWebkitDeviceId();
  }
}

/** The records of a reply's list that belong to this device and this browser family. */
function ownRecords(reply: unknown, key: string, deviceId: string): Json[] {
  return recordsOf(reply, key).filter(
    (entry) => entry.device_id === deviceId && entry.browser_family === privateBrowserFamily,
  );
}

async function loadPrivateBrowserState(): Promise<PrivateBrowserState> {
  const deviceId = resolvePrivateBrowserDeviceId();
  const [controlPlane, policy, installations, sessions, events] = await Promise.all([
    invokeCommand("agent_secure_browser_control_plane"),
    invokeCommand("agent_secure_browser_policy"),
    invokeCommand("agent_secure_browser_installations"),
    invokeCommand("agent_secure_browser_sessions"),
    invokeCommand("agent_secure_browser_events"),
  ]);
  return {
    deviceId,
    browserFamily: privateBrowserFamily,
    controlPlane: recordOrNull(controlPlane),
    policy: recordOrNull(policy),
    installations: ownRecords(installations, "installations", deviceId),
    sessions: ownRecords(sessions, "sessions", deviceId),
    events: ownRecords(events, "events", deviceId),
  };
}

/** Who asks: this Mac's browser. */
const thisBrowser = () => ({
  device_id: resolvePrivateBrowserDeviceId(),
  platform: "desktop",
  browser_family: privateBrowserFamily,
});

async function preparePrivateBrowser(): Promise<PrivateBrowserState> {
  await invokeCommand("agent_secure_browser_installation_register", {
    request: {
      ...thisBrowser(),
      status: "ready",
      app_version: frameState.currentAppVersion,
      metadata: requestMetadata({ action: "prepare" }),
    },
  });
  return loadPrivateBrowserState();
}

async function startPrivateBrowserSession(): Promise<PrivateBrowserState> {
  await invokeCommand("agent_secure_browser_session_start", {
    request: { ...thisBrowser(), metadata: requestMetadata({ action: "start_session" }) },
  });
  return loadPrivateBrowserState();
}

async function endPrivateBrowserSession(sessionId: string): Promise<PrivateBrowserState> {
  await invokeCommand("agent_secure_browser_session_end", {
    sessionId,
    request: { status: "ended", metadata: requestMetadata({ action: "end_session" }) },
  });
  return loadPrivateBrowserState();
}

const browserPolicy = policyEditor(
  { read: "agent_secure_browser_policy", update: "agent_secure_browser_policy_update" },
  loadPrivateBrowserState,
);

/** A copy of the policy whose `session` record has `member` inverted (anything but true reads as off). */
const sessionFlipped = (member: string) => () =>
  browserPolicy.change((policy) => {
    const session = recordOf(policy.session);
    return { ...policy, session: { ...session, [member]: session[member] !== true } };
  });

provideSuiteApi({
  loadPrivateBrowserState,
  preparePrivateBrowser,
  startPrivateBrowserSession,
  endPrivateBrowserSession,
  setPrivateBrowserEnabled: (enabled: boolean) =>
    browserPolicy.change((policy) => ({ ...policy, enabled: enabled === true })),
  cyclePrivateBrowserMode: () =>
    browserPolicy.change((policy) => ({ ...policy, mode: nextPrivateBrowserMode(policy.mode) })),
  togglePrivateBrowserPrivateMode: sessionFlipped("private_mode_required"),
  togglePrivateBrowserClearOnExit: sessionFlipped("clear_data_on_exit"),
} satisfies PrivateBrowserSuiteMembers);
