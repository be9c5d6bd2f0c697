// Threat intelligence: statistics, indicators and the feed with its sync state; a feed sync that
// is rate limited while it cools down; signed protection artifacts whose verification is cached.
import { field, requireObject } from "../lib/body.mjs";
import { HttpError, conflict, isoNow, ok } from "../lib/envelope.mjs";

export const family = "threat-intel";

/** A sync that is not forced within this long of the previous one is refused as rate limited. */
export const SYNC_COOL_DOWN_MS = 60_000;
/** A verification that is not forced within this long of the previous one is answered from cache. */
export const VERIFY_CACHE_MS = 15 * 60_000;
const SYNC_RESULT = { inserted: 12, updated: 34, removed: 2 };

const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60_000).toISOString();

const summary = (label, total, active, inactive, expired) => ({
  label,
  total_count: total,
  active_count: active,
  inactive_count: inactive,
  expired_count: expired,
});

function indicator(
  n,
  type,
  value,
  verdict,
  severity,
  confidence,
  reason,
  source,
  tags,
  { active = true, expiresAt = null } = {},
) {
  const at = minutesAgo(60 * n);
  return {
    id: `ioc-${n}`,
    indicator_hash: `${type}-hash-${n}`,
    indicator_type: type,
    indicator_value: value,
    verdict,
    severity,
    confidence,
    reason,
    source,
    tags,
    active,
    expires_at: expiresAt,
    created_at: at,
    updated_at: at,
  };
}

function sampleIndicators() {
  return [
    indicator(
      1,
      "domain",
      "login-verify.example.test",
      "malicious",
      "critical",
      0.98,
      "Credential harvesting domain tied to active phishing kits.",
      "rampart",
      ["phishing", "credential-theft"],
    ),
    indicator(
      2,
      "url",
      "https://billing-update.example.test/pay",
      "suspicious",
      "high",
      0.86,
      "Observed in payment-intercept campaigns targeting desktop users.",
      "partner",
      ["billing", "scam"],
    ),
    indicator(
      3,
      "sha256",
      "c0ffee".padEnd(64, "0"),
      "malicious",
      "high",
      0.93,
      "Dropper hash seen in signed-installer abuse.",
      "rampart",
      ["malware"],
    ),
    indicator(
      4,
      "ip",
      "203.0.113.77",
      "suspicious",
      "medium",
      0.61,
      "Scanner infrastructure, retired.",
      "partner",
      ["scanner"],
      { expiresAt: minutesAgo(30) },
    ),
  ];
}

export function createState() {
  const lastSuccess = minutesAgo(5);
  return {
    indicators: sampleIndicators(),
    totals: { total_count: 1426, active_count: 1388, inactive_count: 30, expired_count: 8 },
    feed: {
      source: "rampart",
      enabled: true,
      configured: { interval_minutes: 30, timeout_ms: 8000, signature_verification_required: true },
      state: {
        last_fetch_at: lastSuccess,
        last_success_at: lastSuccess,
        last_status_code: 200,
        last_indicator_count: 1426,
        last_error: null,
      },
    },
    // Only syncs asked for through the API count for the cool-down.
    lastSyncAt: null,
    lastVerifiedAt: null,
  };
}

function rateLimited(retryMs) {
  const seconds = Math.max(1, Math.ceil(retryMs / 1000));
  return new HttpError(429, "rate_limited", `Threat intelligence feed sync is cooling down; retry in ${seconds} s.`, [
    ["Retry-After", String(seconds)],
  ]);
}

export function register({ agent }) {
  const base = "/v1/local-agent/threat-intelligence";

  agent.get(`${base}/stats`, (ctx) => {
    const { totals } = ctx.state;
    return ok({
      generated_at: isoNow(),
      totals,
      summary_by_source: [summary("rampart", 1024, 1008, 12, 4), summary("partner", 402, 380, 18, 4)],
      summary_by_type: [
        summary("domain", 780, 760, 16, 4),
        summary("url", 442, 430, 10, 2),
        summary("sha256", 204, 198, 4, 2),
      ],
    });
  });

  agent.get(`${base}/indicators`, (ctx) => ok({ indicators: ctx.state.indicators }));

  agent.get(`${base}/feed`, (ctx) => ok({ generated_at: isoNow(), feed: ctx.state.feed }));

  agent.post(`${base}/feed/sync`, (ctx) => {
    const body = requireObject(ctx.json());
    const force = field(body, "force", "boolean") ?? false;
    const { state } = ctx;
    if (!state.feed.enabled) throw conflict("feed_disabled", "Threat intelligence feed sync is disabled.");
    const now = Date.now();
    if (!force && state.lastSyncAt !== null && now - state.lastSyncAt < SYNC_COOL_DOWN_MS) {
      throw rateLimited(SYNC_COOL_DOWN_MS - (now - state.lastSyncAt));
    }
    state.lastSyncAt = now;
    const at = new Date(now).toISOString();
    state.totals.total_count += SYNC_RESULT.inserted - SYNC_RESULT.removed;
    state.totals.active_count += SYNC_RESULT.inserted - SYNC_RESULT.removed;
    Object.assign(state.feed.state, {
      last_fetch_at: at,
      last_success_at: at,
      last_status_code: 200,
      last_indicator_count: state.totals.total_count,
      last_error: null,
    });
    return ok({
      ok: true,
      source: state.feed.source,
      force,
      result: { ...SYNC_RESULT },
      state: { source: state.feed.source, ...state.feed.state, updated_at: at },
    });
  });

  agent.post(`${base}/artifacts/verify`, (ctx) => {
    const body = requireObject(ctx.json());
    const forceRefresh = field(body, "force_refresh", "boolean") ?? false;
    const { state } = ctx;
    const now = Date.now();
    const cached = !forceRefresh && state.lastVerifiedAt !== null && now - state.lastVerifiedAt < VERIFY_CACHE_MS;
    if (!cached) state.lastVerifiedAt = now;
    return ok({
      generated_at: new Date(state.lastVerifiedAt).toISOString(),
      verified: true,
      cached,
      deployment_hardened: true,
      artifact_count: 3,
      artifacts: [
        { artifact_type: "intel-feed", public_key_id: "rampart-feed-ed25519" },
        { artifact_type: "reputation-cache", public_key_id: "rampart-cache-ed25519" },
        { artifact_type: "ruleset", public_key_id: "rampart-rules-ed25519" },
      ],
    });
  });
}
