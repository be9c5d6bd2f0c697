// Stand-ins for the web view's modal prompt and confirm dialogs: each call takes the next
// scripted answer (a prompt with nothing left is cancelled, a confirm declined) and the questions
// asked are recorded with the answer each one proposed.
import { vi } from "vitest";

export interface Dialogs {
  /** [question, proposed answer] per prompt, and the question per confirm, in the order asked. */
  prompts: [string, string | undefined][];
  confirms: string[];
  answer(...answers: (string | null)[]): void;
  confirm(...answers: boolean[]): void;
}

export function scriptDialogs(): Dialogs {
  const promptAnswers: (string | null)[] = [];
  const confirmAnswers: boolean[] = [];
  const dialogs: Dialogs = {
    prompts: [],
    confirms: [],
    answer: (...answers) => void promptAnswers.push(...answers),
    confirm: (...answers) => void confirmAnswers.push(...answers),
  };
  vi.spyOn(window, "prompt").mockImplementation((question?: string, proposed?: string) => {
    dialogs.prompts.push([question ?? "", proposed]);
    return promptAnswers.length > 0 ? promptAnswers.shift()! : null;
  });
  vi.spyOn(window, "confirm").mockImplementation((question?: string) => {
    dialogs.confirms.push(question ?? "");
    return confirmAnswers.shift() ?? false;
  });
  return dialogs;
}
