import type { PreloadedConfig, VelumarkBridge } from "./bridge_types.ts";

/** How the application opens its settings file: automatic saving on, no default values. */
export const CONFIG_STORE = { path: "config.json", options: { autoSave: true, defaults: {} } } as const;

/**
 * Asks the host for the settings file and everything in it before the page's scripts run, so the configuration
 * is at hand once the main script wants it rather than a few round trips after.
 */
export function preloadConfig(invoke: VelumarkBridge["invoke"]): Promise<PreloadedConfig> {
  const loaded = (async () => {
    const rid = (await invoke("store.load", CONFIG_STORE)) as number;
    const entries = (await invoke("store.entries", { rid })) as [string, unknown][];
    return { rid, entries };
  })();
  // The configuration code takes the failure when it asks; until then it is no unhandled rejection.
  loaded.catch(() => undefined);
  return loaded;
}
