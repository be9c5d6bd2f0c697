// How every page reaches the native commands: the framework's bridge inside the window, the
// sample fixtures in a plain browser.
import { nativeBridge } from "../bridge/native";
import { browserFixture } from "./fixtures";

type CoreModule = typeof import("../bridge/core");
type EventModule = typeof import("../bridge/event");
type WindowModule = typeof import("../bridge/window");

let coreModule: Promise<CoreModule> | null = null;
let eventModule: Promise<EventModule> | null = null;
let windowModule: Promise<WindowModule> | null = null;

export function invokeCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  if (nativeBridge()) {
    coreModule ??= import("../bridge/core");
    return coreModule.then((core) => core.invoke<T>(name, args));
  }
  const reply = browserFixture(name, args);
  if (reply === undefined) return Promise.reject(new Error(`Command "${name}" is unavailable in browser mode.`));
  return Promise.resolve(reply as T);
}

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export type Unsubscribe = () => void;

export function listenNativeEvent<T = unknown>(
  name: string,
  handler: (event: NativeEvent<T>) => void,
): Promise<Unsubscribe> {
  if (!nativeBridge()) return Promise.resolve(() => {});
  eventModule ??= import("../bridge/event");
  return eventModule.then((events) => events.listen<T>(name, (payload) => handler({ event: name, payload })));
}

/** Closes the one window: the framework's window module inside it, the browser's close outside. */
export function closeAppWindow(): Promise<void> {
  if (!nativeBridge()) {
    window.close();
    return Promise.resolve();
  }
  windowModule ??= import("../bridge/window");
  return windowModule.then((module) => module.closeWindow());
}
