// Page-side window helpers.
import type {} from "./native";

export function closeWindow(): Promise<void> {
  const bridge = window.__WARDERLYN__;
  if (!bridge) return Promise.reject("The native bridge is not available.");
  return bridge.closeWindow();
}
