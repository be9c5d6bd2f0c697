// The assistant's starting notifications and what a run of the simulated assistant answers.

export const ownerUserId = "desktop-user";

export function sampleNotifications(now) {
  const at = (minutesAgo) => new Date(now - minutesAgo * 60_000).toISOString();
  return [
    {
      id: "note-route-drift",
      user_id: ownerUserId,
      tenant_id: null,
      session_id: null,
      approval_id: null,
      title: "Route drift detected",
      body: "The exit node changed twice in the last hour; the assistant can explain why.",
      severity: "warn",
      status: "unread",
      created_at: at(40),
      updated_at: at(40),
    },
    {
      id: "note-feed-synced",
      user_id: ownerUserId,
      tenant_id: null,
      session_id: null,
      approval_id: null,
      title: "Protection feed synced",
      body: "Signed indicator bundles were verified on this Mac.",
      severity: "info",
      status: "seen",
      created_at: at(180),
      updated_at: at(170),
    },
  ];
}

/** The staged task of every run: a change the assistant may not make without a person. */
export const stagedTask = {
  title: "Enforce strict DNS filtering",
  detail: "Switch secure DNS to strict enforcement on this Mac",
  domain: "network",
  risk_class: "medium",
  tool_name: "secure_dns.set_enforcement",
};

export const runSources = [
  { id: "src-status", label: "Agent status", detail: "Live route and kill switch state", status: "ok" },
  { id: "src-intel", label: "Threat intelligence", detail: "Signed indicator feed", status: "ok" },
  { id: "src-dns", label: "Secure DNS summary", detail: "Policy version and rule counts", status: "ok" },
];
