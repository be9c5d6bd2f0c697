// Threat intelligence: statistics, indicators and the feed with its sync state; a feed sync that
// is rate limited while it cools down; signed protection artifacts whose verification is cached.
import { field, requireObject } from "../lib/body.mjs";
import { HttpError, conflict, isoNow, ok } from "../lib/envelope.mjs";
import samples from "../../../ui/src/frame/sample-data.json" with { type: "json" };

const { threatIntel } = samples;

export const family = "threat-intel";

/** A sync that is not forced within this long of the previous one is refused as rate limited. */
export const SYNC_COOL_DOWN_MS = 60_000;
/** A verification that is not forced within this long of the previous one is answered from cache. */
export const VERIFY_CACHE_MS = 15 * 60_000;
const SYNC_RESULT = threatIntel.syncResult;

const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60_000).toISOString();

// The interface's browser-mode samples, plus two indicators of the simulator's own: one inactive by
// expiry, so the pages have both kinds to show.
function sampleIndicators() {
  const at = minutesAgo(60);
  const own = [
    {
      id: "ioc-3",
      indicator_hash: "sha256-hash-3",
      indicator_type: "sha256",
      indicator_value: "c0ffee".padEnd(64, "0"),
      verdict: "malicious",
      severity: "high",
      confidence: 0.93,
      reason: "Dropper hash seen in signed-installer abuse.",
      source: "rampart",
      tags: ["malware"],
      active: true,
      expires_at: null,
    },
    {
      id: "ioc-4",
      indicator_hash: "ip-hash-4",
      indicator_type: "ip",
      indicator_value: "203.0.113.77",
      verdict: "suspicious",
      severity: "medium",
      confidence: 0.61,
      reason: "Scanner infrastructure, retired.",
      source: "partner",
      tags: ["scanner"],
      active: true,
      expires_at: minutesAgo(30),
    },
  ];
  return [...structuredClone(threatIntel.indicators), ...own].map((entry) => ({
    ...entry,
    created_at: at,
    updated_at: at,
  }));
}

export function createState() {
  const lastSuccess = minutesAgo(5);
  return {
    indicators: sampleIndicators(),
    totals: { ...threatIntel.totals },
    feed: {
      source: threatIntel.feedSource,
      enabled: true,
      configured: { ...threatIntel.feedConfiguration },
      state: {
        last_fetch_at: lastSuccess,
        last_success_at: lastSuccess,
        last_status_code: 200,
        last_indicator_count: threatIntel.lastIndicatorCount,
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
      summary_by_source: threatIntel.summaryBySource,
      summary_by_type: threatIntel.summaryByType,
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
      artifact_count: threatIntel.artifacts.length,
      artifacts: threatIntel.artifacts,
    });
  });
}
