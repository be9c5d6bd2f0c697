// The suite's refresh redraws it and reloads its page's data (some 75 requests on Home), which
// nobody sees while the window is hidden; asked for then, it runs once when the window shows.

import { drawWhenPageSeen } from "./page-sight";
import { frameState } from "./state";

function refreshSuite(): void {
  frameState.suiteController?.refresh();
}

/** Refreshes the suite now, or once the window is shown again while it is hidden. */
export function refreshSuiteWhenSeen(): void {
  drawWhenPageSeen(refreshSuite);
}
