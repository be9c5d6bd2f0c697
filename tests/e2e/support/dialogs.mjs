// The web view's modal prompt and confirm dialogs, answered through the driver the way a user
// answers them: typed text, then OK or Cancel. While one is open the page runs no script, so
// each helper first waits for the dialog to appear (a page may open it after its click handler
// has awaited).

/** Waits for a dialog and returns its question. */
export function dialogText(session) {
  return session.alertText();
}

/** Answers the open prompt with `text` (null cancels it) and returns its question. */
export async function answerPrompt(session, text) {
  const question = await dialogText(session);
  if (text === null) await session.answerAlert(false);
  else await session.answerAlert(true, text);
  return question;
}

/** Accepts the open prompt with its proposed answer, or accepts or declines the open confirm. */
export async function closeDialog(session, accept = true) {
  const question = await dialogText(session);
  await session.answerAlert(accept);
  return question;
}

/** Answers the prompts one after another; returns their questions. */
export async function answerPrompts(session, ...answers) {
  const questions = [];
  for (const answer of answers) questions.push(await answerPrompt(session, answer));
  return questions;
}
