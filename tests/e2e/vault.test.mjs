// The Password Vault in the real window against the simulated agent: an entry created, revealed
// behind a step-up session, hidden, edited and deleted, every answer typed into the web view's
// own dialogs; what the agent received; and no secret left in storage or the page afterwards.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { answerPrompt, answerPrompts, closeDialog } from "./support/dialogs.mjs";
import { screenshot } from "./support/screenshot.mjs";
import { signIn } from "./support/sign-in.mjs";
import { useProgramWithAgent } from "./support/simulated-agent.mjs";
import { click, expectHostileRepliesShownAsText, openSuitePage, waitForStatusLine } from "./support/suite-pages.mjs";

const vaultPath = "/v1/local-agent/password-manager";
// Blanks around a secret are part of it and must reach the agent as typed.
const firstPassword = "  Tide pool 7 ";
const secondPassword = " harbour-lights\t";

// Runs in the page, for a failed wait: the page's state and the markup that still holds `secret`.
function secretWhereabouts(secret) {
  const holders = [...document.querySelectorAll("body *")].filter(
    (element) =>
      element.outerHTML.includes(secret) && ![...element.children].some((child) => child.outerHTML.includes(secret)),
  );
  return {
    statusLine: document.querySelector("#suite-page-host .suite-search-pill")?.textContent ?? null,
    hideButton: document.querySelector("[data-suite-action='password-vault-hide-secret']")?.outerHTML ?? null,
    holders: holders.map((element) => element.outerHTML.slice(0, 300)),
  };
}
const header = (entry, name) => entry.headers.find(([key]) => key.toLowerCase() === name)?.[1];
const bodyOf = (entry) => JSON.parse(entry.body.utf8);

describe("Password Vault in the window", () => {
  const { sim, app } = useProgramWithAgent();

  test("an entry created, revealed with a step-up token, hidden, edited and deleted", async () => {
    const { session } = app;
    await signIn(session, "vault@warderlyn.test");
    await openSuitePage(session, "security/password-vault", "Password Vault");
    await waitForStatusLine(session, "Password Vault synced 2 entries");
    await sim.control.clearLog();

    await click(session, "[data-suite-action='password-vault-create']");
    const questions = await answerPrompts(
      session,
      "Harbour Bank",
      " jo@example.com ",
      firstPassword,
      "https://bank.example.org/login",
      "",
      "Banking, personal",
    );
    assert.deepEqual(questions, [
      "Vault entry title",
      "Username or email",
      "Password",
      "Site URL (optional)",
      "Notes (optional)",
      "Tags (comma separated)",
    ]);
    await waitForStatusLine(session, "Harbour Bank was added to Password Vault.");

    await click(session, "[data-suite-action='password-vault-step-up']");
    await answerPrompt(session, "3");
    await waitForStatusLine(session, "Password Vault privileged session issued until ");
    const entryId = await session.execute(
      () =>
        [...document.querySelectorAll("#suite-page-host .suite-list-row")]
          .find((row) => row.querySelector("strong")?.textContent === "Harbour Bank")
          ?.querySelector("[data-suite-action='password-vault-select']")?.dataset.id,
    );
    await click(session, `[data-suite-action='password-vault-select'][data-id='${entryId}']`);
    await click(session, "[data-suite-action='password-vault-reveal']:not([data-id])");
    assert.equal(await closeDialog(session), "Why are you revealing this credential?");
    await waitForStatusLine(session, "Harbour Bank was revealed for this desktop session.");
    const shown = await session.execute(() =>
      [...document.querySelectorAll("#suite-page-host .suite-table-row")].map((row) =>
        [...row.children].map((cell) => cell.textContent),
      ),
    );
    assert.deepEqual(
      shown.filter(([label]) => ["Entry", "Username", "Password"].includes(label)),
      [
        ["Entry", "Harbour Bank"],
        ["Username", "jo@example.com"],
        ["Password", firstPassword],
      ],
    );
    await session.execute(() => document.querySelector("#suite-page-host .suite-section-divider").scrollIntoView());
    await screenshot(session, "suite-password-vault-revealed.png");

    // Hiding may be asked again: a refresh can hold the button just as it is clicked.
    await session.clickUntil(
      "[data-suite-action='password-vault-hide-secret']",
      (secret) => !document.documentElement.outerHTML.includes(secret),
      { message: "the revealed secret gone from the page", seen: secretWhereabouts },
      firstPassword.trim(),
    );

    await click(session, "[data-suite-action='password-vault-edit']:not([data-id])");
    await answerPrompts(
      session,
      "Harbour Bank (personal)",
      "https://bank.example.org/login",
      "banking, personal",
      "",
      secondPassword,
      "",
    );
    await waitForStatusLine(session, "Harbour Bank (personal) was updated in Password Vault.");

    await click(session, "[data-suite-action='password-vault-reveal']:not([data-id])");
    await closeDialog(session);
    await waitForStatusLine(session, "Harbour Bank (personal) was revealed for this desktop session.");
    assert.equal(
      await session.execute(() => document.querySelector("#suite-page-host").textContent.includes(" harbour-lights\t")),
      true,
    );

    await click(session, "[data-suite-action='password-vault-delete']:not([data-id])");
    assert.equal(await closeDialog(session), "Delete Harbour Bank (personal) from Password Vault?");
    await waitForStatusLine(session, "Harbour Bank (personal) was deleted from Password Vault.");
    await screenshot(session, "suite-password-vault.png");

    // What the agent received: the secrets exactly as typed, the token only on the reveals.
    const log = (await sim.control.log()).filter((entry) => entry.path.startsWith(vaultPath));
    const sent = (method, suffix) => log.filter((entry) => entry.method === method && entry.path.endsWith(suffix));
    const [create] = sent("POST", "/entries");
    assert.deepEqual(bodyOf(create), {
      site_name: "Harbour Bank",
      site_url: "https://bank.example.org/login",
      username: "jo@example.com",
      password: firstPassword,
      notes: null,
      tags: ["banking", "personal"],
    });
    const [update] = sent("PUT", `/entries/${entryId}`);
    assert.deepEqual(bodyOf(update), {
      base_version: 1,
      site_name: "Harbour Bank (personal)",
      password: secondPassword,
    });
    const [remove] = sent("DELETE", `/entries/${entryId}`);
    assert.deepEqual(bodyOf(remove), { base_version: 2 });
    const states = await sim.control.state();
    const [session1] = states.vault.sessions;
    const reveals = sent("POST", `/entries/${entryId}/reveal`);
    assert.equal(reveals.length, 2);
    for (const reveal of reveals) assert.equal(header(reveal, "x-password-manager-step-up"), session1.token);
    assert.equal(session1.uses_remaining, 1);
    for (const other of log.filter((entry) => !entry.path.endsWith("/reveal")))
      assert.equal(header(other, "x-password-manager-step-up"), undefined, `${other.method} ${other.path}`);

    // Nothing secret is left behind: not in storage, not in the page.
    const leftovers = await session.execute(
      (secrets) => {
        const storage = Object.keys(window.localStorage)
          .map((key) => window.localStorage.getItem(key))
          .join("\n");
        const page = document.documentElement.outerHTML;
        return secrets.filter((secret) => storage.includes(secret) || page.includes(secret));
      },
      [firstPassword.trim(), secondPassword.trim(), session1.token],
    );
    assert.deepEqual(leftovers, []);
  });

  test("a refused reveal shows the page's own sentence, never the agent's error", async () => {
    const { session } = app;
    await sim.control.scenario({
      server: "agent",
      method: "POST",
      path: `${vaultPath}/entries/pm-entry-1/reveal`,
      status: 403,
      error: { code: "step_up_scope", message: "no reveal for you" },
      times: 1,
    });
    await click(session, "[data-suite-action='password-vault-reveal'][data-id='pm-entry-1']");
    await closeDialog(session);
    await waitForStatusLine(session, "Password Vault could not reveal that item. Unlock again and try once more.");
    assert.equal(await session.execute(() => document.body.textContent.includes("no reveal for you")), false);
  });

  test("hostile agent texts stay text on the vault page", async () => {
    await expectHostileRepliesShownAsText(app.session, sim.control, "[data-suite-action='password-vault-refresh']");
  });
});
