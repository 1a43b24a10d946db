import { readFile } from "node:fs/promises";
import { beforeAll, describe, expect, it } from "vitest";
import { BUILT_BRIDGE } from "./paths.ts";
import { startWebSuite } from "./web_suite.ts";

const PLACEHOLDER = "__VELUMARK_LAUNCH_TOKEN__";

const web = startWebSuite();
let script: string;

// The built script injected the way the shell does it: token filled in, before any page script.
beforeAll(async () => {
  script = await readFile(BUILT_BRIDGE, "utf8");
  await web.browser.context.addInitScript({ content: script.replace(PLACEHOLDER, "0123abcd") });
  await web.page.goto(`${web.server.origin}/app/`);
});

describe("built page bridge", () => {
  it("is one classic script holding the token placeholder exactly once", () => {
    expect(script.split(PLACEHOLDER)).toHaveLength(2);
    expect(script).not.toMatch(/^\s*(import|export)\b/m);
  });

  it("installs a global that page scripts cannot replace or alter", async () => {
    const result = await web.page.evaluate(() => {
      const bridge = window.__VELUMARK__;
      try {
        (window as { __VELUMARK__?: unknown }).__VELUMARK__ = undefined;
      } catch {
        // Assignment to a read-only property throws only in strict code.
      }
      return {
        same: window.__VELUMARK__ === bridge,
        frozen: Object.isFrozen(bridge) && Object.isFrozen(bridge?.event),
        functions: [typeof bridge?.invoke, typeof bridge?.transformCallback, typeof bridge?.event.registerListener],
      };
    });
    expect(result).toEqual({ same: true, frozen: true, functions: ["function", "function", "function"] });
  });

  it("hands callbacks to the host as window globals, dropping one-shot ones after their call", async () => {
    const result = await web.page.evaluate(() => {
      const seen: unknown[] = [];
      const id = window.__VELUMARK__!.transformCallback((payload) => seen.push(payload), true);
      const name = `_${id}` as const;
      const before = typeof window[name];
      window[name]?.({ ok: 1 });
      return { before, after: typeof window[name], seen };
    });
    expect(result).toEqual({ before: "function", after: "undefined", seen: [{ ok: 1 }] });
  });

  it("rejects with a plain message string when the request channel is unreachable", async () => {
    // A browser has no velumark: scheme, so the fetch itself fails.
    const reason = await web.page.evaluate(() =>
      window.__VELUMARK__!.invoke("fs.read_dir", { path: "/" }).then(
        () => null,
        (error: unknown) => [typeof error, error],
      ),
    );
    expect(reason?.[0]).toBe("string");
    expect(reason?.[1]).not.toBe("");
  });
});
