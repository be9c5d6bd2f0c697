// The password vault's suite members against a fake bridge: what each sends, as it goes on the
// wire (undefined members are dropped there, so the calls are compared after a JSON round trip).
import { beforeEach, describe, expect, test } from "vitest";
import type { VaultSuiteMembers } from "../../../ui/src/contracts/suite/vault";
import { freshModules, installBridge, type FakeBridge } from "./support/page";

let bridge: FakeBridge;
let vault: VaultSuiteMembers;

beforeEach(async () => {
  freshModules();
  bridge = installBridge(
    Object.fromEntries(
      [
        "agent_password_manager_entries",
        "agent_password_manager_entry",
        "agent_password_manager_create",
        "agent_password_manager_update",
        "agent_password_manager_delete",
        "agent_password_manager_step_up",
        "agent_password_manager_reveal",
        "agent_password_manager_autofill_lookup",
        "agent_password_manager_sync_changes",
        "agent_password_manager_rotate_keys",
      ].map((name) => [name, { ok: name }]),
    ),
  );
  await import("../../../ui/src/adapters/vault");
  const { suiteApiMembers } = await import("../../../ui/src/frame/hooks");
  vault = suiteApiMembers as VaultSuiteMembers;
});

const sent = () => bridge.calls.map(({ cmd, args }) => [cmd, JSON.parse(JSON.stringify(args ?? {}))]);

describe("password vault requests", () => {
  test("a new entry keeps its password exactly as typed and trims everything else", async () => {
    const reply = await vault.createPasswordManagerEntry({
      siteName: "  Payroll  ",
      siteUrl: "   ",
      username: " finance@example.com ",
      password: "  pass phrase \t",
      notes: " shared ",
      tags: [" work", "work", "", "Work", "finance "],
    });
    expect(reply).toEqual({ ok: "agent_password_manager_create" });
    expect(sent()).toStrictEqual([
      [
        "agent_password_manager_create",
        {
          request: {
            site_name: "Payroll",
            site_url: null,
            username: "finance@example.com",
            password: "  pass phrase \t",
            notes: "shared",
            tags: ["work", "Work", "finance"],
          },
        },
      ],
    ]);
  });

  test("absent optional members of a new entry are sent as null or an empty list", async () => {
    await vault.createPasswordManagerEntry({ siteName: "Drive", username: "alex", password: "pw" });
    expect(sent()[0]![1].request).toStrictEqual({
      site_name: "Drive",
      site_url: null,
      username: "alex",
      password: "pw",
      notes: null,
      tags: [],
    });
  });

  test.each([
    ["only a new password, blanks kept", { baseVersion: 4, password: " new secret " }, { password: " new secret " }],
    ["an empty tag list clears the tags", { baseVersion: 4, tags: [] }, { tags: [] }],
    ["a blank address clears it", { baseVersion: 4, siteUrl: "  " }, { site_url: null }],
    ["a null address clears it", { baseVersion: 4, siteUrl: null }, { site_url: null }],
    ["blank notes clear them", { baseVersion: 4, notes: " " }, { notes: null }],
    [
      "names, address and notes trimmed",
      { baseVersion: 4, siteName: " Bank ", siteUrl: " https://bank.test ", username: " jo ", notes: " n " },
      { site_name: "Bank", site_url: "https://bank.test", username: "jo", notes: "n" },
    ],
    [
      "blank name and username and an empty password are left out",
      { baseVersion: 4, siteName: " ", username: "", password: "" },
      {},
    ],
    ["nothing changed", { baseVersion: 4 }, {}],
  ])("an update with %s", async (_case, change, members) => {
    await vault.updatePasswordManagerEntry("pm-1", change);
    expect(sent()).toStrictEqual([
      ["agent_password_manager_update", { entryId: "pm-1", request: { base_version: 4, ...members } }],
    ]);
  });

  test("a delete names its version, or null without one", async () => {
    await vault.deletePasswordManagerEntry("pm-1", 7);
    await vault.deletePasswordManagerEntry("pm-2");
    expect(sent()).toStrictEqual([
      ["agent_password_manager_delete", { entryId: "pm-1", request: { base_version: 7 } }],
      ["agent_password_manager_delete", { entryId: "pm-2", request: { base_version: null } }],
    ]);
  });

  test.each([
    [40, 25],
    [0, 1],
    [2.9, 2],
    [-3, 1],
  ])("a step-up for %s uses asks for %s", async (maxUses, expected) => {
    await vault.issuePasswordManagerStepUp({ operations: [" reveal", "reveal", "", "rotate_keys"], maxUses });
    expect(sent()[0]).toStrictEqual([
      "agent_password_manager_step_up",
      { request: { operations: ["reveal", "rotate_keys"], max_uses: expected } },
    ]);
  });

  test("a reveal sends a blank reason as null and the token trimmed, or null when blank", async () => {
    await vault.revealPasswordManagerEntry("a/b?c", { reason: "   " }, "  tok-1 ");
    await vault.revealPasswordManagerEntry("e2", { reason: " audit " }, "   ");
    await vault.revealPasswordManagerEntry("e3", {});
    expect(sent()).toStrictEqual([
      ["agent_password_manager_reveal", { entryId: "a/b?c", request: { reason: null }, stepUpToken: "tok-1" }],
      ["agent_password_manager_reveal", { entryId: "e2", request: { reason: "audit" }, stepUpToken: null }],
      ["agent_password_manager_reveal", { entryId: "e3", request: { reason: null }, stepUpToken: null }],
    ]);
  });

  test("an autofill lookup lower-cases the origin and keeps its limit within 1..50, 8 by default", async () => {
    await vault.lookupPasswordManagerAutofill(
      { origin: "  Payroll.Example.COM ", limit: 0, includePassword: true },
      " t ",
    );
    await vault.lookupPasswordManagerAutofill({ origin: "a.test", limit: 99 });
    await vault.lookupPasswordManagerAutofill({ origin: "a.test" }, null);
    expect(sent()).toStrictEqual([
      [
        "agent_password_manager_autofill_lookup",
        { request: { origin: "payroll.example.com", limit: 1, include_password: true }, stepUpToken: "t" },
      ],
      [
        "agent_password_manager_autofill_lookup",
        { request: { origin: "a.test", limit: 50, include_password: false }, stepUpToken: null },
      ],
      [
        "agent_password_manager_autofill_lookup",
        { request: { origin: "a.test", limit: 8, include_password: false }, stepUpToken: null },
      ],
    ]);
  });

  test("sync changes: cursor at least 0, limit within 1..200, defaults 0 and 50", async () => {
    await vault.syncPasswordManagerChanges({ cursor: -5, limit: 500, includeSecrets: true, stepUpToken: " s " });
    await vault.syncPasswordManagerChanges({ cursor: 12.8, limit: 0 });
    await vault.syncPasswordManagerChanges({});
    expect(sent()).toStrictEqual([
      ["agent_password_manager_sync_changes", { cursor: 0, limit: 200, includeSecrets: true, stepUpToken: "s" }],
      ["agent_password_manager_sync_changes", { cursor: 12, limit: 1, includeSecrets: false, stepUpToken: null }],
      ["agent_password_manager_sync_changes", { cursor: 0, limit: 50, includeSecrets: false, stepUpToken: null }],
    ]);
  });

  test("a key rotation always carries its token, trimmed, even when that leaves it empty", async () => {
    await vault.rotatePasswordManagerKeys({ limit: 900 }, "   ");
    await vault.rotatePasswordManagerKeys({ limit: 0.5 }, " r-9 ");
    expect(sent()).toStrictEqual([
      ["agent_password_manager_rotate_keys", { request: { limit: 500 }, stepUpToken: "" }],
      ["agent_password_manager_rotate_keys", { request: { limit: 1 }, stepUpToken: "r-9" }],
    ]);
  });

  test("the list asks for 100 entries by default; an error string rejects the member", async () => {
    await vault.loadPasswordManagerEntries();
    expect(sent()).toStrictEqual([["agent_password_manager_entries", { limit: 100 }]]);
    bridge.replies.agent_password_manager_entry = new Error("local-agent unavailable");
    await expect(vault.getPasswordManagerEntry("pm-1")).rejects.toBe("local-agent unavailable");
  });
});
