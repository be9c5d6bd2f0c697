// The Cloud Backup page in the running suite against a fake backup service: the status line,
// the policy questions, the snapshot actions, the summary Home reads, and failures.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { CloudBackupState } from "../../../ui/src/contracts/suite/backup";
import { cloudBackupPageHtml } from "../../../ui/src/suite/backup/page";
import { homePageHtml } from "../../../ui/src/suite/general/home";
import { scriptDialogs, type Dialogs } from "./support/dialogs";
import { expertState, pageState, pageView, renderPage, texts } from "./support/suite-page";
import { removeSuiteListeners, startSuite, type StartedSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const snapshot = (id: string, status = "available", extra = {}) => ({
  id,
  device_id: "dev-1",
  label: `Label ${id}`,
  status,
  scope: "critical_user_data",
  payload: { size_bytes: 1536 },
  storage: { provider: "internal_encrypted_vault" },
  created_at: "2026-03-01T10:00:00Z",
  expires_at: "2026-03-31T10:00:00Z",
  ...extra,
});

const policy = {
  provider: "aws_s3",
  bucket: "desk-bucket",
  region: "eu-west-1",
  retention_days: 14,
  immutable_hours: 12,
  max_snapshot_bytes: 1048576,
};

function backupService(initial: Partial<CloudBackupState> = {}) {
  const service = {
    state: {
      deviceId: "dev-1",
      controlPlane: {
        defaults: { ...policy, provider: "internal_encrypted_vault", bucket: "default-bucket" },
        provider_support: {
          aws_s3: { available: true },
          gcs: { available: false },
          internal_encrypted_vault: { available: true },
        },
        restore_modes: ["verify_only", "restore"],
        limits: {
          rate_limit_window_seconds: 60,
          backup_submissions_per_window: 6,
          restore_submissions_per_window: 10,
          delete_submissions_per_window: 4,
          list_limit_max: 50,
        },
      },
      policy,
      snapshots: [snapshot("s1")],
      jobs: [],
      ...initial,
    } as CloudBackupState,
    calls: [] as unknown[][],
    fail: false,
  };
  const answer =
    (name: string) =>
    async (...args: unknown[]) => {
      service.calls.push([name, ...args]);
      if (service.fail) throw "local-agent unavailable";
      return structuredClone(service.state);
    };
  const api = {
    loadCloudBackupState: answer("load"),
    saveCloudBackupPolicy: answer("policy"),
    createCloudBackupSnapshot: answer("create"),
    restoreCloudBackupSnapshot: answer("restore"),
    deleteCloudBackupSnapshot: answer("delete"),
  };
  return { service, api };
}

async function openBackup(
  initial?: Partial<CloudBackupState>,
): Promise<StartedSuite & { service: ReturnType<typeof backupService>["service"]; dialogs: Dialogs }> {
  const { service, api } = backupService(initial);
  const dialogs = scriptDialogs();
  const suite = await startSuite({ api });
  suite.controller.open("cloud-backup");
  await suite.click("[data-suite-action='cloud-backup-refresh']");
  service.calls.length = 0;
  return Object.assign(suite, { service, dialogs });
}

/** The card whose heading is `title`. */
function cardTitled(root: ParentNode, title: string): Element {
  const heading = [...root.querySelectorAll(".suite-card h3")].find((node) => node.textContent === title);
  if (!heading) throw new Error(`no card ${title}`);
  return heading.closest(".suite-card")!;
}

/** Texts with their runs of white space made one blank, as they read. */
const flatTexts = (root: ParentNode, selector: string) =>
  [...root.querySelectorAll(selector)].map((node) => node.textContent!.replace(/\s+/g, " ").trim());

const line = (suite: StartedSuite) => suite.host.querySelector(".suite-search-pill")?.textContent;
const changes = (suite: { service: { calls: unknown[][] } }) => suite.service.calls.filter(([name]) => name !== "load");

describe("status line and summary", () => {
  test.each([
    [
      "one failed job, though snapshots exist",
      { jobs: [{ status: "failed" }, { status: "running" }] },
      "Cloud Backup has 1 failed job(s) that need attention.",
    ],
    ["a snapshot", {}, /^Cloud Backup ready\. Latest snapshot Label s1 was captured .+\.$/],
    [
      "a policy only",
      { snapshots: [] },
      "Cloud Backup policy synced. Create the first recovery snapshot for this Mac.",
    ],
    [
      "nothing",
      { snapshots: [], policy: null },
      "Cloud Backup will finish loading after Desktop Protection reconnects.",
    ],
  ])("with %s", async (_case, initial, expected) => {
    const suite = await openBackup(initial as Partial<CloudBackupState>);
    if (typeof expected === "string") expect(line(suite)).toBe(expected);
    else expect(line(suite)).toMatch(expected);
  });

  test("the first failing refresh shows the unavailable line; after a success a failure keeps the last line", async () => {
    const { service, api } = backupService();
    service.fail = true;
    const suite = await startSuite({ api });
    suite.controller.open("cloud-backup");
    await suite.click("[data-suite-action='cloud-backup-refresh']");
    expect(line(suite)).toBe("Cloud Backup is temporarily unavailable. Refresh Desktop health and try again.");
    service.fail = false;
    await suite.click("[data-suite-action='cloud-backup-refresh']");
    service.fail = true;
    await suite.click("[data-suite-action='cloud-backup-refresh']");
    expect(line(suite)).toMatch(/^Cloud Backup ready\./);
    expect(suite.state.cloudBackupSnapshots).toHaveLength(1);
  });

  test("with no snapshot available the latest point is the first one; its card keeps Verify and Restore", async () => {
    const suite = await openBackup({ snapshots: [snapshot("q", "pending"), snapshot("d", "deleted")] });
    expect(suite.state.backupEnabled).toBe(false);
    expect(suite.state.backupFiles).toEqual([
      { id: "q", name: "Label q", status: "queued" },
      { id: "d", name: "Label d", status: "queued" },
    ]);
    const buttons = (title: string) =>
      [...cardTitled(suite.host, title).querySelectorAll<HTMLButtonElement>("[data-id]")].map(
        (node) => `${node.dataset.id}:${node.textContent}:${node.disabled ? "off" : "on"}`,
      );
    expect(buttons("Latest recovery point")).toEqual(["q:Verify:on", "q:Restore:on", "q:Delete:on"]);
    expect(buttons("Snapshots")).toEqual([
      "q:Verify:off",
      "q:Restore:off",
      "q:Delete:on",
      "d:Verify:off",
      "d:Restore:off",
      "d:Delete:off",
    ]);
  });

  test("Home's control panel reads the stored summary, also after a restart", async () => {
    const suite = await openBackup({ snapshots: [snapshot("s1"), snapshot("s2"), snapshot("s3"), snapshot("s4")] });
    const stored = suite.stored();
    expect(stored).toMatchObject({
      backupEnabled: true,
      backupFiles: [
        { id: "s1", name: "Label s1", status: "protected" },
        { id: "s2", name: "Label s2", status: "protected" },
        { id: "s3", name: "Label s3", status: "protected" },
      ],
    });
    expect(stored.backupLastRunLabel).toBe(suite.state.backupLastRunLabel);
    expect(stored).not.toHaveProperty("cloudBackupSnapshots");
    const home = renderPage(homePageHtml, expertState({ backupEnabled: true, backupLastRunLabel: "Mar 1, 10:00 AM" }));
    expect(texts(home, ".suite-side-card")).toContainEqual(
      expect.stringContaining("Last recovery point Mar 1, 10:00 AM"),
    );
  });

  test("the local backup set sync marks every folder protected without a request", async () => {
    const suite = await openBackup({ snapshots: [snapshot("q", "pending")] });
    await suite.registry.actionHandlers["backup-sync"]!({}, suite.host);
    expect([suite.state.backupEnabled, suite.state.backupFiles[0]?.status]).toEqual([true, "protected"]);
    expect(suite.state.activity[0]).toMatchObject({ title: "Backup synced", ctaPage: "cloud-backup" });
    expect(suite.service.calls).toEqual([]);
  });
});

describe("policy questions", () => {
  test("defaults come from the policy; answers are cleaned and clamped before they are sent", async () => {
    const suite = await openBackup();
    suite.dialogs.answer(" AWS_S3 ", " new-bucket ", " EU-Central-1 ", "0", "-3", "100");
    await suite.click("[data-suite-action='cloud-backup-configure-policy']");
    expect(suite.dialogs.prompts).toEqual([
      ["Cloud Backup provider", "aws_s3"],
      ["Cloud Backup bucket", "desk-bucket"],
      ["Cloud Backup region", "eu-west-1"],
      ["Retention days", "14"],
      ["Immutable hours", "12"],
      ["Max snapshot bytes", "1048576"],
    ]);
    expect(changes(suite)).toEqual([
      [
        "policy",
        {
          provider: "aws_s3",
          bucket: "new-bucket",
          region: "eu-central-1",
          retention_days: 30,
          immutable_hours: 0,
          max_snapshot_bytes: 16384,
          metadata: { surface: "desktop_suite", device_id: "dev-1" },
        },
      ],
    ]);
    expect(line(suite)).toBe("Cloud Backup policy saved for new-bucket.");
    expect(suite.state.activity[0]?.detail).toBe(
      "Recovery policy now targets new-bucket in eu-central-1 with 30 day retention.",
    );
  });

  test.each([
    [
      ["-5", "0", "12abc"],
      [1, 24, 16384],
    ],
    [
      [null, null, null],
      [30, 24, 5242880],
    ],
    [
      ["45 days", "2", "99999999"],
      [45, 2, 99999999],
    ],
  ])("numbers %j are sent as %j", async (numbers, sent) => {
    const suite = await openBackup({ policy: null });
    suite.dialogs.answer("internal_encrypted_vault", "b", "r", ...numbers);
    await suite.click("[data-suite-action='cloud-backup-configure-policy']");
    const request = changes(suite)[0]![1] as Record<string, unknown>;
    expect([request.retention_days, request.immutable_hours, request.max_snapshot_bytes]).toEqual(sent);
  });

  test.each([
    ["an empty provider", [" "], "Cloud Backup ready"],
    ["a cancelled bucket", ["aws_s3", null], "Cloud Backup policy requires a bucket name."],
    ["a blank region", ["aws_s3", "b", "  "], "Cloud Backup policy requires a region."],
  ])("%s stops before anything is sent", async (_case, answers, shown) => {
    const suite = await openBackup();
    suite.dialogs.answer(...answers);
    await suite.click("[data-suite-action='cloud-backup-configure-policy']");
    expect(changes(suite)).toEqual([]);
    expect(line(suite)).toContain(shown);
  });

  test("without a policy the prompts propose the control plane's defaults, then the fixed ones", async () => {
    const suite = await openBackup({ policy: null });
    suite.dialogs.answer(null);
    await suite.click("[data-suite-action='cloud-backup-configure-policy']");
    expect(suite.dialogs.prompts[0]).toEqual(["Cloud Backup provider", "internal_encrypted_vault"]);
    suite.state.cloudBackupControlPlane = null;
    suite.dialogs.answer("p", null);
    await suite.click("[data-suite-action='cloud-backup-configure-policy']");
    expect(suite.dialogs.prompts.slice(1)).toEqual([
      ["Cloud Backup provider", "internal_encrypted_vault"],
      ["Cloud Backup bucket", ""],
    ]);
  });
});

describe("snapshot actions", () => {
  test("create, verify, restore and delete: each its call, line and history entry", async () => {
    const suite = await openBackup();
    suite.dialogs.answer(" Before upgrade ", "check", "lost files");
    suite.dialogs.confirm(true);
    await suite.click("[data-suite-action='cloud-backup-create']");
    await suite.click("[data-suite-action='cloud-backup-verify'][data-id='s1']");
    await suite.click("[data-suite-action='cloud-backup-restore'][data-id='s1']");
    await suite.click("[data-suite-action='cloud-backup-delete'][data-id='s1']");
    expect(changes(suite)).toEqual([
      ["create", "critical_user_data", "Before upgrade"],
      ["restore", "s1", "verify_only", "check"],
      ["restore", "s1", "restore", "lost files"],
      ["delete", "s1", "desktop cleanup"],
    ]);
    expect(suite.dialogs.prompts.map(([question, proposed]) => [question, proposed])).toEqual([
      ["Snapshot label", "Desktop recovery snapshot"],
      ["Verification reason", "Desktop validation before recovery handoff"],
      ["Restore reason", "Desktop recovery requested from this Mac"],
    ]);
    expect(suite.dialogs.confirms).toEqual(["Delete Cloud Backup snapshot Label s1?"]);
    expect(line(suite)).toBe("Deleted Cloud Backup snapshot Label s1.");
    expect(suite.state.activity.slice(0, 4).map((entry) => [entry.title, entry.detail, entry.tone])).toEqual([
      ["Cloud Backup snapshot deleted", "Label s1 was removed from the recovery set.", "info"],
      ["Cloud Backup restore completed", "Label s1 was restored to this Mac from secure backup storage.", "warn"],
      ["Cloud Backup snapshot verified", "Label s1 completed a verify-only recovery check.", "info"],
      ["Cloud Backup snapshot created", "Before upgrade was captured for this Mac.", "success"],
    ]);
  });

  test("a snapshot the state does not hold is named by its id, and as Snapshot in the history", async () => {
    const suite = await openBackup();
    suite.dialogs.answer("why");
    await suite.registry.actionHandlers["cloud-backup-verify"]!({ id: "snap-x" }, suite.host);
    expect(line(suite)).toBe("Verified Cloud Backup snapshot snap-x.");
    expect(suite.state.activity[0]?.detail).toBe("Snapshot completed a verify-only recovery check.");
  });

  test("a blank label or reason, a declined delete or a button without an id sends nothing", async () => {
    const suite = await openBackup();
    suite.dialogs.answer("   ", " ", null);
    suite.dialogs.confirm(false);
    await suite.click("[data-suite-action='cloud-backup-create']");
    await suite.click("[data-suite-action='cloud-backup-verify'][data-id='s1']");
    await suite.click("[data-suite-action='cloud-backup-restore'][data-id='s1']");
    await suite.click("[data-suite-action='cloud-backup-delete'][data-id='s1']");
    await suite.registry.actionHandlers["cloud-backup-delete"]!({ id: "" }, suite.host);
    expect(changes(suite)).toEqual([]);
    expect(suite.dialogs.confirms).toHaveLength(1);
  });

  test("a failed action shows its sentence, keeps the state and logs nothing", async () => {
    const suite = await openBackup();
    const logged = suite.state.activity.length;
    suite.service.fail = true;
    suite.dialogs.answer("label");
    await suite.click("[data-suite-action='cloud-backup-create']");
    expect(line(suite)).toBe("Cloud Backup could not complete that action. Check your connection and try again.");
    expect(suite.state.cloudBackupSnapshots).toHaveLength(1);
    expect(suite.state.activity).toHaveLength(logged);
    expect(suite.state.cloudBackupLoading).toBe(false);
  });
});

describe("the Cloud Backup page", () => {
  test("figures of the policy, the service's support and limits, stored data and jobs", () => {
    const page = renderPage(
      cloudBackupPageHtml,
      pageState({
        cloudBackupDeviceId: "dev-1",
        cloudBackupPolicy: policy,
        cloudBackupControlPlane: backupService().service.state.controlPlane,
        cloudBackupSnapshots: [
          snapshot("a"),
          snapshot("b", "deleted", { payload: { size_bytes: 9_000_000 } }),
          snapshot("c", "available", { payload: {} }),
        ],
        cloudBackupJobs: [
          {
            type: "verify",
            status: "failed",
            reason: "check",
            started_at: "",
            target_device_id: "",
            error: { message: "checksum mismatch" },
          },
        ],
      }),
      pageView(),
    );
    expect(texts(page, ".suite-pill-row > *")).toEqual(["2 snapshot(s)", "0 running job(s)", expect.any(String)]);
    expect(flatTexts(page, ".suite-three-col .suite-card")).toEqual([
      "Policy Aws S3 desk-bucket \u2022 eu-west-1",
      "Retention 14 days 12 hour immutability window",
      "Stored data 1.5 KB 1 recent job(s) \u2022 max 1 MB per snapshot",
    ]);
    expect(page.textContent).toContain("Aws S3, Internal Encrypted Vault");
    expect(page.textContent).toContain("Verify Only \u00b7 Restore");
    expect(page.textContent).toContain("Backups 6 \u00b7 Restores 10 \u00b7 Deletes 4");
    expect(page.textContent).toContain("Verify \u00b7 Failed");
    expect(page.textContent).toContain("checksum mismatch");
    expect(page.textContent).toContain("1 failed");
    expect(page.textContent).toContain("3 synced");
  });

  test("without a control plane or policy the page shows its fallbacks", () => {
    const page = renderPage(cloudBackupPageHtml, pageState({ cloudBackupLoading: true }));
    expect(flatTexts(page, ".suite-three-col .suite-card")).toEqual([
      "Policy Managed Vault Bucket unavailable \u2022 Region unavailable",
      "Retention 30 days 24 hour immutability window",
      "Stored data 0 B 0 recent job(s) \u2022 max 0 B per snapshot",
    ]);
    expect(page.textContent).toContain("Refresh to load provider support");
    expect(page.textContent).toContain("Backups 0 \u00b7 Restores 0 \u00b7 Deletes 0");
    expect(page.textContent).toContain("Syncing Cloud Backup state...");
    expect(page.querySelector("[data-suite-action='cloud-backup-create']")?.textContent).toBe("Creating...");
    expect([...page.querySelectorAll<HTMLButtonElement>("button")].every((node) => node.disabled)).toBe(true);
  });
});
