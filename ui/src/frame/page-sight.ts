// Redraws of a page nobody can see wait until it can be seen. A minimised window still gets every
// refresh (their requests, the state they keep, the tray's tooltip), but each redraw they ask for
// would cost the web process script, style and rebuilt nodes for a picture nobody looks at; once
// shown again, each waiting redraw runs once, on the state of that moment.

const waiting = new Set<() => void>();
let watching = false;

function drawWaiting(): void {
  if (document.hidden) return;
  // One draw may run another waiting one itself, which then has nothing left to draw.
  for (const draw of waiting) {
    waiting.delete(draw);
    draw();
  }
}

/**
 * Runs `draw` now while the page can be seen, else once when it is shown again. `draw` must
 * draw from the state of when it runs: asked for again while it waits, it still runs once.
 */
export function drawWhenSeen(draw: () => void): void {
  if (!document.hidden) {
    waiting.delete(draw);
    draw();
    return;
  }
  if (!watching) {
    watching = true;
    document.addEventListener("visibilitychange", drawWaiting);
  }
  waiting.add(draw);
}
