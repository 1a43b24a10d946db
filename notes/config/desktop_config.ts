import { CONFIG_STORE } from "../../bridge/preload_config.ts";
import type { PreloadedConfig } from "../../bridge/bridge_types.ts";
import { invokeHost } from "../host_request.ts";
import { CONFIG_KEYS, DEFAULT_CONFIG, type AppConfig, type ConfigBackend, type StoredConfig } from "./app_config.ts";

const TAG = "[DesktopConfig]";

/** The desktop configuration: the host's settings store "config.json", holding only the keys ever set. */
export class DesktopConfig implements ConfigBackend {
  #config: StoredConfig = structuredClone(DEFAULT_CONFIG);
  #rid: number | null = null;

  async init(): Promise<void> {
    try {
      const preloaded = await preloadedConfig();
      this.#config = preloaded === null ? await this.#read() : this.#taken(preloaded);
    } catch (error) {
      console.warn(`${TAG} Failed to load config:`, error);
    }
  }

  // The bridge's answer, read while the page's scripts loaded.
  #taken({ rid, entries }: PreloadedConfig): StoredConfig {
    this.#rid = rid;
    const stored = new Map(entries);
    const loaded: StoredConfig = structuredClone(DEFAULT_CONFIG);
    for (const key of CONFIG_KEYS) {
      const value = stored.get(key);
      if (value !== undefined && value !== null) loaded[key] = structuredClone(value);
    }
    return loaded;
  }

  async #read(): Promise<StoredConfig> {
    this.#rid = await invokeHost<number>("store.load", CONFIG_STORE);
    const loaded: StoredConfig = structuredClone(DEFAULT_CONFIG);
    for (const key of CONFIG_KEYS) {
      const [value, present] = await invokeHost<[unknown, boolean]>("store.get", { rid: this.#rid, key });
      if (present && value !== null) loaded[key] = value;
    }
    return loaded;
  }

  async get(key: keyof AppConfig): Promise<unknown> {
    return structuredClone(this.#config[key]);
  }

  async set<K extends keyof AppConfig>(key: K, value: AppConfig[K]): Promise<void> {
    this.#config[key] = structuredClone(value);
    if (this.#rid !== null) await invokeHost<null>("store.set", { rid: this.#rid, key, value });
  }

  getAll(): StoredConfig {
    return structuredClone(this.#config);
  }
}

// A failed preload is asked again, so its failure is told as the page's own request would tell it.
async function preloadedConfig(): Promise<PreloadedConfig | null> {
  const preloaded = window.__VELUMARK__?.preloadedConfig;
  return preloaded === undefined ? null : preloaded.catch(() => null);
}
