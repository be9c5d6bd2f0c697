// Threat intelligence and the LiveUpdate check: the feed's statistics, indicators and sync state,
// and one summary of feed sync, artifact verification and installer metadata.
import type { LiveUpdateResult, ThreatIntelState, ThreatIntelSuiteMembers } from "../contracts/suite/threat-intel";
import { invokeCommand } from "../frame/command-client";
import { provideSuiteApi } from "../frame/hooks";
import { frameState } from "../frame/state";
import { errorText, formatDateTime, member } from "../frame/text";
import {
  feedCheckedAt,
  ingestedSentence,
  readFeedHealth,
  type FeedHealthLabel,
} from "../suite/threat-intel/feed-health";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const liveUpdateDetails: Record<Exclude<FeedHealthLabel, "Degraded" | "Recovering" | "Healthy">, string> = {
  Unavailable: "Threat intelligence feed telemetry has not been loaded yet.",
  Disabled: "Threat intelligence feed sync is disabled for this environment.",
  Pending: "Threat intelligence feed configuration exists, but no sync has completed yet.",
  Stale: "Threat intelligence sync is older than the expected feed interval.",
};

export function liveUpdateFeedHealth(reply: unknown, now: number = Date.now()) {
  const reading = readFeedHealth(reply, now);
  const { label } = reading;
  const detail =
    label === "Healthy"
      ? ingestedSentence(reading.indicatorCount)
      : label === "Degraded" || label === "Recovering"
        ? reading.lastError
        : liveUpdateDetails[label];
  return { label, detail, needsAttention: label !== "Healthy" };
}

/** 1 when a is the later version, -1 when b is, 0 when they are equal; only digit runs count. */
export function compareVersions(a: string, b: string): number {
  const parts = (version: string) =>
    String(version)
      .split(/\D+/)
      .filter((part) => part !== "")
      .map((part) => Number.parseInt(part, 10));
  const left = parts(a);
  const right = parts(b);
  for (let index = 0; index < Math.max(left.length, right.length); index += 1) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return difference > 0 ? 1 : -1;
  }
  return 0;
}

export function isCoolingDownError(text: string): boolean {
  const lowered = text.trim().toLowerCase();
  return lowered.includes("cooling down") || lowered.includes("rate_limited");
}

async function loadThreatIntelState(): Promise<ThreatIntelState> {
  const [stats, indicators, feed] = await Promise.all([
    invokeCommand("agent_threat_intel_stats"),
    invokeCommand("agent_threat_intel_indicators"),
    invokeCommand("agent_threat_intel_feed"),
  ]);
  const list = member(indicators, "indicators");
  return {
    stats: isObject(stats) ? stats : null,
    indicators: Array.isArray(list) ? list.filter(isObject) : [],
    feed: isObject(feed) ? feed : null,
  };
}

type Outcome<T> = { ok: true; value: T } | { ok: false; error: unknown };

function outcome<T>(promise: Promise<T>): Promise<Outcome<T>> {
  return promise.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error }),
  );
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

function syncedIndicatorCount(reply: unknown): number {
  const given = member(member(reply, "state"), "last_indicator_count");
  if (typeof given === "number" && Number.isFinite(given)) return given;
  const result = member(reply, "result");
  if (!isObject(result)) return 0;
  return Object.values(result)
    .filter((value): value is number => typeof value === "number" && Number.isFinite(value))
    .reduce((sum, value) => sum + value, 0);
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

async function onRunLiveUpdate(): Promise<LiveUpdateResult> {
  const sync = await outcome(invokeCommand("agent_threat_intel_feed_sync", { request: { force: false } }));
  const verification = await outcome(invokeCommand("agent_threat_artifacts_verify", { forceRefresh: true }));
  const [installer, intel] = await Promise.all([
    outcome(invokeCommand("installer_detect_status")),
    outcome(loadThreatIntelState()),
  ]);
  const feed = intel.ok ? intel.value.feed : null;
  const health = liveUpdateFeedHealth(feed);
  const checkedAt = feedCheckedAt(feed) ?? new Date().toISOString();
  const metadata = installer.ok ? installer.value : null;
  const version =
    nonEmptyText(frameState.currentAppVersion) ?? nonEmptyText(member(metadata, "installed_version")) ?? "unknown";

  let status: LiveUpdateResult["status"] = health.needsAttention ? "needs-attention" : "current";
  const sentences: string[] = [];

  if (sync.ok) {
    const indicators = syncedIndicatorCount(sync.value);
    const source = nonEmptyText(member(sync.value, "source")) ?? "rampart";
    sentences.push(`Threat intelligence sync completed from ${source} with ${plural(indicators, "active indicator")}.`);
  } else {
    const reason = errorText(sync.error, "Threat feed sync failed.");
    if (isCoolingDownError(reason)) {
      sentences.push("Threat intelligence feed sync is cooling down; existing feed state was reviewed.");
    } else {
      status = "needs-attention";
      sentences.push(`Threat intelligence sync could not complete: ${reason}`);
    }
  }

  if (!verification.ok) {
    status = "needs-attention";
    sentences.push(
      `Protection artifact verification failed: ${errorText(verification.error, "Threat artifact verification failed.")}`,
    );
  } else if (member(verification.value, "cached") === true) {
    sentences.push("Cached protection artifact trust remains valid.");
  } else {
    const bundles = Number(member(verification.value, "artifact_count"));
    sentences.push(`Protection artifacts verified${bundles > 0 ? ` (${plural(bundles, "signed bundle")})` : ""}.`);
  }

  const bundled = nonEmptyText(member(metadata, "bundled_version"));
  if (!installer.ok) {
    sentences.push("Installer metadata is unavailable from this release.");
    if (status === "current") status = "unavailable";
  } else if (bundled !== null && compareVersions(bundled, version) === 1) {
    status = "update-available";
    sentences.push(`Desktop update available: installer payload v${bundled} is newer than this release.`);
  } else if (
    ["installed", "bundled_app_available", "remote_payload_configured"].some((key) => member(metadata, key) === true)
  ) {
    sentences.push(`Desktop release v${version} matches the latest installer metadata.`);
  } else {
    sentences.push("Automatic desktop update payload is not configured for this release.");
    if (status === "current") status = "unavailable";
  }

  sentences.push(`Threat intelligence feed ${health.label.toLowerCase()}: ${health.detail}`);
  return { checkedAtLabel: formatDateTime(checkedAt), appVersion: version, summary: sentences.join(" "), status };
}

provideSuiteApi({ loadThreatIntelState, onRunLiveUpdate } satisfies ThreatIntelSuiteMembers);
