// A module's replies arrive in any order: a refresh asked before an action and answering after it
// must not write the state it read, or its own status line, over the action's confirmation; the
// busy flag stays up until the last request answers.
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import type { ProtectionModule } from "../../../ui/src/suite/module-update";
import { removeSuiteListeners, startSuite } from "./suite-harness";

type Loaded = { line: string };

interface Held {
  promise: Promise<Loaded>;
  answer(line: string): Promise<void>;
  fail(): Promise<void>;
}

const pass = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

function hold(): Held {
  let resolve!: (value: Loaded) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<Loaded>((ok, no) => ((resolve = ok), (reject = no)));
  return {
    promise,
    answer: (line) => (resolve({ line }), pass()),
    fail: () => (reject(new Error("agent down")), pass()),
  };
}

let updates: typeof import("../../../ui/src/suite/module-update");
let state: typeof import("../../../ui/src/suite/state").suiteState;

const eraser: ProtectionModule<Loaded> = {
  busyKey: "secureFileEraserLoading",
  messageKey: "secureFileEraserMessage",
  page: "secure-file-eraser",
  unavailable: "Secure File Eraser is temporarily unavailable.",
  apply: (loaded, message) => {
    state.secureFileEraserMessage = message || loaded.line;
  },
};

const refresh = (held: Held, message?: string) => updates.refreshModule(eraser, () => held.promise, message);
const change = (held: Held) =>
  updates.changeModule(eraser, () => held.promise, { message: "Run created.", title: "Run", detail: "Run created." });
const shown = () => [state.secureFileEraserMessage, state.secureFileEraserLoading, state.failedLoads];

beforeEach(async () => {
  state = (await startSuite()).state;
  updates = await import("../../../ui/src/suite/module-update");
  state.secureFileEraserMessage = "Ready.";
});

afterEach(() => removeSuiteListeners());

describe("replies that arrive out of order", () => {
  test("a refresh asked before a change and answering after it writes nothing over the change", async () => {
    const periodic = hold();
    const action = hold();
    void refresh(periodic);
    const changed = change(action);
    await action.answer("ignored: the change's line is its message");
    expect([await changed, ...shown()]).toEqual([true, "Run created.", true, []]);
    await periodic.answer("Waiting for approval.");
    expect(shown()).toEqual(["Run created.", false, []]);
  });

  test("an overtaken refresh that fails says nothing either", async () => {
    const periodic = hold();
    const confirming = hold();
    void refresh(periodic);
    void refresh(confirming, "Run created.");
    await confirming.answer("Waiting for approval.");
    await periodic.fail();
    expect(shown()).toEqual(["Run created.", false, []]);
  });

  test("a confirmation answering after a later refresh is still shown, and the next refresh replaces it", async () => {
    const confirming = hold();
    const periodic = hold();
    void refresh(confirming, "Run created.");
    void refresh(periodic);
    await periodic.answer("Waiting for approval.");
    expect(shown()).toEqual(["Waiting for approval.", true, []]);
    await confirming.answer("Waiting for approval.");
    expect(shown()).toEqual(["Run created.", false, []]);
    const next = hold();
    void refresh(next);
    await next.answer("Waiting for approval.");
    expect(shown()).toEqual(["Waiting for approval.", false, []]);
  });

  test("refreshes that answer in order each write, and a failed latest one marks the module not current", async () => {
    const first = hold();
    const second = hold();
    void refresh(first);
    void refresh(second);
    await first.answer("First.");
    expect(shown()).toEqual(["First.", true, []]);
    await second.fail();
    expect(shown()).toEqual([eraser.unavailable, false, ["secureFileEraserLoading"]]);
  });
});
