// What a user does in the real window, done through the driver: pointer clicks and typing on the
// element a selector names, and waiting for a Protection Center page.

const elementKey = "element-6066-11e4-a52e-4f735466cecf";

async function element(session, selector) {
  const found = await session.command("POST", "/element", { using: "css selector", value: selector });
  return found[elementKey];
}

/** A real pointer click on the first element the selector matches (refused when it is covered). */
export async function click(session, selector) {
  await session.command("POST", `/element/${await element(session, selector)}/click`, {});
}

/** Clears the field and types the text into it key by key. */
export async function type(session, selector, text) {
  const id = await element(session, selector);
  await session.command("POST", `/element/${id}/clear`, {});
  await session.command("POST", `/element/${id}/value`, { text });
}

/** Waits until the Protection Center is open on the page whose heading is `title`. */
export function waitForSuitePage(session, title, message = title) {
  return session.waitFor(
    (wanted) =>
      !document.getElementById("suite-stage").hidden &&
      document.querySelector("#suite-page-host h2")?.textContent === wanted,
    { timeout: 10000, message: `page ${message}` },
    title,
  );
}
