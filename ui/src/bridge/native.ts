// The object the native framework injects into the page before any script runs.
export interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  closeWindow(): Promise<void>;
}

declare global {
  interface Window {
    __WARDERLYN__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__WARDERLYN__;
}
