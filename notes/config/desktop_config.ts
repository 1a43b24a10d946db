import { invokeHost } from "../host_request.ts";
import { CONFIG_KEYS, DEFAULT_CONFIG, type AppConfig, type ConfigBackend, type StoredConfig } from "./app_config.ts";

const TAG = "[DesktopConfig]";

/** The desktop configuration: the host's settings store "config.json", holding only the keys ever set. */
export class DesktopConfig implements ConfigBackend {
  #config: StoredConfig = structuredClone(DEFAULT_CONFIG);
  #rid: number | null = null;

  async init(): Promise<void> {
    try {
      this.#rid = await invokeHost<number>("store.load", {
        path: "config.json",
        options: { autoSave: true, defaults: {} },
      });
      const loaded: StoredConfig = structuredClone(DEFAULT_CONFIG);
      for (const key of CONFIG_KEYS) {
        const [value, present] = await invokeHost<[unknown, boolean]>("store.get", { rid: this.#rid, key });
        if (present && value !== null) loaded[key] = value;
      }
      this.#config = loaded;
    } catch (error) {
      console.warn(`${TAG} Failed to load config:`, error);
    }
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
