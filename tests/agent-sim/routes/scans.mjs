// Scans, quarantine, antivirus exclusions and anti-malware: scan jobs that progress with each poll
// (or never end), a quarantine that restores, an exclusion list replaced whole, and artifact
// evaluations scored from their behaviour signals, replayed for a repeated idempotency key.
import { field, requireObject } from "../lib/body.mjs";
import { badRequest, isoNow, notFound, ok } from "../lib/envelope.mjs";

export const family = "scans";

const FILES_PER_SCAN = { quick: 1284, full: 48210 };
const SCAN_MODES = ["on_demand", "real_time", "scheduled"];
const ARTIFACT_TYPES = ["file", "process", "memory", "archive"];
const REPUTATIONS = { malicious: 60, suspicious: 35, unknown: 20, trusted: 0 };
const MAX_SCAN_LIMIT = 100;

const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60_000).toISOString();

function sampleQuarantine() {
  return [
    {
      item_id: "q-1001",
      original_path: "/Users/dovrin/Downloads/invoice_review.scr",
      sha256: "9f2c4b7de01a33c8a5f6e9b2d4c7a1e0f3b6c9d2e5a8b1c4d7e0f3a6b9c2d5e8",
      verdict: "malicious",
      reason: "Unsigned dropper with a persistence hook.",
      quarantined_at: minutesAgo(130),
    },
    {
      item_id: "q-1002",
      original_path: "/Users/dovrin/Library/LaunchAgents/com.update.helper/",
      sha256: "4e1d7a0b3c6f9e2d5a8b1c4e7f0a3d6b9c2e5f8a1b4d7e0c3f6a9b2d5e8c1f4a",
      verdict: "suspicious",
      reason: "Launch agent registered by an unknown publisher.",
      quarantined_at: minutesAgo(1440),
    },
  ];
}

function sampleVerdict() {
  return {
    scan_id: "amw-0001",
    device_id: "desktop-primary",
    artifact: { type: "file", name: "updater_helper.pkg", sha256: "ab".repeat(32), size_bytes: 912384 },
    scan_mode: "real_time",
    assessment: {
      verdict: "suspicious",
      malware_family: "adware",
      risk_score: 46,
      severity: "medium",
      reasons: ["Installer bundles an unsigned browser helper.", "Requests accessibility access at install."],
    },
    created_at: minutesAgo(300),
    idempotent_replay: false,
  };
}

export function createState() {
  return {
    exclusions: [],
    exclusionSequence: 0,
    quarantine: sampleQuarantine(),
    scanSequence: 0,
    policy: {
      version: 3,
      mode: "enforce",
      coverage: { ransomware: true, trojan: true, spyware: true, adware: false, cryptominer: true, worm: true },
      updated_at: minutesAgo(4320),
    },
    verdicts: [sampleVerdict()],
    evaluationsByKey: {},
    evaluationSequence: 1,
  };
}

// A job's view in the member order the interface reads; the files counter follows its progress.
function scanJobView(job) {
  const { scan_type: scanType, remote_scan_id: remoteScanId } = job.result;
  const done = job.status === "completed";
  const total = FILES_PER_SCAN[scanType];
  return {
    job_id: job.id,
    remote_scan_id: remoteScanId,
    scan_type: scanType,
    status: job.status,
    files_scanned: done ? total : Math.floor((total * job.progress) / 100),
    detections: 0,
    quarantined: 0,
    error: null,
    started_at: job.createdAt,
    completed_at: job.completedAt,
  };
}

function startScan(ctx, scanType) {
  const body = requireObject(ctx.json());
  const paths = field(body, "paths", "array") ?? [];
  if (!paths.every((path) => typeof path === "string")) throw badRequest("`paths` must be a list of texts");
  ctx.state.scanSequence += 1;
  const job = ctx.createJob(`scan-${scanType}`, {
    result: { scan_type: scanType, remote_scan_id: `rampart-scan-${ctx.state.scanSequence}`, paths },
  });
  return ok(scanJobView(job));
}

// The agent takes the whole list: known paths keep their ids, new ones get new ids, repeats go.
function replaceExclusions(state, paths) {
  const next = [];
  for (const [index, path] of paths.entries()) {
    if (typeof path !== "string" || path.trim() === "")
      throw badRequest(`\`paths[${index}]\` must be a non-empty text`);
    const value = path.trim();
    if (next.some((entry) => entry.value === value)) continue;
    const known = state.exclusions.find((entry) => entry.value === value);
    if (known) {
      next.push(known);
    } else {
      state.exclusionSequence += 1;
      next.push({ id: `exclusion-${state.exclusionSequence}`, value, created_at: isoNow() });
    }
  }
  state.exclusions = next;
}

function choice(object, key, allowed) {
  const value = field(object, key, "string", { required: true });
  if (!allowed.includes(value)) throw badRequest(`\`${key}\` must be one of ${allowed.join(", ")}`);
  return value;
}

const behaviorWeights = [
  ["unsigned_binary", 10, "Unsigned binary."],
  ["persistence_mechanism", 10, "Installs a persistence mechanism."],
  ["credential_access", 12, "Reads stored credentials."],
  ["privilege_escalation", 12, "Attempts privilege escalation."],
  ["defense_evasion", 10, "Evades endpoint defenses."],
  ["c2_beaconing", 15, "Beacons to a command-and-control host."],
  ["crypto_mining_activity", 8, "Runs crypto-mining workloads."],
];

function malwareFamily(behavior) {
  if (behavior.mass_file_modifications >= 100) return "ransomware";
  if (behavior.crypto_mining_activity) return "cryptominer";
  if (behavior.credential_access) return "infostealer";
  if (behavior.c2_beaconing) return "trojan";
  return "unknown_behavior";
}

function assess(artifact, behavior) {
  let score = REPUTATIONS[artifact.reputation];
  const reasons = [];
  for (const [key, weight, reason] of behaviorWeights) {
    if (behavior[key]) {
      score += weight;
      reasons.push(reason);
    }
  }
  score += Math.min(10, Math.floor(behavior.mass_file_modifications / 10));
  score += Math.min(5, behavior.outbound_connection_count);
  if (behavior.dns_entropy_score > 0.8) {
    score += 5;
    reasons.push("High-entropy DNS lookups.");
  }
  const risk = Math.min(100, Math.max(0, Math.round(score)));
  const verdict = risk >= 70 ? "malicious" : risk >= 40 ? "suspicious" : "clean";
  return {
    verdict,
    malware_family: verdict === "clean" ? "unknown_behavior" : malwareFamily(behavior),
    risk_score: risk,
    severity: risk >= 85 ? "critical" : risk >= 70 ? "high" : risk >= 40 ? "medium" : "low",
    reasons,
  };
}

function readEvaluation(body) {
  const deviceId = field(body, "device_id", "string", { required: true });
  const key = field(body, "idempotency_key", "string", { required: true });
  const scanMode = choice(body, "scan_mode", SCAN_MODES);
  const given = requireObject(field(body, "artifact", "object", { required: true }), "`artifact`");
  const artifact = {
    type: choice(given, "type", ARTIFACT_TYPES),
    sha256: field(given, "sha256", "string", { required: true }),
    name: field(given, "name", "string", { required: true }),
    size_bytes: field(given, "size_bytes", "integer", { required: true }),
    reputation: choice(given, "reputation", Object.keys(REPUTATIONS)),
  };
  if (!/^[0-9a-f]{64}$/.test(artifact.sha256)) throw badRequest("`artifact.sha256` must be 64 lower-case hex digits");
  if (artifact.size_bytes < 0) throw badRequest("`artifact.size_bytes` must not be negative");
  const signals = requireObject(field(body, "behavior", "object", { required: true }), "`behavior`");
  const behavior = {};
  for (const [key] of behaviorWeights) behavior[key] = field(signals, key, "boolean") ?? false;
  for (const key of ["mass_file_modifications", "outbound_connection_count", "dns_entropy_score"])
    behavior[key] = field(signals, key, "number") ?? 0;
  field(body, "telemetry", "object");
  return { deviceId, key, scanMode, artifact, behavior };
}

export function register({ agent }) {
  agent.post("/v1/local-agent/scan/quick", (ctx) => startScan(ctx, "quick"));
  agent.post("/v1/local-agent/scan/full", (ctx) => startScan(ctx, "full"));

  agent.get("/v1/local-agent/scan/jobs/:id", (ctx) => {
    const known = ctx.jobs.get(ctx.params.id);
    if (!known?.kind.startsWith("scan-")) throw notFound("scan_job_not_found", `no scan job ${ctx.params.id}`);
    return ok(scanJobView(ctx.pollJob(known.id)));
  });

  agent.get("/v1/local-agent/quarantine", (ctx) => ok({ items: ctx.state.quarantine }));

  agent.post("/v1/local-agent/quarantine/:id/restore", (ctx) => {
    requireObject(ctx.json());
    const { state } = ctx;
    const item = state.quarantine.find((entry) => entry.item_id === ctx.params.id);
    if (!item) throw notFound("quarantine_item_not_found", `no quarantined item ${ctx.params.id}`);
    state.quarantine = state.quarantine.filter((entry) => entry !== item);
    return ok({ item_id: item.item_id, status: "restored", restored_path: item.original_path, restored_at: isoNow() });
  });

  agent.get("/v1/local-agent/antivirus/exclusions", (ctx) => ok({ items: ctx.state.exclusions }));

  agent.put("/v1/local-agent/antivirus/exclusions", (ctx) => {
    const body = requireObject(ctx.json());
    replaceExclusions(ctx.state, field(body, "paths", "array", { required: true }));
    return ok({ items: ctx.state.exclusions });
  });

  agent.get("/v1/local-agent/anti-malware/policy", (ctx) => ok(ctx.state.policy));

  agent.get("/v1/local-agent/anti-malware/scans", (ctx) => {
    const limit = Number.parseInt(ctx.query.get("limit") ?? "20", 10);
    const verdict = ctx.query.get("verdict");
    const deviceId = ctx.query.get("device_id");
    const scans = ctx.state.verdicts
      .filter((scan) => (verdict ? scan.assessment.verdict === verdict : true))
      .filter((scan) => (deviceId ? scan.device_id === deviceId : true))
      .slice(0, Math.min(MAX_SCAN_LIMIT, Math.max(1, Number.isFinite(limit) ? limit : 20)));
    return ok({ scans });
  });

  agent.post("/v1/local-agent/anti-malware/scan/evaluate", (ctx) => {
    const { deviceId, key, scanMode, artifact, behavior } = readEvaluation(requireObject(ctx.json()));
    const { state } = ctx;
    const earlier = state.evaluationsByKey[key];
    if (earlier) return ok({ ...earlier, idempotent_replay: true });
    state.evaluationSequence += 1;
    const reply = {
      scan_id: `amw-${String(state.evaluationSequence).padStart(4, "0")}`,
      device_id: deviceId,
      artifact: { type: artifact.type, name: artifact.name, sha256: artifact.sha256, size_bytes: artifact.size_bytes },
      scan_mode: scanMode,
      assessment: assess(artifact, behavior),
      created_at: isoNow(),
      idempotent_replay: false,
    };
    state.evaluationsByKey[key] = reply;
    state.verdicts.unshift(reply);
    return ok(reply);
  });
}
