// Acting on suite pages the way a user does (real pointer clicks, typed keys, answers to the page's
// prompts, all through the driver) and reading what reached the simulated agent.
import { pollUntil } from "./poll.mjs";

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
    { timeout: 10000, interval: 200, message: `typing into ${selector}` },
  );
}

/** Waits for the page's prompt, answers it with `text` and returns the prompt's message. */
export async function answerPrompt(session, text) {
  const message = await pollUntil(() => session.command("GET", "/alert/text"), {
    timeout: 10000,
    interval: 100,
    message: "a prompt",
  });
  await session.command("POST", "/alert/text", { text });
  await session.command("POST", "/alert/accept", {});
  return message;
}

/** Waits for the page's confirmation dialog, accepts or declines it and returns its message. */
export async function answerConfirm(session, accept) {
  const message = await pollUntil(() => session.command("GET", "/alert/text"), {
    timeout: 10000,
    interval: 100,
    message: "a confirmation",
  });
  await session.command("POST", accept ? "/alert/accept" : "/alert/dismiss", {});
  return message;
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
export async function waitForShownText(session, text, timeout = 10000) {
  try {
    await session.waitFor((expected) => window.__shownTexts.includes(expected), { timeout }, text);
  } catch (error) {
    const shown = await session.execute(() => window.__shownTexts).catch(() => null);
    throw new Error(`"${text}" was not shown; shown: ${JSON.stringify(shown)} (${error.message})`);
  }
}

/** Clicks `target` and waits until the element `selector` matches has shown `text`. */
export async function clickAndWaitForText(session, target, selector, text, timeout = 10000) {
  await recordShownTexts(session, selector);
  await session.click(target);
  await waitForShownText(session, text, timeout);
}

/** Waits until the text of the first element the selector matches is `text`. */
export function waitForText(session, selector, text, timeout = 10000) {
  return session.waitFor(
    (wanted, expected) => document.querySelector(wanted)?.textContent === expected,
    { timeout, message: `${selector} reading "${text}"` },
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
