import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type GetConfig = typeof import("./get_config.ts");

let module: GetConfig;

beforeEach(async () => {
  vi.resetModules();
  module = await import("./get_config.ts");
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("getConfig", () => {
  it("takes the desktop configuration inside the host and initialises it once", async () => {
    const invoke = vi.fn(async (cmd: string) => (cmd === "store.load" ? 1 : [null, false]));
    vi.stubGlobal("window", { __VELUMARK__: { invoke } });
    const [first, second] = await Promise.all([module.getConfig(), module.getConfig()]);
    const { DesktopConfig } = await import("./desktop_config.ts");
    expect(first).toBeInstanceOf(DesktopConfig);
    expect(second).toBe(first);
    expect(await module.getConfig()).toBe(first);
    expect(invoke.mock.calls.filter(([cmd]) => cmd === "store.load")).toHaveLength(1);
  });

  it.each<{ name: string; window: object; warnings: string[][] }>([
    { name: "a plain browser", window: {}, warnings: [] },
    {
      name: "a mobile shell",
      window: { __VELUMARK_MOBILE__: { isNativePlatform: () => true } },
      warnings: [["[Config] Mobile backend not yet implemented, using web backend"]],
    },
  ])("takes the web configuration in $name", async ({ window, warnings }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.stubGlobal("window", window);
    vi.stubGlobal("localStorage", { getItem: () => null });
    const { WebConfig } = await import("./web_config.ts");
    expect(await module.getConfig()).toBeInstanceOf(WebConfig);
    await module.getConfig();
    expect(warn.mock.calls).toEqual(warnings);
  });
});
