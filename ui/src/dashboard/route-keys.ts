// The route deck's keys (the frame has already left out fields, modifiers and the open suite).
import { hooks, onDashboardKey } from "../frame/hooks";
import { isConnected, routeState } from "../frame/state";

onDashboardKey((event) => {
  switch (event.key.toLowerCase()) {
    case "1":
      hooks.setRouteMode?.("stealth");
      break;
    case "2":
      hooks.setRouteMode?.("balanced");
      break;
    case "3":
      hooks.setRouteMode?.("performance");
      break;
    case "f":
      hooks.selectBestSpeedRegion?.();
      break;
    case "r":
      hooks.selectFreshRegion?.();
      break;
    case "h":
      hooks.applyPrivacyFirstShortcut?.();
      break;
    case " ":
      event.preventDefault();
      if (routeState.routingInProgress) return;
      void (isConnected() ? hooks.disconnectRoute?.() : hooks.connectRoute?.());
      break;
  }
});
