import { nativeBridge } from "./bridge/native";

interface AppConfig {
  agent_url: string;
  gateway_url: string;
  app_version: string;
}

function show(id: string, text: string): void {
  const element = document.getElementById(id);
  if (element) element.textContent = text;
}

async function boot(): Promise<void> {
  document.documentElement.dataset.mode = __BUILD_MODE__;
  if (!nativeBridge()) {
    show("config-agent", "browser mode");
    return;
  }
  const { invoke } = await import("./bridge/core");
  try {
    const config = await invoke<AppConfig>("get_config");
    show("config-agent", config.agent_url);
    show("config-gateway", config.gateway_url);
    show("config-version", config.app_version);
  } catch (error) {
    const line = document.getElementById("config-error");
    if (line) {
      line.hidden = false;
      line.textContent = String(error);
    }
  }
  document.documentElement.dataset.booted = "true";
}

void boot();
