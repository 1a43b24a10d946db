import { detectPlatform } from "../storage.ts";
import type { ConfigBackend } from "./app_config.ts";
import { WebConfig } from "./web_config.ts";

let chosen: Promise<ConfigBackend> | null = null;

/** The run's configuration backend, chosen by platform and initialised on the first call. */
export function getConfig(): Promise<ConfigBackend> {
  chosen ??= chooseConfig().catch((error: unknown) => {
    chosen = null;
    throw error;
  });
  return chosen;
}

async function chooseConfig(): Promise<ConfigBackend> {
  const backend = await configForPlatform();
  await backend.init();
  return backend;
}

async function configForPlatform(): Promise<ConfigBackend> {
  switch (detectPlatform()) {
    case "desktop": {
      // Loaded on demand, so a browser never fetches the desktop configuration.
      const { DesktopConfig } = await import("../desktop_services.ts");
      return new DesktopConfig();
    }
    case "mobile":
      console.warn("[Config] Mobile backend not yet implemented, using web backend");
      return new WebConfig();
    case "web":
      return new WebConfig();
  }
}
