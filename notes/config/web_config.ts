import { DEFAULT_CONFIG, type AppConfig, type ConfigBackend, type StoredConfig } from "./app_config.ts";

const STORAGE_KEY = "velumark-config";

/** The browser's configuration: one JSON text in local storage, members it does not know kept as they were. */
export class WebConfig implements ConfigBackend {
  #config: StoredConfig = structuredClone(DEFAULT_CONFIG);

  async init(): Promise<void> {
    try {
      const text = localStorage.getItem(STORAGE_KEY);
      if (text === null) return;
      const stored: unknown = JSON.parse(text);
      if (typeof stored !== "object" || stored === null || Array.isArray(stored))
        throw new Error("the stored config is not a JSON object");
      this.#config = { ...structuredClone(DEFAULT_CONFIG), ...stored };
    } catch (error) {
      console.warn("[WebConfig] Failed to load config:", error);
      this.#config = structuredClone(DEFAULT_CONFIG);
    }
  }

  async get(key: keyof AppConfig): Promise<unknown> {
    return structuredClone(this.#config[key]);
  }

  async set<K extends keyof AppConfig>(key: K, value: AppConfig[K]): Promise<void> {
    this.#config[key] = structuredClone(value);
    try {
      localStorage.setItem(STORAGE_KEY, JSON.stringify(this.#config));
    } catch (error) {
      console.warn("[WebConfig] Failed to save config:", error);
    }
  }

  getAll(): StoredConfig {
    return structuredClone(this.#config);
  }
}
