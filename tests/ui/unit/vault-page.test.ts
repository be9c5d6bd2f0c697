// The Password Vault page in the running suite against a fake agent behind the suite API: the
// step-up session's bookkeeping, the prompt flows, the messages, and where secrets may be.
import { afterEach, describe, expect, test, vi } from "vitest";
import { normalizeAutofillHost, parseTagList } from "../../../ui/src/suite/vault/records";
import { scriptDialogs, type Dialogs } from "./support/dialogs";
import { removeSuiteListeners, startSuite, suiteStorageKey, type StartedSuite } from "./suite-harness";

afterEach(() => {
  removeSuiteListeners();
  vi.restoreAllMocks();
});

const hourAhead = () => new Date(Date.now() + 3_600_000).toISOString();
const secretPassword = "  s3cret pass  ";
const token = "pmsu-token-1";

function entry(id: string, name: string, extra: Record<string, unknown> = {}) {
  return {
    id,
    site_name: name,
    site_url: `https://${id}.example.com`,
    site_origin: `${id}.example.com`,
    username_mask: "f\u2022\u2022\u2022@example.com",
    tags: [],
    version: 3,
    created_at: "2026-01-01T10:00:00Z",
    updated_at: "2026-01-02T10:00:00Z",
    last_used_at: null,
    ...extra,
  };
}

/** The vault members over a list of entries; every call is recorded; `fail` names members that reject. */
function fakeVault() {
  const calls: [string, ...unknown[]][] = [];
  const fail = new Set<string>();
  const agent = {
    entries: [
      entry("payroll", "Payroll", { last_used_at: "2026-03-01T09:00:00Z", tags: ["work"] }),
      entry("drive", "Drive", { updated_at: "2026-03-05T09:00:00Z" }),
    ] as Record<string, unknown>[],
    uses: 6,
  };
  const member =
    (name: string, answer: (...args: unknown[]) => unknown) =>
    async (...args: unknown[]) => {
      calls.push([name, ...args]);
      if (fail.has(name)) throw "local-agent unavailable";
      return answer(...args);
    };
  const api = {
    loadPasswordManagerEntries: member("load", () => ({ entries: structuredClone(agent.entries) })),
    issuePasswordManagerStepUp: member("stepUp", (request) => ({
      session: {
        token,
        operations: (request as { operations: string[] }).operations,
        uses_remaining: (request as { maxUses: number }).maxUses,
        expires_at: hourAhead(),
      },
    })),
    revealPasswordManagerEntry: member("reveal", (id) => ({
      entry: agent.entries.find((candidate) => candidate.id === id),
      secret: { username: "finance@example.com", password: secretPassword, notes: null },
    })),
    createPasswordManagerEntry: member("create", () => ({})),
    updatePasswordManagerEntry: member("update", () => ({})),
    deletePasswordManagerEntry: member("delete", (id) => {
      agent.entries = agent.entries.filter((candidate) => candidate.id !== id);
      return {};
    }),
    lookupPasswordManagerAutofill: member("autofill", (request) => ({
      origin: (request as { origin: string }).origin,
      matches: [{ site_name: "Payroll", username: "finance@example.com", site_url: null, password: secretPassword }],
    })),
    syncPasswordManagerChanges: member("sync", () => ({
      changes: [{ entry_id: "gone", entry: null, event_type: "delete", entry_version: 4, occurred_at: "", cursor: 41 }],
      next_cursor: 41,
    })),
    rotatePasswordManagerKeys: member("rotate", () => ({ rotated: 2, remaining: 0, sync_cursor: 42 })),
  };
  return { api, calls, fail, agent, named: (name: string) => calls.filter(([called]) => called === name) };
}

type Vault = ReturnType<typeof fakeVault>;

async function openVault(): Promise<StartedSuite & { vault: Vault; dialogs: Dialogs }> {
  const vault = fakeVault();
  const dialogs = scriptDialogs();
  const suite = await startSuite({ api: vault.api });
  suite.controller.open("password-vault");
  await suite.click("[data-suite-action='password-vault-refresh']");
  return Object.assign(suite, { vault, dialogs });
}

const message = (suite: StartedSuite) => suite.host.querySelector(".suite-search-pill")?.textContent;
const button = (suite: StartedSuite, selector: string) =>
  suite.host.querySelector<HTMLButtonElement>(`[data-suite-action='${selector}']`)!;

async function unlock(suite: StartedSuite & { dialogs: Dialogs }, uses: string) {
  suite.dialogs.answer(uses);
  await suite.click("[data-suite-action='password-vault-step-up']");
}

describe("the step-up session", () => {
  test.each([
    ["0", 6],
    ["", 6],
    ["several", 6],
    [" 100 ", 25],
    ["2.7", 2],
  ])("an answer of %j issues a session for %i uses covering the four privileged operations", async (answer, uses) => {
    const suite = await openVault();
    await unlock(suite, answer);
    expect(suite.vault.named("stepUp")).toEqual([
      ["stepUp", { operations: ["reveal", "autofill_password", "sync_secrets", "rotate_keys"], maxUses: uses }],
    ]);
    expect(message(suite)).toMatch(/^Password Vault privileged session issued until /);
    expect(button(suite, "password-vault-step-up").textContent).toBe("Reissue unlock");
    expect(suite.state.inbox[0]?.detail).toBe(
      `Privileged Password Vault actions were unlocked on this Mac for up to ${uses} operation(s).`,
    );
  });

  test("a cancelled question issues nothing; a reply without a session counts as a failure", async () => {
    const suite = await openVault();
    suite.dialogs.answer(null);
    await suite.click("[data-suite-action='password-vault-step-up']");
    expect(suite.vault.named("stepUp")).toEqual([]);
    suite.vault.api.issuePasswordManagerStepUp = async () => ({ session: null });
    Object.assign(suite.frame.suiteApi, suite.vault.api);
    await unlock(suite, "3");
    expect(message(suite)).toBe(
      "Password Vault step-up issuance failed. Reauthenticate and retry the privileged action workflow.",
    );
    expect(suite.state.passwordVaultStepUpSession).toBeNull();
  });

  test("the last use of a session is spent by a reveal: the session is gone and Reveal is disabled again", async () => {
    const suite = await openVault();
    expect(button(suite, "password-vault-reveal").disabled).toBe(true);
    await unlock(suite, "1");
    expect(button(suite, "password-vault-reveal").disabled).toBe(false);
    suite.dialogs.answer(" audit ");
    await suite.click("[data-suite-action='password-vault-reveal'][data-id='drive']");
    expect(suite.vault.named("reveal")).toEqual([["reveal", "drive", { reason: " audit " }, token]]);
    expect(suite.dialogs.prompts.at(-1)).toEqual([
      "Why are you revealing this credential?",
      "desktop review for Drive",
    ]);
    expect(message(suite)).toBe("Drive was revealed for this desktop session.");
    expect(suite.state.passwordVaultStepUpSession).toBeNull();
    expect(
      [...suite.host.querySelectorAll<HTMLButtonElement>("[data-suite-action='password-vault-reveal']")].map(
        (reveal) => reveal.disabled,
      ),
    ).toEqual([true, true, true]);
    expect(suite.host.textContent).toContain(secretPassword);
  });

  test("an expired session stays stored but counts as locked", async () => {
    const suite = await openVault();
    suite.state.passwordVaultStepUpSession = {
      token,
      operations: ["reveal"],
      uses_remaining: 4,
      expires_at: "2020-01-01T00:00:00Z",
    };
    suite.frame.renderSuite();
    expect(button(suite, "password-vault-step-up").textContent).toBe("Unlock privileged actions");
    expect(
      suite.host.querySelector<HTMLButtonElement>("[data-suite-action='password-vault-reveal']:not([data-id])")
        ?.disabled,
    ).toBe(true);
    // The button is disabled; the action itself refuses too, for any other way it is reached.
    await suite.registry.actionHandlers["password-vault-reveal"]!({}, suite.host);
    expect(message(suite)).toBe("Issue a privileged Password Vault session before revealing stored secrets.");
    expect(suite.vault.named("reveal")).toEqual([]);
    expect(suite.state.passwordVaultStepUpSession).not.toBeNull();
  });

  test("a use is counted only after the privileged call went through", async () => {
    const suite = await openVault();
    await unlock(suite, "2");
    suite.vault.fail.add("rotate");
    suite.dialogs.answer("5");
    await suite.click("[data-suite-action='password-vault-rotate-keys']");
    expect(message(suite)).toBe("Password Vault could not finish key rotation. Unlock again and try once more.");
    expect(suite.state.passwordVaultStepUpSession?.uses_remaining).toBe(2);
    suite.vault.fail.clear();
    suite.dialogs.answer("5");
    await suite.click("[data-suite-action='password-vault-rotate-keys']");
    expect(suite.vault.named("rotate").at(-1)).toEqual(["rotate", { limit: 5 }, token]);
    expect(message(suite)).toBe("Password Vault rotated 2 entry key(s) with 0 remaining.");
    expect(suite.state.passwordVaultStepUpSession?.uses_remaining).toBe(1);
    expect(suite.host.textContent).toContain("Sync cursor 42");
  });
});

describe("where a secret may be", () => {
  async function revealed() {
    const suite = await openVault();
    await unlock(suite, "6");
    suite.dialogs.answer("why");
    await suite.click("[data-suite-action='password-vault-reveal'][data-id='payroll']");
    expect(suite.host.textContent).toContain(secretPassword);
    return suite;
  }

  test("neither the token nor a revealed or autofilled password is stored or logged", async () => {
    const suite = await revealed();
    suite.dialogs.answer("payroll.example.com");
    suite.dialogs.confirm(true);
    await suite.click("[data-suite-action='password-vault-autofill']");
    const stored = window.localStorage.getItem(suiteStorageKey) ?? "";
    expect(stored).toContain("Password Vault secret revealed");
    for (const secret of [token, secretPassword.trim()]) {
      expect(stored).not.toContain(secret);
      expect(JSON.stringify([suite.state.inbox, suite.state.activity])).not.toContain(secret);
    }
    expect(suite.host.textContent).toContain("Password included");
  });

  test("Hide secret takes it off the page and out of the state", async () => {
    const suite = await revealed();
    await suite.click("[data-suite-action='password-vault-hide-secret']");
    expect(suite.host.innerHTML).not.toContain(secretPassword.trim());
    expect(suite.state.passwordVaultRevealedEntry).toBeNull();
  });

  test("leaving the page drops it; coming back does not bring it back", async () => {
    const suite = await revealed();
    suite.frame.navigateSuite("security");
    suite.frame.navigateSuite("password-vault");
    expect(suite.host.innerHTML).not.toContain(secretPassword.trim());
  });

  test("closing the suite drops it from the hidden page too", async () => {
    const suite = await revealed();
    suite.controller.close();
    expect(suite.host.innerHTML).not.toContain(secretPassword.trim());
    expect(suite.state.passwordVaultRevealedEntry).toBeNull();
  });

  test("deleting the entry whose secret is shown removes the secret", async () => {
    const suite = await revealed();
    suite.dialogs.confirm(true);
    await suite.click("[data-suite-action='password-vault-delete'][data-id='payroll']");
    expect(suite.dialogs.confirms).toEqual(["Delete Payroll from Password Vault?"]);
    expect(suite.vault.named("delete")).toEqual([["delete", "payroll", 3]]);
    expect(message(suite)).toBe("Payroll was deleted from Password Vault.");
    expect(suite.host.innerHTML).not.toContain(secretPassword.trim());
    expect(suite.state.inbox[0]?.title).toBe("Password Vault entry deleted");
  });

  test("a reload that no longer lists the revealed entry drops its secret", async () => {
    const suite = await revealed();
    suite.vault.agent.entries = suite.vault.agent.entries.filter((candidate) => candidate.id !== "payroll");
    await suite.click("[data-suite-action='password-vault-refresh']");
    expect(suite.state.passwordVaultRevealedEntry).toBeNull();
  });
});

describe("entries and their prompts", () => {
  test("entries are listed by last use, an unused one by its last change; the first is selected", async () => {
    const suite = await openVault();
    expect([...suite.host.querySelectorAll(".suite-list-row strong")].map((node) => node.textContent)).toEqual([
      "Drive",
      "Payroll",
    ]);
    expect(suite.host.querySelector(".suite-two-col .suite-card:not(.suite-card-list) h3")?.textContent).toBe("Drive");
    expect(message(suite)).toBe("Password Vault synced 2 entries.");
    expect(suite.state.passwordVaultEnabled).toBe(true);
  });

  test("a new entry's password goes out exactly as typed; tags are cleaned", async () => {
    const suite = await openVault();
    suite.dialogs.answer(" Bank ", " jo@example.com ", secretPassword, "  ", null, "Online Banking, ,work,WORK");
    await suite.click("[data-suite-action='password-vault-create']");
    expect(suite.vault.named("create")).toEqual([
      [
        "create",
        {
          siteName: "Bank",
          siteUrl: null,
          username: "jo@example.com",
          password: secretPassword,
          notes: null,
          tags: ["online-banking", "work"],
        },
      ],
    ]);
    expect(message(suite)).toBe("Bank was added to Password Vault.");
    expect(suite.state.inbox[0]?.detail).toBe("Bank was added to the desktop vault workflow.");
  });

  test.each([
    ["a cancelled title", [null], "Password Vault synced 2 entries."],
    ["a blank username", ["Bank", "  "], "Password Vault entries need a username or email."],
    ["a cancelled password", ["Bank", "jo", null], "Password Vault entries need a password."],
    ["a blank password", ["Bank", "jo", "   "], "Password Vault entries need a password."],
  ])("%s sends nothing", async (_case, answers, shown) => {
    const suite = await openVault();
    suite.dialogs.answer(...answers);
    await suite.click("[data-suite-action='password-vault-create']");
    expect(suite.vault.named("create")).toEqual([]);
    expect(message(suite)).toBe(shown);
  });

  test("an edit without changes sends only the version; a new password keeps its blanks", async () => {
    const suite = await openVault();
    suite.dialogs.answer("Drive", "https://drive.example.com", "", "", "", "");
    await suite.click("[data-suite-action='password-vault-edit'][data-id='drive']");
    suite.dialogs.answer("Drive", "  ", "a b", " jo ", secretPassword, " note ");
    await suite.click("[data-suite-action='password-vault-edit']:not([data-id])");
    expect(suite.vault.named("update")).toEqual([
      ["update", "drive", { baseVersion: 3 }],
      [
        "update",
        "drive",
        { baseVersion: 3, siteUrl: null, tags: ["a-b"], username: "jo", password: secretPassword, notes: "note" },
      ],
    ]);
    expect(suite.dialogs.prompts.slice(0, 6)).toEqual([
      ["Vault entry title", "Drive"],
      ["Site URL (leave blank to clear)", "https://drive.example.com"],
      ["Tags (comma separated)", ""],
      ["New username (leave blank to keep f\u2022\u2022\u2022@example.com)", ""],
      ["New password (leave blank to keep current secret)", ""],
      ["Notes update (leave blank to keep current notes)", ""],
    ]);
  });

  test("an edit cancelled at any question or with a blank title sends nothing", async () => {
    const suite = await openVault();
    suite.dialogs.answer("Drive", "", null);
    await suite.click("[data-suite-action='password-vault-edit'][data-id='drive']");
    suite.dialogs.answer(" ", "", "", "", "", "");
    await suite.click("[data-suite-action='password-vault-edit'][data-id='drive']");
    expect(suite.vault.named("update")).toEqual([]);
    expect(message(suite)).toBe("Password Vault entry title cannot be empty.");
  });

  test("an autofill lookup without passwords needs no session, sends no token and spends no use", async () => {
    const suite = await openVault();
    suite.dialogs.answer("HTTPS://Payroll.Example.COM:8443/login?x=1");
    suite.dialogs.confirm(false);
    await suite.click("[data-suite-action='password-vault-autofill']");
    expect(suite.dialogs.prompts[0]).toEqual(["Origin or host to evaluate", "drive.example.com"]);
    expect(suite.vault.named("autofill")).toEqual([
      ["autofill", { origin: "payroll.example.com:8443", limit: 8, includePassword: false }, null],
    ]);
    expect(message(suite)).toBe("Autofill matched 1 vault item(s) for payroll.example.com:8443.");
    // Decrypted passwords need a session first.
    suite.dialogs.answer("payroll.example.com");
    suite.dialogs.confirm(true);
    await suite.click("[data-suite-action='password-vault-autofill']");
    expect(message(suite)).toBe(
      "Issue a privileged Password Vault session before requesting decrypted autofill results.",
    );
    expect(suite.vault.named("autofill")).toHaveLength(1);
  });

  test("a sync without secrets needs no session; the next one proposes the cursor the last one returned", async () => {
    const suite = await openVault();
    suite.dialogs.confirm(false, false);
    suite.dialogs.answer("", "500", "", "");
    await suite.click("[data-suite-action='password-vault-sync']");
    await suite.click("[data-suite-action='password-vault-sync']");
    expect(suite.vault.named("sync")).toEqual([
      ["sync", { cursor: 0, limit: 200, includeSecrets: false, stepUpToken: null }],
      ["sync", { cursor: 0, limit: 50, includeSecrets: false, stepUpToken: null }],
    ]);
    expect(suite.dialogs.prompts.map(([question, proposed]) => `${question}=${proposed}`)).toEqual([
      "Sync cursor to start from=0",
      "Maximum change events to load=50",
      "Sync cursor to start from=41",
      "Maximum change events to load=50",
    ]);
    expect(message(suite)).toBe("Password Vault sync loaded 1 change event(s).");
    expect(suite.host.textContent).toContain("next 41");
    expect(suite.host.textContent).toMatch(/gone\s*Deleted \u2022 v4/);
  });

  test.each([
    [
      "create",
      "create",
      ["T", "u", "p", "", "", ""],
      [],
      "Password Vault could not create that item. Check your connection and try again.",
    ],
    [
      "edit",
      "update",
      ["New", "", "", "", "", ""],
      [],
      "Password Vault could not save that change. Refresh and try again.",
    ],
    ["delete", "delete", [], [true], "Password Vault could not delete that item. Refresh and try again."],
    [
      "autofill",
      "autofill",
      ["a.test"],
      [false],
      "Password Vault could not match that autofill request. Unlock again and try once more.",
    ],
    [
      "sync",
      "sync",
      ["0", "5"],
      [false],
      "Password Vault could not finish syncing. Check your connection and unlock again if needed.",
    ],
  ])(
    "a failed %s shows its own sentence, not the agent's error",
    async (action, failing, answers, confirms, sentence) => {
      const suite = await openVault();
      suite.vault.fail.add(failing);
      suite.dialogs.answer(...answers);
      suite.dialogs.confirm(...confirms);
      await suite.click(`[data-suite-action='password-vault-${action}']`);
      expect(message(suite)).toBe(sentence);
      expect(suite.host.textContent).not.toContain("local-agent unavailable");
      expect(suite.state.passwordVaultLoading).toBe(false);
    },
  );

  test("a failed load shows the unavailable sentence and keeps the entries", async () => {
    const suite = await openVault();
    suite.vault.fail.add("load");
    await suite.click("[data-suite-action='password-vault-refresh']");
    expect(message(suite)).toBe("Password Vault is temporarily unavailable. Refresh Desktop health and try again.");
    expect(suite.state.passwordVaultEntries).toHaveLength(2);
  });
});

describe("small readers of the vault page", () => {
  test.each([
    ["Online Banking, ,work,WORK", ["online-banking", "work"]],
    ["a\nb\r\nc,,d", ["a", "b", "c", "d"]],
    ["  Tax!  Docs ,x".concat("y".repeat(40)), ["tax-docs"]],
    ["f\u00fcr:2024_q1.v2", ["fr:2024_q1.v2"]],
  ])("tags of %j", (text, tags) => {
    expect(parseTagList(text)).toEqual(tags);
  });

  test.each([
    ["HTTPS://Payroll.Example.COM:8443/path", "payroll.example.com:8443"],
    ["Drive.Example.NET", "drive.example.net"],
    ["  ", ""],
    ["http://[bad", "http://[bad"],
  ])("the autofill host of %j is %j", (answer, host) => {
    expect(normalizeAutofillHost(answer)).toBe(host);
  });
});
