import type {
  Callback,
  CallbackStore,
  FetchFunction,
  InvokeArgs,
  InvokeOptions,
  RepliedWithHeaders,
  VelumarkBridge,
} from "./bridge_types.ts";

const IPC_URL = "velumark://localhost/ipc/";
const TOKEN_HEADER = "X-Velumark-Token";

/** Builds the bridge that authenticates with `token`, sends through `fetchFn` and keeps callbacks in `callbacks`. */
export function createBridge(token: string, fetchFn: FetchFunction, callbacks: CallbackStore): VelumarkBridge {
  let lastCallbackId = 0;
  const listenersByEvent = new Map<string, Map<number, number>>();

  function transformCallback(fn: Callback, once = false): number {
    const id = ++lastCallbackId;
    const name = `_${id}` as const;
    callbacks[name] = (payload) => {
      if (once) delete callbacks[name];
      fn(payload);
    };
    return id;
  }

  async function request(
    cmd: string,
    args: InvokeArgs | undefined,
    options: InvokeOptions | undefined,
  ): Promise<unknown> {
    const headers = new Headers(options?.headers);
    let body: string | ArrayBuffer;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = toArrayBuffer(args);
      headers.set("Content-Type", "application/octet-stream");
    } else {
      body = JSON.stringify(args ?? {});
      headers.set("Content-Type", "application/json");
    }
    headers.set(TOKEN_HEADER, token);

    const response = await fetchFn(IPC_URL + encodeURI(cmd), { method: "POST", headers, body });
    if (response.status !== 200) throw await response.text();
    const value = await replyValue(response);
    if (options?.withHeaders !== true) return value;
    const replied: RepliedWithHeaders = { value, headers: Object.fromEntries(response.headers) };
    return replied;
  }

  return {
    invoke: (cmd, args, options) =>
      request(cmd, args, options).catch((error: unknown) => Promise.reject(messageOf(error))),
    transformCallback,
    event: {
      registerListener(event, eventId, handlerId) {
        let listeners = listenersByEvent.get(event);
        if (!listeners) listenersByEvent.set(event, (listeners = new Map()));
        listeners.set(eventId, handlerId);
      },
      unregisterListener(event, eventId) {
        const listeners = listenersByEvent.get(event);
        const handlerId = listeners?.get(eventId);
        if (listeners === undefined || handlerId === undefined) return;
        listeners.delete(eventId);
        delete callbacks[`_${handlerId}`];
      },
      listeners: (event) => [...(listenersByEvent.get(event)?.values() ?? [])],
    },
  };
}

async function replyValue(response: Response): Promise<unknown> {
  if (!isJson(response.headers.get("Content-Type"))) return response.arrayBuffer();
  const text = await response.text();
  return text === "" ? null : JSON.parse(text);
}

// WebKitGTK's body reader crashes on Blob/File bodies, so bytes always go as an ArrayBuffer of exactly the view's range.
function toArrayBuffer(bytes: ArrayBuffer | ArrayBufferView): ArrayBuffer {
  if (bytes instanceof ArrayBuffer) return bytes;
  return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice().buffer;
}

function isJson(contentType: string | null): boolean {
  return contentType?.split(";")[0]?.trim().toLowerCase() === "application/json";
}

// Callers get the failure as the plain message text the host or the network gave.
function messageOf(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
