// Redraws of what nobody can see wait until it can be seen: the whole page while the window is
// minimised or hidden, and the dashboard also while the suite covers it. The refreshes go on
// (their requests, the state they keep, the tray's tooltip), but each redraw they ask for would
// cost the web process script, style and rebuilt nodes for a picture nobody looks at; once shown
// again, each waiting redraw runs once, on the state of that moment.

type Draw = () => void;

const dashboardId = "legacy-layout";

/** Whether the dashboard is out of sight: the window hidden, or the suite over it. */
export function dashboardOutOfSight(): boolean {
  return document.hidden || document.getElementById(dashboardId)?.hidden === true;
}

interface Scope {
  hidden: () => boolean;
  waiting: Set<Draw>;
}

const page: Scope = { hidden: () => document.hidden, waiting: new Set() };
const dashboard: Scope = { hidden: dashboardOutOfSight, waiting: new Set() };
const watched = { page: false, dashboard: null as Element | null };

function drawWaiting(scope: Scope): void {
  if (scope.hidden()) return;
  // One draw may run another waiting one itself, which then has nothing left to draw.
  for (const draw of scope.waiting) {
    scope.waiting.delete(draw);
    draw();
  }
}

function watch(): void {
  if (!watched.page) {
    watched.page = true;
    document.addEventListener("visibilitychange", () => {
      drawWaiting(page);
      drawWaiting(dashboard);
    });
  }
  const layout = document.getElementById(dashboardId);
  if (layout && watched.dashboard !== layout) {
    watched.dashboard = layout;
    new MutationObserver(() => drawWaiting(dashboard)).observe(layout, {
      attributes: true,
      attributeFilter: ["hidden"],
    });
  }
}

function drawIn(scope: Scope, draw: Draw): void {
  if (!scope.hidden()) {
    scope.waiting.delete(draw);
    draw();
    return;
  }
  watch();
  scope.waiting.add(draw);
}

/**
 * Runs a dashboard `draw` now while the dashboard can be seen, else once when it is shown again.
 * `draw` must draw from the state of when it runs: asked for again while it waits, it runs once.
 */
export function drawWhenSeen(draw: Draw): void {
  drawIn(dashboard, draw);
}

/** The same for what the whole page shows (the suite): it waits only while the window is hidden. */
export function drawWhenPageSeen(draw: Draw): void {
  drawIn(page, draw);
}
