// Default data of the core agent: the same sample values the interface shows in browser mode, so a
// program started against the simulator has an account, an onboarding draft, profiles and a DNS policy.
import samples from "../../../ui/src/frame/sample-data.json" with { type: "json" };

export const EXPERTISE_LEVELS = samples.expertiseLevels;
export const CONTROL_MATRICES = samples.controlMatrices;
export const STARTER_PROFILES = samples.starterProfiles;

// Region groups the interface sends, with the exit each one hands out.
export const REGION_EXITS = {
  "eu-central": "10.8.1.2:51820",
  "us-east": "10.8.2.2:51820",
  "us-west": "10.8.3.2:51820",
  latam: "10.8.4.2:51820",
  "ap-south": "10.8.5.2:51820",
};
export const DEFAULT_REGION = "eu-central";

// Exit nodes a degrading route of each group falls back to, busiest last (the page reads the
// region from the first two letters of a node id).
export const DEGRADING_EXITS = {
  "eu-central": ["gr-ath-01", "ng-los-01", "za-jnb-01"],
  "us-east": ["us-iad-02", "ca-yyz-01"],
  "us-west": ["mx-mex-01"],
  latam: ["cl-scl-01", "ar-eze-01", "ec-uio-01"],
  "ap-south": ["kr-icn-01", "sg-sin-02", "in-bom-01"],
};

export const DEFAULT_ACCOUNT_EMAIL = "desktop.user@warderlyn.test";
export const REJECTED_PASSWORD = "wrong-password";

// Each call is a copy of its own: the simulator edits its state in place.
export function sampleAccount() {
  return { ...structuredClone(samples.account), extension_profile: { profile: "desktop-sample" } };
}

export function sampleExperience(now) {
  return { ...samples.experience, last_expertise_change_at: now, updated_at: now };
}

export const sampleOnboardingProfile = () => structuredClone(samples.onboardingProfile);
export const sampleChecklist = () => structuredClone(samples.checklist);
export const sampleRecommendations = () => structuredClone(samples.recommendations);
export const sampleCatalog = () => structuredClone(samples.catalog);

export function sampleSecureDnsPolicy() {
  return {
    enabled: true,
    enforcement_mode: "enforce",
    dnssec_validation: true,
    doh_endpoints: ["https://dns.warderlyn.test/dns-query"],
  };
}

export const SECURE_DNS_RULES = { allow: 22, block: 96 };

export function samplePlatformServices() {
  return [
    {
      service: "rampart-api",
      state: "online",
      detail: "Simulated rampart API",
      status_code: 200,
      latency_ms: 28,
      url: "https://rampart-api.status.warderlyn.test/healthz",
    },
    {
      service: "gateway-control",
      state: "online",
      detail: "Relay metadata snapshot",
      status_code: 200,
      latency_ms: 31,
      url: "https://gateway-control.status.warderlyn.test/healthz",
    },
    {
      service: "identity-sync",
      state: "online",
      detail: "Cached account posture",
      status_code: 200,
      latency_ms: 24,
      url: "https://identity-sync.status.warderlyn.test/healthz",
    },
  ];
}
