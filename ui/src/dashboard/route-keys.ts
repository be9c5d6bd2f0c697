// The route deck's keys (the frame has already left out fields, modifiers and the open suite).
import { onDashboardKey } from "../frame/hooks";
import { isConnected, routeState } from "../frame/state";
import { connectRoute, disconnectRoute } from "./connection";
import { applyPrivacyFirstShortcut, selectBestSpeedRegion, selectFreshRegion } from "./region-deck";
import { setRouteMode } from "./route-modes";

onDashboardKey((event) => {
  switch (event.key.toLowerCase()) {
    case "1":
      setRouteMode("stealth");
      break;
    case "2":
      setRouteMode("balanced");
      break;
    case "3":
      setRouteMode("performance");
      break;
    case "f":
      selectBestSpeedRegion();
      break;
    case "r":
      selectFreshRegion();
      break;
    case "h":
      applyPrivacyFirstShortcut();
      break;
    case " ":
      event.preventDefault();
      if (routeState.routingInProgress) return;
      void (isConnected() ? disconnectRoute() : connectRoute());
      break;
  }
});
