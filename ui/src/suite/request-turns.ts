// The order of a module's requests. Replies are not serialised, so a refresh asked before an
// action may answer after it and write the state it read, status line included, over the
// action's confirmation. Each request takes a turn when it is asked; a refresh's reply is older
// news once a reply to a later request has been written, and is dropped.

const lastWritten = new Map<string, number>();
const lastAsked = new Map<string, number>();

export interface Turn {
  /**
   * Whether this reply may reach the module's keys, and if so records that it did: always for an
   * action's outcome, for a refresh only while no reply to a later request has been written.
   */
  claim(outcome: boolean): boolean;
}

/** `module`: any key naming one module's state, the same for all its requests. */
export function takeTurn(module: string): Turn {
  const number = (lastAsked.get(module) ?? 0) + 1;
  lastAsked.set(module, number);
  return {
    claim(outcome) {
      const written = lastWritten.get(module) ?? 0;
      if (!outcome && number < written) return false;
      lastWritten.set(module, Math.max(number, written));
      return true;
    },
  };
}
