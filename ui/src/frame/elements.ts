// Element lookup. The main module checks every id of the page skeleton before start-up, so a
// markup change that drops one stops the page at once instead of failing later in a handler.
import { skeletonIds } from "./skeleton-ids";

export function requireElement<T extends HTMLElement = HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Missing element: ${id}`);
  return element as T;
}

export function appShell(): HTMLElement {
  const shell = document.querySelector<HTMLElement>(".app-shell");
  if (!shell) throw new Error("Missing app shell");
  return shell;
}

export function requireSkeleton(): void {
  appShell();
  for (const id of skeletonIds) requireElement(id);
}
