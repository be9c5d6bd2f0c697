// Page-side native events: the promise resolves with the unsubscribe function.
import type {} from "./native";

export type UnlistenFn = () => void;

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  const bridge = window.__WARDERLYN__;
  if (!bridge) return Promise.reject("The native bridge is not available.");
  return bridge.listen(event, (payload) => handler(payload as T));
}
