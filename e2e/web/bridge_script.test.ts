import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, type TestBrowser } from "./browser.ts";
import { BUILT_BRIDGE, BUILT_UI } from "./paths.ts";
import { startStaticServer, type StaticServer } from "./static_server.ts";

const PLACEHOLDER = "__VELUMARK_LAUNCH_TOKEN__";

let server: StaticServer;
let browser: TestBrowser;
let page: Page;
let script: string;

// The built script injected the way the shell does it: token filled in, before any page script.
beforeAll(async () => {
  script = await readFile(BUILT_BRIDGE, "utf8");
  server = await startStaticServer(BUILT_UI);
  browser = await launchBrowser();
  await browser.context.addInitScript({ content: script.replace(PLACEHOLDER, "0123abcd") });
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(`${server.origin}/app/`);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("built page bridge", () => {
  it("is one classic script holding the token placeholder exactly once", () => {
    expect(script.split(PLACEHOLDER)).toHaveLength(2);
    expect(script).not.toMatch(/^\s*(import|export)\b/m);
  });

  it("installs a global that page scripts cannot replace or alter", async () => {
    const result = await page.evaluate(() => {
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
    const result = await page.evaluate(() => {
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
    const reason = await page.evaluate(() =>
      window.__VELUMARK__!.invoke("fs.read_dir", { path: "/" }).then(
        () => null,
        (error: unknown) => [typeof error, error],
      ),
    );
    expect(reason?.[0]).toBe("string");
    expect(reason?.[1]).not.toBe("");
  });
});
