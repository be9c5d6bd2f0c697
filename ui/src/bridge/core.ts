// Page-side invoke: one promise per call, rejected with the plain error string.
// Self-contained (type imports only) so the chunk is identical in both builds.
import type {} from "./native";

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.__WARDERLYN__;
  if (!bridge) return Promise.reject("The native bridge is not available.");
  return bridge.invoke(cmd, args) as Promise<T>;
}
