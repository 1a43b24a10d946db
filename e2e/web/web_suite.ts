import { mkdir } from "node:fs/promises";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchBrowser, type TestBrowser } from "./browser.ts";
import { BUILT_UI, SCREENSHOTS } from "./paths.ts";
import { startStaticServer, type StaticServer } from "./static_server.ts";

type Binding = Parameters<BrowserContext["exposeBinding"]>[1];

/** What one test file needs of its browser beyond the built interface and a fresh profile. */
export interface WebSuiteOptions {
  /** Test-only URL prefixes and the folders they serve. */
  mounts?: Record<string, string>;
  /** Test-process functions the page can call; there before any init script, so one can look for them. */
  bindings?: Record<string, Binding>;
  /** Scripts run in this order before any page script. */
  initScripts?: string[];
  /** Whether the file loads the fixture bundle into the application page, whose content policy names no test script. */
  bypassPolicy?: boolean;
  /** Whether the file's tests leave screenshots in SCREENSHOTS. */
  screenshots?: boolean;
}

/** The file's server, browser and first page; each can be read once the file's first `beforeAll` has run. */
export interface WebSuite {
  readonly server: StaticServer;
  readonly browser: TestBrowser;
  readonly page: Page;
}

/** Registers the hooks that serve the built interface to a fresh Chromium for the whole test file, and closes both after it. */
export function startWebSuite(options: WebSuiteOptions = {}): WebSuite {
  let server: StaticServer | undefined;
  let browser: TestBrowser | undefined;
  let page: Page | undefined;

  beforeAll(async () => {
    server = await startStaticServer(BUILT_UI, options.mounts);
    browser = await launchBrowser(options.bypassPolicy);
    for (const [name, binding] of Object.entries(options.bindings ?? {}))
      await browser.context.exposeBinding(name, binding);
    for (const content of options.initScripts ?? []) await browser.context.addInitScript({ content });
    page = browser.context.pages()[0] ?? (await browser.context.newPage());
    if (options.screenshots) await mkdir(SCREENSHOTS, { recursive: true });
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  return {
    get server() {
      return started(server);
    },
    get browser() {
      return started(browser);
    },
    get page() {
      return started(page);
    },
  };
}

// Read at collection time, a field would be undefined and fail far from the cause.
function started<T>(value: T | undefined): T {
  if (value === undefined) throw new Error("the web suite is read before its beforeAll has run");
  return value;
}
