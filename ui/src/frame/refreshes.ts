// Refreshes of the configuration, gateway health, platform status and start-at-login state.
// None of them rejects: failures become the "Unavailable" texts and fallbacks.
import { writeAttribute, writeChildren, writeText } from "./element-text";
import { invokeCommand } from "./command-client";
import { requireElement } from "./elements";
import {
  gatewayHealthDetail,
  gatewayHealthLabel,
  gatewayHealthTone,
  platformHealthDetail,
  platformHealthLabel,
  platformHealthTone,
  platformServiceLine,
  platformServiceTooltip,
} from "./health-text";
import { hooks } from "./hooks";
import { drawWhenSeen } from "./page-sight";
import { showToast } from "./notice";
import { configurationFallbacks, frameState, type GatewayHealth, type PlatformStatus } from "./state";
import { pushTrayTooltip } from "./tray-tooltip";

interface AppConfig {
  agent_url: string;
  gateway_url: string;
  app_version: string;
}

/** A health line: its label, the detail as its tooltip, and the tone on the card around it. */
export function writeHealthLine(element: HTMLElement, label: string, detail: string, tone?: string): void {
  writeText(element, label);
  writeAttribute(element, "title", detail);
  if (tone !== undefined && element.parentElement) writeAttribute(element.parentElement, "data-state", tone);
}

export async function loadAppConfig(): Promise<void> {
  let agentUrl: string = configurationFallbacks.agentUrl;
  let gatewayUrl: string = configurationFallbacks.gatewayUrl;
  let appVersion: string = configurationFallbacks.appVersion;
  try {
    const config = await invokeCommand<AppConfig>("get_config");
    agentUrl = String(config.agent_url ?? "");
    gatewayUrl = String(config.gateway_url ?? "");
    appVersion = String(config.app_version ?? "");
  } catch {
    // The fallbacks stand.
  }
  requireElement("agent-endpoint").textContent = agentUrl;
  requireElement("gateway-endpoint").textContent = gatewayUrl;
  frameState.currentAppVersion = appVersion;
  frameState.agentBaseUrl = agentUrl;
  pushTrayTooltip();
}

export async function refreshGatewayHealth(): Promise<void> {
  try {
    const reply = await invokeCommand<GatewayHealth>("gateway_health");
    frameState.gatewayHealthSnapshot = reply;
    frameState.trayGatewayLine = `Gateway: ${gatewayHealthLabel(reply)} • ${gatewayHealthDetail(reply)}`;
  } catch {
    frameState.gatewayHealthSnapshot = null;
    frameState.trayGatewayLine = "Gateway: Unavailable";
  }
  drawWhenSeen(drawGatewayStatus);
  hooks.renderOpsDeck?.();
  hooks.emitHealthPing?.("desktop.gateway_health");
  pushTrayTooltip();
}

function drawGatewayStatus(): void {
  const reply = frameState.gatewayHealthSnapshot;
  writeHealthLine(
    requireElement("gateway-status"),
    gatewayHealthLabel(reply),
    gatewayHealthDetail(reply),
    gatewayHealthTone(reply),
  );
}

function serviceItem(className: string, text: string, title?: string): HTMLLIElement {
  const item = document.createElement("li");
  if (className) item.className = className;
  item.textContent = text;
  if (title !== undefined) item.title = title;
  return item;
}

/** One item per service of the reply, or the one "unavailable" item without a reply. */
export function fillPlatformServiceList(list: HTMLElement, reply: PlatformStatus | null): void {
  if (!reply) {
    writeChildren(list, [serviceItem("offline", "Platform snapshot unavailable")]);
    return;
  }
  const services = Array.isArray(reply.services) ? reply.services : [];
  writeChildren(
    list,
    services.map((service) =>
      serviceItem(String(service.state ?? ""), platformServiceLine(service), platformServiceTooltip(service)),
    ),
  );
}

export async function refreshPlatformStatus(): Promise<void> {
  try {
    frameState.platformStatusSnapshot = await invokeCommand<PlatformStatus>("platform_status");
  } catch {
    frameState.platformStatusSnapshot = null;
  }
  drawWhenSeen(drawPlatformStatus);
  hooks.renderOpsDeck?.();
  hooks.emitHealthPing?.("desktop.platform_status");
}

function drawPlatformStatus(): void {
  const reply = frameState.platformStatusSnapshot;
  writeHealthLine(
    requireElement("platform-status-summary"),
    platformHealthLabel(reply),
    platformHealthDetail(reply),
    platformHealthTone(reply),
  );
  fillPlatformServiceList(requireElement("platform-services"), reply);
}

export async function refreshAutostartStatus(): Promise<void> {
  const box = requireElement<HTMLInputElement>("autostart");
  try {
    box.checked = Boolean(await invokeCommand<boolean>("autostart_status"));
  } catch {
    box.checked = false;
  }
}

export async function applyAutostartSetting(): Promise<void> {
  const box = requireElement<HTMLInputElement>("autostart");
  try {
    box.checked = Boolean(await invokeCommand<boolean>("set_autostart", { enabled: box.checked }));
  } catch {
    box.checked = false;
    showToast("Autostart update failed. Check OS permissions.", "error");
  }
}
