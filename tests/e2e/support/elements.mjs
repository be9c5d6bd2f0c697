// Acting on suite pages the way a user does (typed keys through the driver), waiting for what
// they show, and reading what reached the simulated agent.
import { limits, pollUntil } from "./poll.mjs";

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

async function findElement(session, selector) {
  const found = await session.command("POST", "/element", { using: "css selector", value: selector });
  return found[elementKey];
}

/**
 * Replaces a field's text by typing it. A page that re-renders meanwhile replaces the element, so
 * the typing is repeated until the field holds the text.
 */
export async function typeInto(session, selector, text) {
  await pollUntil(
    async () => {
      const element = await findElement(session, selector);
      await session.command("POST", `/element/${element}/clear`, {});
      // A line break is the Enter key.
      await session.command("POST", `/element/${element}/value`, { text: text.replaceAll("\n", "\uE007") });
      return session.execute((wanted, typed) => document.querySelector(wanted)?.value === typed, selector, text);
    },
    {
      interval: 200,
      message: `${selector} holding the typed ${JSON.stringify(text)}`,
      seen: () => session.shown((wanted) => document.querySelector(wanted)?.value ?? "no such field", selector),
    },
  );
}

/**
 * Records, from now on, every text the element `selector` matches shows, so that a text shown only
 * for a moment (the page's periodic refresh writes its own status line soon after) is still seen.
 */
export function recordShownTexts(session, selector) {
  return session.execute((wanted) => {
    const seen = [];
    const note = () => {
      const shown = document.querySelector(wanted)?.textContent;
      if (shown !== undefined && seen.at(-1) !== shown) seen.push(shown);
    };
    window.__shownTextsObserver?.disconnect();
    window.__shownTexts = seen;
    window.__shownTextsObserver = new MutationObserver(note);
    window.__shownTextsObserver.observe(document.body, { subtree: true, childList: true, characterData: true });
    note();
  }, selector);
}

/** Waits until the recorded element has shown `text`. */
export function waitForShownText(session, text, timeout = limits.step) {
  return session.waitFor(
    (expected) => window.__shownTexts.includes(expected),
    {
      timeout,
      message: `"${text}" shown`,
      seen: () => window.__shownTexts,
    },
    text,
  );
}

/** Clicks `target` and waits until the element `selector` matches has shown `text`. */
export async function clickAndWaitForText(session, target, selector, text, timeout = limits.step) {
  await recordShownTexts(session, selector);
  await session.click(target);
  await waitForShownText(session, text, timeout);
}

/** Waits until the text of the first element the selector matches is `text`. */
export function waitForText(session, selector, text, timeout = limits.step) {
  return session.waitFor(
    (wanted, expected) => document.querySelector(wanted)?.textContent === expected,
    {
      timeout,
      message: `${selector} reading "${text}"`,
      seen: (wanted) => document.querySelector(wanted)?.textContent ?? `no ${wanted}`,
    },
    selector,
    text,
  );
}

/** The JSON bodies of the agent requests with this method and path, oldest first. */
export async function sentBodies(sim, method, path) {
  return (await sim.control.log())
    .filter((entry) => entry.server === "agent" && entry.method === method && entry.path === path)
    .map((entry) => JSON.parse(entry.body.utf8));
}

/** Scrolls the suite page so that the element the selector matches is at the top. */
export function scrollSuiteTo(session, selector) {
  return session.execute((wanted) => {
    const host = document.getElementById("suite-page-host");
    const target = document.querySelector(wanted);
    if (target) host.scrollTop += target.getBoundingClientRect().top - host.getBoundingClientRect().top - 12;
  }, selector);
}
