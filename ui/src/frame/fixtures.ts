// Sample replies for a plain browser, where no native side answers commands. Every reply is
// built anew; nothing is remembered between calls.
import samples from "./sample-data.json";
import { sanitizeExpertiseLevel } from "./preferences";
import { configurationFallbacks } from "./state";
import { member } from "./text";

type Json = Record<string, unknown>;

const { threatIntel } = samples;

const now = (): string => new Date().toISOString();
const base36Now = (): string => Date.now().toString(36);

/** The request member of the arguments, or an empty object. */
function requestOf(args: unknown): Json {
  const request = member(args, "request");
  return typeof request === "object" && request !== null ? (request as Json) : {};
}

/** The request member, or the fallback when it is absent or null. */
function or(request: Json, key: string, fallback: unknown): unknown {
  const value = request[key];
  return value === undefined || value === null ? fallback : value;
}

export function sampleExpertise(overrides: Json = {}): Json {
  return sampleExperience({
    onboarding_completed: true,
    onboarding_version: 2,
    control_matrix: { ...samples.controlMatrices.guided },
    ...overrides,
  });
}

function sampleExperience(overrides: Json = {}): Json {
  const at = now();
  return { ...samples.experience, last_expertise_change_at: at, updated_at: at, ...overrides };
}

export function sampleOnboarding(overrides: Json = {}): Json {
  return {
    version: 3,
    current_step: "launch",
    completed_at: null,
    experience: sampleExperience(),
    profile: structuredClone(samples.onboardingProfile),
    checklist: structuredClone(samples.checklist),
    recommendations: structuredClone(samples.recommendations),
    catalog: structuredClone(samples.catalog),
    ...overrides,
  };
}

export function sampleDiagnosticsRun(id = `sample-run-${base36Now()}`): Json {
  return {
    id,
    device_id: "desktop-sample-device",
    session_id: null,
    platform: "macos",
    app_version: "0.1.0",
    run_type: "support",
    collection_mode: "standard",
    status: "healthy",
    health_score: 96,
    check_totals: { pass: 6, warn: 1, fail: 0, error: 0, skip: 0 },
    findings: [
      {
        code: "sample.gateway.latency",
        title: "Gateway latency nominal",
        summary: "Gateway responded within the expected window.",
        remediation: "No action required.",
        severity: "info",
      },
    ],
    recommendations: [
      "Verify signed feed status before shipping a native release.",
      "Confirm recovery contacts are configured for this device.",
    ],
    incident_id: null,
    created_at: now(),
  };
}

function service(name: string, detail: string, latency: number): Json {
  return {
    service: name,
    state: "online",
    detail,
    status_code: 200,
    latency_ms: latency,
    url: `http://127.0.0.1:4000/sample/${name}/health`,
  };
}

type Fixture = (args: unknown) => unknown;

const fixtures: Record<string, Fixture> = {
  get_config: () => ({
    agent_url: configurationFallbacks.agentUrl,
    gateway_url: configurationFallbacks.gatewayUrl,
    app_version: configurationFallbacks.appVersion,
  }),
  agent_status: () => ({
    connected: false,
    node_id: null,
    endpoint: null,
    killswitch_enabled: true,
    dns_enabled: true,
    last_error: null,
    last_connected_at: null,
  }),
  gateway_health: () => ({ online: true, detail: "Browser sample fixture", status_code: 200, latency_ms: 24 }),
  platform_status: () => ({
    status: "ok",
    updated_at: now(),
    summary: { total: 3, online: 3, offline: 0 },
    services: [
      service("rampart-api", "Browser sample fixture", 28),
      service("gateway-control", "Relay metadata snapshot", 31),
      service("identity-sync", "Cached account posture", 24),
    ],
  }),
  agent_metrics_summary: () => ({
    connected: false,
    killswitch_enabled: true,
    dns_enabled: true,
    reconnect_attempts: 0,
  }),
  agent_account_summary: () => structuredClone(samples.account),
  agent_secure_dns_summary: () => ({
    version: 7,
    updated_at: now(),
    policy: {
      enabled: true,
      enforcement_mode: "enforce",
      dnssec_validation: true,
      doh_endpoints: ["https://dns.sample.invalid/dns-query"],
    },
    active_rule_count: 118,
    active_allow_rule_count: 22,
    active_block_rule_count: 96,
    doh_endpoint_count: 1,
  }),
  agent_get_expertise: () =>
    sampleExpertise({ onboarding_completed: false, onboarding_version: 0, onboarding: sampleOnboarding() }),
  agent_get_onboarding_state: () => sampleOnboarding(),
  agent_profiles_catalog: () => ({
    generated_at: now(),
    default_expertise_level: "guided",
    expertise_levels: [...samples.expertiseLevels],
    starter_profiles: structuredClone(samples.starterProfiles),
  }),
  agent_set_expertise: (args) => {
    const level = sanitizeExpertiseLevel(requestOf(args).level);
    return sampleExpertise({
      expertise_level: level,
      onboarding: sampleOnboarding({ experience: sampleExperience({ expertise_level: level }) }),
    });
  },
  agent_save_onboarding_profile: (args) => {
    const request = requestOf(args);
    return sampleOnboarding({
      current_step: or(request, "current_step", "launch"),
      profile: or(request, "profile", structuredClone(samples.onboardingProfile)),
    });
  },
  agent_complete_onboarding: (args) => {
    const request = requestOf(args);
    const requested = request.version;
    const version =
      typeof requested === "number" && Number.isFinite(requested) ? Math.max(1, Math.floor(requested)) : 1;
    const level = sanitizeExpertiseLevel(request.expertise_level);
    return sampleExpertise({
      expertise_level: level,
      onboarding_completed: true,
      onboarding_version: version,
      onboarding: sampleOnboarding({
        completed_at: now(),
        profile: or(request, "profile", structuredClone(samples.onboardingProfile)),
        experience: sampleExperience({
          expertise_level: level,
          onboarding_completed: true,
          onboarding_version: version,
        }),
      }),
    });
  },
  agent_apply_profile: (args) => {
    const request = requestOf(args);
    const starter =
      samples.starterProfiles.find((profile) => profile.id === request.profile_id) ?? samples.starterProfiles[0]!;
    return {
      profile_id: or(request, "profile_id", "family-desktop-balanced"),
      profile_name: starter.name,
      version: 1,
      updated_at: now(),
      expertise: sampleExpertise({ expertise_level: sanitizeExpertiseLevel(request.expertise_level) }),
    };
  },
  agent_emit_settings_events: (args) => {
    const events = requestOf(args).events;
    return { ok: true, accepted: Array.isArray(events) ? events.length : 0 };
  },
  autostart_status: () => false,
  set_autostart: (args) => Boolean(member(args, "enabled")),
  set_tray_tooltip: () => null,
  open_external_url: (args) => {
    const url = member(args, "url");
    const target = typeof url === "string" ? url : "";
    if (target) window.open(target, "_blank", "noopener,noreferrer");
    return null;
  },
  agent_threat_intel_stats: () => ({
    generated_at: now(),
    totals: { ...threatIntel.totals },
    summary_by_source: structuredClone(threatIntel.summaryBySource),
    summary_by_type: structuredClone(threatIntel.summaryByType),
  }),
  agent_threat_intel_indicators: () => {
    const at = now();
    return { indicators: threatIntel.indicators.map((sample) => ({ ...sample, created_at: at, updated_at: at })) };
  },
  agent_threat_intel_feed: () => {
    const at = now();
    return {
      generated_at: at,
      feed: {
        source: threatIntel.feedSource,
        enabled: true,
        configured: { ...threatIntel.feedConfiguration },
        state: {
          last_fetch_at: at,
          last_success_at: at,
          last_indicator_count: threatIntel.lastIndicatorCount,
          last_error: null,
        },
      },
    };
  },
  agent_threat_intel_feed_sync: (args) => {
    const at = now();
    return {
      ok: true,
      source: threatIntel.feedSource,
      force: Boolean(requestOf(args).force),
      result: { ...threatIntel.syncResult },
      state: {
        source: threatIntel.feedSource,
        last_fetch_at: at,
        last_success_at: at,
        last_status_code: 200,
        last_indicator_count: threatIntel.lastIndicatorCount,
        last_error: null,
        updated_at: at,
      },
    };
  },
  agent_threat_artifacts_verify: () => ({
    generated_at: now(),
    verified: true,
    cached: false,
    deployment_hardened: true,
    artifact_count: threatIntel.artifacts.length,
    artifacts: structuredClone(threatIntel.artifacts),
  }),
  installer_detect_status: () => ({
    target_app_name: "Warderlyn",
    target_app_path: "/Applications/Warderlyn.app",
    installed: true,
    installed_version: "0.1.0",
    installer_version: "0.1.0",
    bundled_app_available: true,
    bundled_app_path: "/Applications/Warderlyn.app",
    bundled_version: "0.1.0",
    remote_payload_configured: true,
  }),
  agent_device_diagnostics_policy: () => ({
    generated_at: now(),
    policy: {
      evaluator_version: "baseline-2026.03",
      max_checks_per_run: 16,
      max_telemetry_artifacts: 4,
      rate_limit: { submit_window_minutes: 15, submit_max_per_window: 6 },
    },
  }),
  agent_device_diagnostics_run_create: () => ({ idempotent_replay: false, run: sampleDiagnosticsRun() }),
  agent_device_diagnostics_runs: () => ({ count: 1, runs: [sampleDiagnosticsRun("sample-run-recent")] }),
  agent_device_diagnostics_support_case_create: (args) => {
    const request = requestOf(args);
    const runId = member(args, "runId");
    return {
      idempotent_replay: false,
      case: {
        id: `sample-case-${base36Now()}`,
        run_id: typeof runId === "string" ? runId : "sample-run-recent",
        case_reference: `WRD-${new Date().getFullYear()}-SAMPLE`,
        status: "open",
        severity: "healthy",
        summary: or(request, "summary", "Browser support case"),
        details: or(request, "details", ["Support case created from browser audit."]),
        page: or(request, "page", "diagnostics"),
        contact_email: or(request, "contact_email", null),
        created_at: now(),
      },
    };
  },
};

/** The sample reply to a command, or undefined when the command has none. */
export function browserFixture(name: string, args?: unknown): unknown {
  const fixture = Object.prototype.hasOwnProperty.call(fixtures, name) ? fixtures[name] : undefined;
  return fixture ? fixture(args ?? {}) : undefined;
}

export const fixtureCommands: readonly string[] = Object.keys(fixtures);
