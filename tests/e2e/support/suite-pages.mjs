// Driving the suite's pages in the real window: clicks through the driver, waits for a page and
// its status line, a restart with a given stored state, and the hostile-reply check of a page.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { HOSTILE_MARKUP } from "../../agent-sim/lib/hostile.mjs";
import { hostileFindings, suiteStateKey } from "./hostile-suite-state.mjs";
import { launchAgainst } from "./program.mjs";

/**
 * Waits for the connect the basic Home starts by itself (once per opening, 150 ms after it is drawn)
 * and closes the outcome it leaves on the route overlay, which covers the suite until closed.
 */
export async function closeRouteOverlay(session) {
  await session.waitFor(() => document.getElementById("modal-overlay").dataset.kind === "connected", {
    message: "the route overlay of the Home's connect",
  });
  await session.click("#modal-action");
}

/**
 * A real pointer click through the driver, found again when a re-render left its element stale.
 * When the Home's own connect has put the route overlay over the suite, the overlay is closed first,
 * as a user would.
 */
export function click(session, selector) {
  return session.click(selector, { whenIntercepted: () => closeRouteOverlay(session) });
}

/** Waits until the suite is open on the page whose heading is `title`. */
export function waitForPage(session, title, message = title) {
  return session.waitFor(
    (wanted) =>
      !document.getElementById("suite-stage").hidden &&
      document.querySelector("#suite-page-host h2")?.textContent === wanted,
    { message: `page ${message}` },
    title,
  );
}

/** Opens the suite page at "#/suite/" + `address` and waits for its heading. */
export async function openSuitePage(session, address, title) {
  await watchPage(session);
  await session.execute((hash) => (window.location.hash = `#/suite/${hash}`), address);
  await waitForPage(session, title);
}

// Runs in the page (its source is sent there). Periodic refreshes redraw a page at any moment,
// so a line an action showed may be gone by the next poll: an observer of the page host keeps
// what it showed after each change, and a wait looks through that record. A match is used up,
// with everything before it, so the next wait needs a new showing.
function seenOnPage(kind, wanted) {
  const host = document.getElementById("suite-page-host");
  if (!window.__warderlynShown) {
    const shown = (window.__warderlynShown = []);
    const record = () => {
      const line = host.querySelector(".suite-search-pill")?.textContent ?? "";
      shown.push({ line, text: host.textContent });
      if (shown.length > 400) shown.splice(0, shown.length - 400);
    };
    new MutationObserver(record).observe(host, { childList: true, subtree: true, characterData: true });
    record();
  }
  if (kind === "start") return true;
  const shown = window.__warderlynShown;
  const index = shown.findIndex((seen) =>
    kind === "line" ? seen.line.startsWith(wanted) : seen.text.includes(wanted),
  );
  if (index < 0) return false;
  shown.splice(0, index + 1);
  return true;
}

// Runs in the page: the status lines the page host has shown since the last match, for a wait
// that failed.
function shownOnPage(kind, wanted) {
  const host = document.getElementById("suite-page-host");
  const now =
    kind === "line"
      ? (host.querySelector(".suite-search-pill")?.textContent ?? "").startsWith(wanted)
      : host.textContent.includes(wanted);
  return {
    statusLines: [...new Set((window.__warderlynShown ?? []).map((seen) => seen.line))],
    records: window.__warderlynShown?.length,
    shownNow: now,
    hidden: document.hidden,
    busy: [...host.querySelectorAll("button[disabled]")].map((button) => button.textContent),
  };
}

/** Starts recording what the page host shows, before an action whose result a wait looks for. */
export function watchPage(session) {
  return session.execute(seenOnPage, "start");
}

/** Waits until the open page's status line (its search pill) has begun with `start`. */
export function waitForStatusLine(session, start) {
  return session.waitFor(seenOnPage, { message: `status line "${start}"`, seen: shownOnPage }, "line", start);
}

/** Waits until the page host has shown `text`. */
export function waitForPageText(session, text) {
  return session.waitFor(seenOnPage, { message: `"${text}" on the page`, seen: shownOnPage }, "text", text);
}

/**
 * Turns the simulator's hostile mode on, reloads the open page's agent state by clicking
 * `refreshSelector`, and checks that the marked texts are shown as text and made nothing; hostile
 * mode is off again afterwards.
 */
export async function expectHostileRepliesShownAsText(session, control, refreshSelector) {
  await control.hostile(true);
  try {
    await click(session, refreshSelector);
    await session.waitFor(
      (markup) => document.getElementById("suite-page-host").textContent.includes(markup),
      { message: "hostile replies shown as text" },
      HOSTILE_MARKUP,
    );
    assert.deepEqual((await session.execute(hostileFindings)).bad, []);
    assert.equal(await session.execute(() => window.__warderlynHostile ?? null), null);
  } finally {
    await control.hostile(false);
  }
}

/**
 * Turns the simulator's hostile mode on and opens each `[address, title]` page in turn: each must
 * show the marked texts as text once its agent data is drawn, and nothing of them may run.
 */
export async function expectPagesShowHostileRepliesAsText(session, control, pages) {
  await control.hostile(true);
  try {
    for (const [address, title] of pages) {
      await openSuitePage(session, address, title);
      await session.waitFor(
        () => document.getElementById("suite-page-host").textContent.includes("window.__warderlynHostile"),
        { message: `${title} loaded from the hostile agent` },
      );
      assert.deepEqual(await session.execute(hostileFindings), { bad: [], marked: true }, title);
    }
    assert.equal(await session.execute(() => window.__warderlynHostile ?? null), null);
  } finally {
    await control.hostile(false);
  }
}

/**
 * Stores `state` as the suite state and starts `app` (launched against `sim`) again on the same
 * home, so the suite reads it at start; `app` then holds the new program. Not a reload: WebKit
 * may drop a storage write made just before the page reloads, while one made before the window
 * closes is kept. The running page keeps rendering (and storing its own state) until the window
 * is gone, so its later writes of that key are dropped first. A gate that was open opens again
 * from the kept session before this returns. `env` is the environment the program was launched with.
 */
export async function restartWithSuiteState(app, sim, state, { env = {} } = {}) {
  const signedIn = await app.session.execute(() => document.getElementById("auth-gate").hidden);
  await app.session
    .execute(
      (key, text) => {
        const setItem = Storage.prototype.setItem;
        setItem.call(window.localStorage, key, text);
        Storage.prototype.setItem = function (name, value) {
          if (name !== key) setItem.call(this, name, value);
        };
        window.__WARDERLYN__.closeWindow();
      },
      suiteStateKey,
      JSON.stringify(state),
    )
    .catch(() => {}); // the window may be gone before the call returns
  const { home, ownHome } = app;
  await app.stop({ keepHome: true });
  const next = await launchAgainst(sim, { home, env });
  const stop = async () => {
    await next.stop();
    if (ownHome) rmSync(home, { recursive: true, force: true });
  };
  Object.assign(app, next, { ownHome, stop });
  if (signedIn) {
    await app.session.waitFor(() => document.getElementById("auth-gate").hidden, {
      message: "the gate opened again from the kept session",
    });
  }
}
