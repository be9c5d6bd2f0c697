// Default data of the core agent: the same sample values the interface shows in browser mode, so a
// program started against the simulator has an account, an onboarding draft, profiles and a DNS policy.

export const EXPERTISE_LEVELS = ['beginner', 'guided', 'expert'];

export const CONTROL_MATRICES = {
  beginner: { route: 'visible', protection: 'visible', blocking: 'hidden', schedule: 'hidden', accountability: 'simplified', diagnostics: 'simplified' },
  guided: { route: 'visible', protection: 'visible', blocking: 'simplified', schedule: 'simplified', accountability: 'visible', diagnostics: 'visible' },
  expert: { route: 'visible', protection: 'visible', blocking: 'visible', schedule: 'visible', accountability: 'visible', diagnostics: 'visible' },
};

export const STARTER_PROFILES = [
  { id: 'family-desktop-balanced', name: 'Balanced Household', summary: 'Guided defaults for routing, scam defense, and account recovery.', recommended_expertise: 'guided' },
  { id: 'traveler-hardened', name: 'Traveler Hardened', summary: 'Stronger route privacy and protection prompts for public-network usage.', recommended_expertise: 'expert' },
];

// Region groups the interface sends, with the exit each one hands out.
export const REGION_EXITS = {
  'eu-central': '10.8.1.2:51820',
  'us-east': '10.8.2.2:51820',
  'us-west': '10.8.3.2:51820',
  latam: '10.8.4.2:51820',
  'ap-south': '10.8.5.2:51820',
};
export const DEFAULT_REGION = 'eu-central';

export const DEFAULT_ACCOUNT_EMAIL = 'desktop.user@warderlyn.test';
export const REJECTED_PASSWORD = 'wrong-password';

export function sampleAccount() {
  return {
    subscription: { status: 'active', tier: 'deluxe' },
    plan: { key: 'deluxe', tier: 'pro', name: 'Warderlyn Deluxe' },
    entitlements: ['secure_routing', 'threat_rampart', 'identity_monitor'],
    credit_balance_cents: 0,
    extension_profile: { profile: 'desktop-sample' },
    sync_provider: 'iCloud',
  };
}

export function sampleExperience(now) {
  return {
    expertise_level: 'guided',
    onboarding_completed: false,
    onboarding_version: 0,
    active_profile_bundle_id: 'family-desktop-balanced',
    last_expertise_change_at: now,
    updated_at: now,
  };
}

export function sampleOnboardingProfile() {
  return {
    role_title: 'Security engineer',
    role_track: 'developer',
    position_scope: 'individual_contributor',
    industry: 'saas',
    qualifications: ['developer'],
    goals: ['developer_integrations', 'incident_response'],
    assistance_style: 'guided',
    primary_surface: 'desktop',
    enabled_surfaces: ['desktop', 'developer', 'mobile'],
    notes: '',
  };
}

export function sampleChecklist() {
  return [
    { id: 'identity', label: 'Identity', description: 'Capture role and operating lane.', done: true },
    { id: 'responsibilities', label: 'Responsibilities', description: 'Capture qualifications and surfaces.', done: true },
    { id: 'goals', label: 'Goals', description: 'Capture launch priorities and guidance depth.', done: true },
    { id: 'recommended_setup', label: 'Recommended setup', description: 'Review tailored desktop launch plan.', done: false },
    { id: 'complete', label: 'Complete', description: 'Apply the tailored starter profile.', done: false },
  ];
}

export function sampleRecommendations() {
  return {
    recommended_expertise: 'guided',
    recommended_profile_id: 'family-desktop-balanced',
    starter_modules: ['secure-vpn', 'device-diagnostics', 'memory-cleaner'],
    tooltips: [
      { id: 'desktop-route', surface: 'desktop', target: 'desktop.route-mode', title: 'Tune route mode intentionally', body: 'Balanced is the safest starting point for most operators. Move to stealth only if the privacy overhead is justified.', cta_label: 'Review route mode', priority: 'high' },
      { id: 'desktop-killswitch', surface: 'desktop', target: 'desktop.kill-switch', title: 'Kill switch should stay on', body: 'Lock the route first before experimenting with profile variants or macros.', cta_label: 'Review protection', priority: 'high' },
    ],
    demos: [
      { id: 'desktop-route-demo', surface: 'desktop', target: 'desktop.route-mode', title: 'Lock in route and protection posture', summary: 'Confirm route mode, protection toggles, and diagnostics so desktop starts as an operational surface, not just a connector.', cta_label: 'Review desktop setup', href: null },
    ],
  };
}

const option = (value, label, description) => ({ value, label, description });

export function sampleCatalog() {
  return {
    role_tracks: [
      option('individual', 'Individual', 'Personal operator.'),
      option('developer', 'Developer', 'Integrations and rollout ownership.'),
      option('security', 'Security lead', 'Threat posture and governance.'),
      option('founder', 'Founder', 'Cross-functional owner.'),
    ],
    position_scopes: [
      option('individual_contributor', 'IC', 'Hands-on execution.'),
      option('team_lead', 'Team lead', 'Coordinates implementation.'),
      option('manager', 'Manager', 'Owns escalations and team execution.'),
    ],
    qualifications: [
      option('developer', 'Developer', 'Ships software and integrations.'),
      option('it_admin', 'IT admin', 'Owns endpoint or identity tooling.'),
      option('security_certified', 'Security certified', 'Formal security training.'),
    ],
    goals: [
      option('protect_devices', 'Protect devices', 'Endpoint posture and route safety.'),
      option('incident_response', 'Incident response', 'Operational recovery and evidence.'),
      option('developer_integrations', 'Developer integrations', 'Console and API rollout.'),
    ],
    assistance_styles: [
      option('concise', 'Concise', 'Minimal guidance.'),
      option('guided', 'Guided', 'Balanced onboarding detail.'),
      option('deep_dive', 'Deep dive', 'Expanded explanations.'),
    ],
    surfaces: [
      option('desktop', 'Desktop', 'Daily operator surface.'),
      option('developer', 'Developer', 'Control plane and rollout.'),
      option('mobile', 'Mobile', 'Alerts and quick actions.'),
      option('web', 'Web', 'Account-wide overview.'),
    ],
  };
}

export function sampleSecureDnsPolicy() {
  return {
    enabled: true,
    enforcement_mode: 'enforce',
    dnssec_validation: true,
    doh_endpoints: ['https://dns.warderlyn.test/dns-query'],
  };
}

export const SECURE_DNS_RULES = { allow: 22, block: 96 };

export function samplePlatformServices() {
  return [
    { service: 'rampart-api', state: 'online', detail: 'Simulated rampart API', status_code: 200, latency_ms: 28, url: 'https://rampart-api.status.warderlyn.test/healthz' },
    { service: 'gateway-control', state: 'online', detail: 'Relay metadata snapshot', status_code: 200, latency_ms: 31, url: 'https://gateway-control.status.warderlyn.test/healthz' },
    { service: 'identity-sync', state: 'online', detail: 'Cached account posture', status_code: 200, latency_ms: 24, url: 'https://identity-sync.status.warderlyn.test/healthz' },
  ];
}
