// The page bridge as the interface sees it: what it sends, and the global the shell injects.

/** Arguments of a host operation: named JSON arguments, or raw bytes (arguments then travel in headers). */
export type InvokeArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

/** Per-request options; `headers` carry the arguments of a raw-bytes request. */
export interface InvokeOptions {
  headers?: Record<string, string>;
  /** Answer with the reply's headers too, as a `RepliedWithHeaders` (the host tells a file's version in one). */
  withHeaders?: boolean;
}

/** A reply with its headers, names in lower case; what `invoke` gives when asked `withHeaders`. */
export interface RepliedWithHeaders {
  value: unknown;
  headers: Record<string, string>;
}

/** A script function the host can call by its numeric id. */
export type Callback = (payload: unknown) => void;

/** Where callbacks live: the host reaches callback `id` as the global `_<id>`. */
export type CallbackStore = Record<`_${number}`, Callback | undefined>;

/** Which callbacks listen to which host events. */
export interface ListenerRegistry {
  registerListener(event: string, eventId: number, handlerId: number): void;
  unregisterListener(event: string, eventId: number): void;
  listeners(event: string): number[];
}

/** The settings file as the bridge read it at the page's start: its resource id and its key-value pairs. */
export interface PreloadedConfig {
  rid: number;
  entries: [string, unknown][];
}

/** The page's side of the request channel to the desktop shell. */
export interface VelumarkBridge {
  invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(fn: Callback, once?: boolean): number;
  event: ListenerRegistry;
  /** On the application page: the settings file, asked for when the bridge was installed. */
  preloadedConfig?: Promise<PreloadedConfig>;
}

/** The subset of `fetch` the bridge uses. */
export type FetchFunction = (url: string, init: RequestInit) => Promise<Response>;

declare global {
  interface Window {
    /** Present only inside the desktop shell, which injects the bridge script. */
    __VELUMARK__?: VelumarkBridge;
    [callback: `_${number}`]: Callback | undefined;
  }
}
