// Default device-care data: storage cleanup candidates worth 1.5 MB (and one in use) with an earlier
// run, app caches of this Mac with their execution history, memory telemetry and recent runs, and
// the battery policy, telemetry and executions of this Mac and of another device.

export const thisDevice = "desktop-primary";
const KiB = 1024;
const MiB = 1024 * KiB;
const GiB = 1024 * MiB;

const agoFrom = (now) => (minutes) => new Date(now - minutes * 60_000).toISOString();
const day = 24 * 60;

export function sampleStoragePolicy() {
  return {
    version: 3,
    max_candidates: 200,
    min_actionable_bytes: 64 * KiB,
    stale_threshold_days: { temp: 3, log: 14, cache: 30, junk: 30 },
    safeguards: {
      protected_path_prefixes: ["/System", "/Library/Keychains", "~/Library/Mail"],
      high_risk_path_fragments: ["/.ssh/", "/Keychains/"],
      max_delete_bytes_per_run: 2 * GiB,
      // Anything from 1 MiB up is confirmed before it runs.
      approval_threshold_bytes: MiB,
    },
  };
}

/** What the agent would remove; the Slack cache is in use, so a run only reviews it. */
export function sampleStorageCandidates(now) {
  const ago = agoFrom(now);
  return [
    {
      item_id: "rec-xcode-derived",
      path: "/Users/local-user/Library/Developer/Xcode/DerivedData/Warderlyn-bxq/",
      category: "cache",
      size_bytes: 768 * KiB,
      last_accessed_at: ago(41 * day),
      source_app: "Xcode",
      metadata: { scope: "developer_cache" },
      duplicate_group: null,
      in_use: false,
      pinned: false,
    },
    {
      item_id: "rec-install-log",
      path: "/private/var/log/install.log.3",
      category: "log",
      size_bytes: 512 * KiB,
      last_accessed_at: ago(19 * day),
      source_app: "",
      metadata: { scope: "system_log" },
      duplicate_group: null,
      in_use: false,
      pinned: false,
    },
    {
      item_id: "rec-installer-dmg",
      path: "/Users/local-user/Downloads/Tunnelkit-2.4.dmg",
      category: "installer_residue",
      size_bytes: 256 * KiB,
      last_accessed_at: ago(63 * day),
      source_app: null,
      metadata: { scope: "downloads" },
      duplicate_group: null,
      in_use: false,
      pinned: false,
    },
    {
      item_id: "rec-slack-cache",
      path: "/Users/local-user/Library/Caches/com.tinyspeck.slackmacgap/",
      category: "cache",
      size_bytes: 96 * KiB,
      last_accessed_at: ago(2 * 60),
      source_app: "Slack",
      metadata: { scope: "app_cache" },
      duplicate_group: null,
      in_use: true,
      pinned: false,
    },
  ];
}

/** A cleanup three days ago. */
export function sampleStorageRuns(now) {
  const ago = agoFrom(now);
  const items = [
    ["sri-1", "/Users/local-user/Library/Caches/com.spotify.client/Data/", "cache", 9 * MiB, "Spotify"],
    ["sri-2", "/private/var/log/system.log.5.gz", "log", 3 * MiB, null],
  ].map(([id, path, category, bytes, source_app]) => ({
    id,
    path,
    category,
    decision: "delete",
    reason: "Stale beyond the cleanup policy.",
    error_message: null,
    projected_reclaimed_bytes: bytes,
    size_bytes: bytes,
    execution_status: "deleted",
    reclaimed_bytes: bytes,
    last_accessed_at: ago(50 * day),
    source_app,
    metadata: { display_name: source_app ?? path.split("/").at(-1) },
  }));
  return [
    {
      id: "scr-1001",
      device_id: thisDevice,
      trigger_source: "scheduled",
      dry_run: false,
      status: "completed",
      requires_approval: false,
      summary: {
        total_candidates: 2,
        actionable_items: 2,
        review_items: 0,
        skipped_items: 0,
        projected_reclaimed_bytes: 12 * MiB,
        reclaimed_bytes: 12 * MiB,
        failed_items: 0,
      },
      started_at: ago(3 * day + 2),
      completed_at: ago(3 * day),
      created_at: ago(3 * day + 3),
      updated_at: ago(3 * day),
      items,
      execution: null,
    },
  ];
}

export function sampleAppCachePolicy() {
  return {
    version: 2,
    policy: {
      min_stale_age_hours: 72,
      min_size_bytes: MiB,
      max_delete_bytes_per_run: GiB,
      high_risk_requires_approval: true,
      max_entries_per_plan: 50,
      blocked_app_ids: ["keychain_access"],
      protected_path_hashes: ["sha256:7c1e", "sha256:e09b"],
    },
  };
}

export function sampleAppCacheEntries(now) {
  const ago = agoFrom(now);
  return [
    ["spotify", "media_cache", "~/Library/Caches/com.spotify.client", 120 * MiB, 12, "low", false],
    ["safari", "web_cache", "~/Library/Caches/com.apple.Safari", 40 * MiB, 9, "low", false],
    [
      "microsoft_teams",
      "code_cache",
      "~/Library/Application Support/Microsoft/Teams/Code Cache",
      20 * MiB,
      5,
      "medium",
      false,
    ],
    [
      "apple_mail",
      "attachment_cache",
      "~/Library/Containers/com.apple.mail/Data/Library/Caches",
      8 * MiB,
      1,
      "high",
      true,
    ],
  ].map(([app_id, cache_type, path, size_bytes, days, criticality, in_use], index) => ({
    app_id,
    cache_type,
    path_hash: `sha256:${(0x4a10 + index * 0x111).toString(16)}`,
    size_bytes,
    last_accessed_at: ago(days * day),
    criticality,
    in_use,
    metadata: { path },
  }));
}

export function sampleAppCacheExecutions(now) {
  const ago = agoFrom(now);
  return [
    {
      id: "ace-2",
      deleted_count: 3,
      failed_count: 0,
      freed_bytes: 210 * MiB,
      started_at: ago(2 * day + 1),
      completed_at: ago(2 * day),
    },
    {
      id: "ace-1",
      deleted_count: 2,
      failed_count: 1,
      freed_bytes: 64 * MiB,
      started_at: ago(9 * day + 1),
      completed_at: ago(9 * day),
    },
  ].map((execution) => ({ ...execution, endpoint_id: thisDevice }));
}

export function sampleMemoryTelemetry() {
  return {
    used_memory_bytes: Math.round(12.9 * GiB),
    total_memory_bytes: 16 * GiB,
    available_memory_bytes: Math.round(3.1 * GiB),
    swap_used_bytes: Math.round(1.2 * GiB),
    processes: [
      ["Xcode", "foreground", 0, false, true, 2.4 * GiB],
      ["Google Chrome Helper (Renderer)", "background", 1860, false, true, 1.1 * GiB],
      ["Docker Desktop", "background", 7200, false, true, 900 * MiB],
      ["Spotify", "background", 5400, false, true, 610 * MiB],
      ["WindowServer", "system", 0, true, true, 420 * MiB],
      ["node", "background", 12600, false, false, 380 * MiB],
    ].map(([name, kind, idle_seconds, is_critical, is_signed, rss_bytes]) => ({
      name,
      kind,
      idle_seconds,
      is_critical,
      is_signed,
      rss_bytes: Math.round(rss_bytes),
    })),
  };
}

export function sampleMemoryRuns(now) {
  const ago = agoFrom(now);
  return [
    {
      id: "rampart-mem-0412",
      mode: "execute",
      status: "succeeded",
      pressure_band: "elevated",
      pressure_before_pct: 78.4,
      pressure_after_pct: 64.9,
      target_reclaim_bytes: Math.round(1.9 * GiB),
      estimated_reclaim_bytes: Math.round(1.7 * GiB),
      actual_reclaim_bytes: Math.round(1.5 * GiB),
      blocked_reasons: [],
      action_count: 3,
      created_at: ago(day + 4),
      completed_at: ago(day),
    },
    {
      id: "rampart-mem-0398",
      mode: "dry_run",
      status: "simulated",
      pressure_band: "nominal",
      pressure_before_pct: 52.2,
      pressure_after_pct: null,
      target_reclaim_bytes: Math.round(1.9 * GiB),
      estimated_reclaim_bytes: 900 * MiB,
      actual_reclaim_bytes: null,
      blocked_reasons: [],
      action_count: 2,
      created_at: ago(4 * day),
      completed_at: ago(4 * day),
    },
  ];
}

export function sampleBatteryPolicy() {
  return {
    enabled: true,
    mode: "balanced",
    defer_sync_on_cellular: true,
    auto_adjust_scan_interval: false,
    low_power_trigger_percent: 20,
    thermal_throttle_celsius: 40,
    max_background_cpu_percent: 35,
  };
}

export function sampleBatteryTelemetry() {
  return {
    battery_percent: 64,
    charging: false,
    cpu_load_percent: 37,
    temperature_celsius: 36,
    background_process_count: 14,
    network_type: "wifi",
    top_processes: [
      ["Google Chrome Helper", true, 812, 18.4],
      ["Xcode", false, 604, 12.1],
      ["Dropbox", true, 455, 6.3],
      ["Spotlight", true, 98, 4.7],
    ].map(([name, background, pid, cpu_percent]) => ({ name, background, pid, cpu_percent })),
  };
}

const batteryActions = [
  { title: "Pause background sync", reason: "Dropbox keeps the CPU awake on battery.", priority: "high" },
  { title: "Lower display refresh", reason: "ProMotion at 120 Hz costs about 6% per hour.", priority: "medium" },
  { title: "Stretch scan cadence", reason: "Protection scans can wait until the Mac is charging.", priority: "low" },
];

/** This Mac's evaluations and one of another device, which the desktop does not show. */
export function sampleBatteryExecutions(now) {
  const ago = agoFrom(now);
  return [
    ["bex-31", thisDevice, ago(5 * 60), "recommended", 71, "medium", "battery_low", 14],
    ["bex-29", "ipad-family", ago(60), "applied", 88, "low", "scheduled", 6],
    ["bex-27", thisDevice, ago(2 * day), "applied", 82, "low", "on_demand", 9],
  ].map(([id, device_id, created_at, status, score, risk_level, trigger, estimated_savings_percent]) => ({
    id,
    device_id,
    created_at,
    status,
    score,
    risk_level,
    trigger,
    estimated_savings_percent,
    evaluation: { actions: batteryActions },
  }));
}

export { batteryActions };
