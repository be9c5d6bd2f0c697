// Labels, tones and details for the gateway and platform replies.
import type { GatewayHealth, PlatformService, PlatformStatus } from "./state";
import { capitalizeHyphenParts } from "./text";

export function gatewayHealthLabel(reply: GatewayHealth | null): string {
  if (!reply) return "Unavailable";
  if (!reply.online) return "Offline";
  const detail = String(reply.detail ?? "").toLowerCase();
  if (detail.includes("degrad") || detail.includes("slow") || detail.includes("partial")) return "Needs attention";
  return "Healthy";
}

export function gatewayHealthTone(reply: GatewayHealth | null): string {
  if (!reply) return "neutral";
  if (!reply.online) return "offline";
  return gatewayHealthLabel(reply) === "Healthy" ? "healthy" : "warning";
}

export function gatewayHealthDetail(reply: GatewayHealth | null): string {
  if (!reply) return "Gateway status unavailable";
  const latency = typeof reply.latency_ms === "number" ? ` • ${reply.latency_ms}ms` : "";
  return `${reply.detail ?? ""}${latency}`;
}

export function platformHealthLabel(reply: PlatformStatus | null): string {
  if (!reply) return "Unavailable";
  if (reply.summary?.online === 0) return "Offline";
  if (reply.status === "ok" && reply.summary?.offline === 0) return "Healthy";
  return "Needs attention";
}

export function platformHealthTone(reply: PlatformStatus | null): string {
  if (!reply) return "neutral";
  if (reply.summary?.online === 0) return "offline";
  return platformHealthLabel(reply) === "Healthy" ? "healthy" : "warning";
}

export function platformHealthDetail(reply: PlatformStatus | null): string {
  if (!reply) return "Platform snapshot unavailable";
  return `${reply.summary?.online ?? 0}/${reply.summary?.total ?? 0} services online • ${reply.status ?? ""}`;
}

export function platformServiceLine(service: PlatformService): string {
  const name = capitalizeHyphenParts(service.service);
  const state = service.state === "online" ? "Ready" : "Unavailable";
  const latency = typeof service.latency_ms === "number" ? ` • ${service.latency_ms}ms` : "";
  return `${name}: ${state}${latency}`;
}

export function platformServiceTooltip(service: PlatformService): string {
  return [service.detail, service.url]
    .filter((part): part is string => typeof part === "string" && part !== "")
    .join(" • ");
}
