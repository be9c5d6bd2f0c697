// The service's gateway: the health probe and the platform's service-by-service status.
import { isoNow, ok } from "../lib/envelope.mjs";
import { samplePlatformServices } from "../data/core-samples.mjs";

export const family = "gateway";

export function createState() {
  return { services: samplePlatformServices() };
}

export function register({ gateway }) {
  gateway.get("/healthz", () => ok({ status: "ok" }));

  gateway.get("/v1/platform/status", (ctx) => {
    const { services } = ctx.state;
    const online = services.filter((s) => s.state === "online").length;
    return ok({
      status: online === services.length ? "ok" : "degraded",
      updated_at: isoNow(),
      summary: { total: services.length, online, offline: services.length - online },
      services,
    });
  });
}
