/** A folder the user opened; identified by `name`, so two folders of one name share an entry. */
export interface RecentFolder {
  name: string;
  path: string;
  lastOpened: number;
}

/** The floating editor's size in pixels. */
export interface EditorSize {
  width: number;
  height: number;
}

/** The settings kept between runs. */
export interface AppConfig {
  recentFolders: RecentFolder[];
  lastFolderPath: string | null;
  leftPanelWidth: number;
  editorSize: EditorSize;
}

/** The whole configuration as a backend holds it: the `AppConfig` keys, plus any other members it kept. */
export type StoredConfig = Record<string, unknown>;

/** The values of a first run. */
export const DEFAULT_CONFIG: Readonly<AppConfig> = Object.freeze({
  recentFolders: [],
  lastFolderPath: null,
  leftPanelWidth: 280,
  editorSize: { width: 700, height: 500 },
});

/** The keys of `AppConfig`, in their stored order. */
export const CONFIG_KEYS = Object.keys(DEFAULT_CONFIG) as (keyof AppConfig)[];

/** Where the configuration is kept: the host's settings store on the desktop, local storage in a browser. */
export interface ConfigBackend {
  init(): Promise<void>;
  /** The value in memory; stored data may hold anything, so callers check its shape. */
  get(key: keyof AppConfig): Promise<unknown>;
  set<K extends keyof AppConfig>(key: K, value: AppConfig[K]): Promise<void>;
  getAll(): StoredConfig;
}
