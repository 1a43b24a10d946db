import { describe, expect, it } from "vitest";
import type { CallbackStore, InvokeArgs, InvokeOptions } from "./bridge_types.ts";
import { createBridge } from "./create_bridge.ts";

const TOKEN = "launch-token-1234";

interface Sent {
  url: string;
  method: string | undefined;
  headers: Headers;
  body: RequestInit["body"];
}

/** A bridge whose fetch records each request and answers with `reply`. */
function bridgeAnswering(reply: () => Response | Promise<Response>) {
  const sent: Sent[] = [];
  const callbacks: CallbackStore = {};
  const bridge = createBridge(
    TOKEN,
    async (url, init) => {
      sent.push({ url, method: init.method, headers: new Headers(init.headers), body: init.body });
      return reply();
    },
    callbacks,
  );
  return { bridge, sent, callbacks };
}

const okJson = () => new Response('{"ok":true}', { headers: { "Content-Type": "application/json" } });

describe("invoke request", () => {
  it.each<{ name: string; args: Record<string, unknown> | undefined; body: string }>([
    {
      name: "named arguments",
      args: { path: "/home/u/notes", recursive: false },
      body: '{"path":"/home/u/notes","recursive":false}',
    },
    { name: "no arguments", args: undefined, body: "{}" },
  ])("posts $name as JSON with the launch token", async ({ args, body }) => {
    const { bridge, sent } = bridgeAnswering(okJson);
    await bridge.invoke("fs.read_dir", args);

    expect(sent).toHaveLength(1);
    const [request] = sent;
    expect(request?.url).toBe("velumark://localhost/ipc/fs.read_dir");
    expect(request?.method).toBe("POST");
    expect(request?.headers.get("Content-Type")).toBe("application/json");
    expect(request?.headers.get("X-Velumark-Token")).toBe(TOKEN);
    expect(request?.body).toBe(body);
  });

  const backing = new Uint8Array([9, 9, 104, 105, 226, 130, 172, 9]);
  it.each<{ name: string; args: InvokeArgs; bytes: number[] }>([
    {
      name: "a Uint8Array over part of a larger buffer",
      args: backing.subarray(2, 7),
      bytes: [104, 105, 226, 130, 172],
    },
    { name: "a DataView", args: new DataView(backing.buffer, 1, 2), bytes: [9, 104] },
    { name: "an ArrayBuffer", args: new Uint8Array([1, 2, 3]).buffer, bytes: [1, 2, 3] },
    { name: "an empty view", args: new Uint8Array(0), bytes: [] },
  ])("sends $name as exactly its bytes in an ArrayBuffer", async ({ args, bytes }) => {
    const { bridge, sent } = bridgeAnswering(okJson);
    await bridge.invoke("fs.write_text_file", args, { headers: { path: "%2Fhome%2Fu%2Fa%20b.md" } });

    const [request] = sent;
    expect(request?.body).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(request?.body as ArrayBuffer)]).toEqual(bytes);
    expect(request?.headers.get("Content-Type")).toBe("application/octet-stream");
    expect(request?.headers.get("path")).toBe("%2Fhome%2Fu%2Fa%20b.md");
    expect(request?.headers.get("X-Velumark-Token")).toBe(TOKEN);
  });

  it("keeps its own content type and token over the caller's headers", async () => {
    const { bridge, sent } = bridgeAnswering(okJson);
    const options: InvokeOptions = {
      headers: { "content-type": "text/plain", "x-velumark-token": "forged", options: "{}" },
    };
    await bridge.invoke("store.set", { key: "a", value: 1 }, options);

    const [request] = sent;
    expect(request?.headers.get("Content-Type")).toBe("application/json");
    expect(request?.headers.get("X-Velumark-Token")).toBe(TOKEN);
    expect(request?.headers.get("options")).toBe("{}");
  });

  it("percent-encodes the operation name like encodeURI", async () => {
    const { bridge, sent } = bridgeAnswering(okJson);
    await bridge.invoke("fs.a b/ü?");
    expect(sent[0]?.url).toBe("velumark://localhost/ipc/fs.a%20b/%C3%BC?");
  });
});

describe("invoke response", () => {
  it.each<{ name: string; response: () => Response; result: unknown }>([
    {
      name: "JSON",
      response: () => new Response('{"entries":[1,2]}', { headers: { "Content-Type": "application/json" } }),
      result: { entries: [1, 2] },
    },
    {
      name: "JSON with a charset",
      response: () => new Response('"text"', { headers: { "Content-Type": "application/json; charset=utf-8" } }),
      result: "text",
    },
    {
      name: "an empty JSON body",
      response: () => new Response("", { headers: { "Content-Type": "application/json" } }),
      result: null,
    },
  ])("resolves $name to the parsed value", async ({ response, result }) => {
    const { bridge } = bridgeAnswering(response);
    await expect(bridge.invoke("fs.exists", { path: "/x" })).resolves.toEqual(result);
  });

  it.each<{ name: string; contentType: string | null }>([
    { name: "octet-stream", contentType: "application/octet-stream" },
    { name: "no content type", contentType: null },
  ])("resolves a $name body to its raw bytes", async ({ contentType }) => {
    const bytes = new Uint8Array([0, 255, 34, 123]);
    const headers = new Headers();
    if (contentType) headers.set("Content-Type", contentType);
    const { bridge } = bridgeAnswering(() => new Response(bytes, { headers }));

    const result = await bridge.invoke("fs.read_file", { path: "/x" });
    expect(result).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(result as ArrayBuffer)]).toEqual([...bytes]);
  });

  it("answers with the reply's headers when asked, and sends no such option to the host", async () => {
    const reply = () =>
      new Response(new Uint8Array([7]), {
        headers: { "Content-Type": "application/octet-stream", "X-Velumark-Version": "12.1.9" },
      });
    const { bridge, sent } = bridgeAnswering(reply);
    const answer = (await bridge.invoke("fs.read_text_file", { path: "/x" }, { withHeaders: true })) as {
      value: ArrayBuffer;
      headers: Record<string, string>;
    };
    expect([...new Uint8Array(answer.value)]).toEqual([7]);
    expect(answer.headers["x-velumark-version"]).toBe("12.1.9");
    expect([...(sent[0]?.headers.keys() ?? [])]).not.toContain("withheaders");
  });

  it.each<{ name: string; reply: () => Response | Promise<Response>; message: unknown }>([
    {
      name: "a refused operation",
      reply: () => new Response("Command fs.rename not allowed by ACL", { status: 403 }),
      message: "Command fs.rename not allowed by ACL",
    },
    {
      name: "a failed operation",
      reply: () => new Response("No such file or directory (os error 2)", { status: 500 }),
      message: "No such file or directory (os error 2)",
    },
    { name: "a non-200 success status", reply: () => new Response("created", { status: 201 }), message: "created" },
    {
      name: "a network failure",
      reply: () => Promise.reject(new TypeError("Failed to fetch")),
      message: "Failed to fetch",
    },
    {
      name: "a malformed JSON body",
      reply: () => new Response("{", { headers: { "Content-Type": "application/json" } }),
      message: expect.stringMatching(/JSON/),
    },
  ])("rejects $name with the message text as a string", async ({ reply, message }) => {
    const { bridge } = bridgeAnswering(reply);
    const error = await bridge.invoke("fs.rename", { from: "/a", to: "/b" }).catch((reason: unknown) => reason);
    expect(typeof error).toBe("string");
    expect(error).toEqual(message);
  });
});

describe("transformCallback", () => {
  it("keeps a callback under a fresh id until it is called once", () => {
    const { bridge, callbacks } = bridgeAnswering(okJson);
    const calls: unknown[] = [];
    const onceId = bridge.transformCallback((payload) => calls.push(["once", payload]), true);
    const keptId = bridge.transformCallback((payload) => calls.push(["kept", payload]));
    expect(onceId).not.toBe(keptId);

    callbacks[`_${onceId}`]?.("a");
    expect(callbacks[`_${onceId}`]).toBeUndefined();

    callbacks[`_${keptId}`]?.("b");
    callbacks[`_${keptId}`]?.("c");
    expect(callbacks[`_${keptId}`]).toBeTypeOf("function");
    expect(calls).toEqual([
      ["once", "a"],
      ["kept", "b"],
      ["kept", "c"],
    ]);
  });
});

describe("event listener registry", () => {
  it("lists the handlers of an event and frees a handler when its listener goes", () => {
    const { bridge, callbacks } = bridgeAnswering(okJson);
    const first = bridge.transformCallback(() => {});
    const second = bridge.transformCallback(() => {});
    const other = bridge.transformCallback(() => {});
    bridge.event.registerListener("store://change", 1, first);
    bridge.event.registerListener("store://change", 2, second);
    bridge.event.registerListener("window://focus", 3, other);

    expect(bridge.event.listeners("store://change")).toEqual([first, second]);
    expect(bridge.event.listeners("window://focus")).toEqual([other]);
    expect(bridge.event.listeners("nothing")).toEqual([]);

    bridge.event.unregisterListener("store://change", 1);
    bridge.event.unregisterListener("window://focus", 1);
    expect(bridge.event.listeners("store://change")).toEqual([second]);
    expect(bridge.event.listeners("window://focus")).toEqual([other]);
    expect(callbacks[`_${first}`]).toBeUndefined();
    expect(callbacks[`_${other}`]).toBeTypeOf("function");
  });
});
