// The order of a module's requests. Replies are not serialised, so a refresh asked before an
// action may answer after it and write the state it read, status line included, over the
// action's confirmation. Each request takes a turn when it is asked; a refresh's reply is older
// news once a reply to a later request has been written, and is dropped.

const lastWritten = new Map<string, number>();
const lastAsked = new Map<string, number>();

export interface Turn {
  /** No reply to a later request of the module has been written yet. */
  readonly current: boolean;
  /** Records that this request's reply reached the module's keys. */
  wrote(): void;
}

/** `module`: any key naming one module's state, the same for all its requests. */
export function takeTurn(module: string): Turn {
  const number = (lastAsked.get(module) ?? 0) + 1;
  lastAsked.set(module, number);
  return {
    get current() {
      return number >= (lastWritten.get(module) ?? 0);
    },
    wrote() {
      lastWritten.set(module, Math.max(number, lastWritten.get(module) ?? 0));
    },
  };
}
