// The web view's modal prompt and confirm dialogs, answered through the driver the way a user
// answers them: typed text, then OK or Cancel. While one is open the page runs no script, so
// each helper first waits for the dialog to appear.
import { pollUntil } from "./poll.mjs";

/** Waits for a dialog and returns its question. */
export function dialogText(session, message = "a dialog") {
  return pollUntil(() => session.command("GET", "/alert/text").then((text) => text ?? ""), {
    timeout: 10000,
    interval: 50,
    message,
  }).catch(async (error) => {
    // An empty question is a question too.
    if ((await session.command("GET", "/alert/text").catch(() => null)) === "") return "";
    throw error;
  });
}

/** Answers the open prompt with `text` (null cancels it) and returns its question. */
export async function answerPrompt(session, text) {
  const question = await dialogText(session, `a prompt to answer with ${JSON.stringify(text)}`);
  if (text === null) {
    await session.command("POST", "/alert/dismiss", {});
  } else {
    await session.command("POST", "/alert/text", { text });
    await session.command("POST", "/alert/accept", {});
  }
  return question;
}

/** Accepts the open prompt with its proposed answer, or accepts or declines the open confirm. */
export async function closeDialog(session, accept = true) {
  const question = await dialogText(session);
  await session.command("POST", accept ? "/alert/accept" : "/alert/dismiss", {});
  return question;
}

/** Answers the prompts one after another; returns their questions. */
export async function answerPrompts(session, ...answers) {
  const questions = [];
  for (const answer of answers) questions.push(await answerPrompt(session, answer));
  return questions;
}
