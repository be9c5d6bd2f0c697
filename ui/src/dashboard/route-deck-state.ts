// Route state beyond what the frame declares: the bridge flag, the status countdown and the
// route ledger. Written only by the route deck; the HUD and the operations deck read it.
import type { RouteEventTone } from "../contracts/frame-hooks";

export interface RouteEvent {
  id: number;
  at: number;
  tone: RouteEventTone;
  title: string;
  detail: string;
}

export const deckState = {
  bridgeOnline: true,
  statusCountdown: 5,
  routeLedger: [] as RouteEvent[],
};
