// The dashboard with the operations deck, the back-end sync, the settings events and the
// expertise and onboarding panels loaded over the real skeleton and a scripted bridge.
import { browserFixture } from "../../../ui/src/frame/fixtures";
import { loadDashboard, signedIn } from "./dashboard-harness";
import type { Reply } from "./support/page";

/** What the five reads of a sync cycle answer when a test does not say otherwise. */
export const syncReplies: Record<string, Reply> = {
  agent_metrics_summary: { connected: false, killswitch_enabled: true, dns_enabled: true, reconnect_attempts: 2 },
  agent_account_summary: browserFixture("agent_account_summary"),
  agent_secure_dns_summary: browserFixture("agent_secure_dns_summary"),
  agent_get_expertise: () => browserFixture("agent_get_expertise"),
  agent_profiles_catalog: browserFixture("agent_profiles_catalog"),
  agent_emit_settings_events: { ok: true, accepted: 1 },
};

export const syncCommands = [
  "agent_metrics_summary",
  "agent_account_summary",
  "agent_secure_dns_summary",
  "agent_get_expertise",
  "agent_profiles_catalog",
];

export async function loadOpsDeck(
  replies: Record<string, Reply> = {},
  { preferences = signedIn as Record<string, unknown>, wire = false } = {},
) {
  const page = await loadDashboard({ ...syncReplies, ...replies }, { preferences });
  const opsState = await import("../../../ui/src/dashboard/ops-state");
  const events = await import("../../../ui/src/dashboard/settings-events");
  const sync = await import("../../../ui/src/dashboard/backend-sync");
  const deck = await import("../../../ui/src/dashboard/ops-deck");
  const actions = await import("../../../ui/src/dashboard/ops-actions");
  const expertise = await import("../../../ui/src/dashboard/expertise-panel");
  const onboarding = await import("../../../ui/src/dashboard/onboarding-modal");
  if (wire) page.hooks.runWirers();
  /** The events the agent received, in order. */
  const sentEvents = () =>
    page.bridge.calls
      .filter((call) => call.cmd === "agent_emit_settings_events")
      .flatMap(
        (call) => (call.args?.request as { events: { type: string; payload: Record<string, unknown> }[] }).events,
      );
  return { ...page, opsState, events, sync, opsDeck: deck, actions, expertise, onboarding, sentEvents };
}
