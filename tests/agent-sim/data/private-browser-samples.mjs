// Default secure-browser data: the control plane, a policy, and the installation, session and
// events of another Mac, which this Mac's pages must never show as their own.
import { OTHER_DEVICE_ID } from "../routes/backup.mjs";

export function sampleSecureBrowserControlPlane() {
  return {
    defaults: { mode: "balanced", private_mode_required: true, clear_data_on_exit: true, tracker_blocking: "strict" },
    supported_browser_families: ["webkit", "chromium", "gecko"],
    limits: { max_active_sessions_per_device: 1, event_retention_days: 30 },
  };
}

export function sampleSecureBrowserPolicy() {
  return {
    enabled: true,
    mode: "balanced",
    session: { private_mode_required: true, clear_data_on_exit: false, idle_timeout_minutes: 30 },
    privacy: { tracker_blocking: "strict", fingerprint_protection: true },
  };
}

export function sampleOtherMac(now) {
  const at = new Date(now - 3_600_000).toISOString();
  const other = { device_id: OTHER_DEVICE_ID, browser_family: "webkit" };
  return {
    installations: [{ ...other, platform: "desktop", status: "ready", app_version: "0.1.0", registered_at: at }],
    sessions: [
      {
        ...other,
        id: "pbs-other-1",
        status: "active",
        policy_mode: "lockdown",
        privacy_actions_applied: 9,
        blocked_events: 4,
        started_at: at,
      },
    ],
    events: [
      {
        ...other,
        id: "pbe-other-1",
        session_id: "pbs-other-1",
        domain: "other-mac-tracker.example",
        verdict: "known_tracker",
        risk_score: 77,
        decision: "block",
        observed_at: at,
      },
    ],
  };
}

/** What a managed session on this Mac meets as soon as it starts: one tracker blocked, one site allowed. */
export function sessionStartEvents() {
  return [
    { domain: "pixel.adnet-tracker.example", verdict: "known_tracker", risk_score: 86, decision: "block" },
    { domain: "news.example.org", verdict: "clean", risk_score: 4, decision: "allow" },
  ];
}
