import { describe, expect, it } from "vitest";
import { preloadConfig } from "./preload_config.ts";

describe("preloadConfig", () => {
  it("loads config.json as the configuration does and reads all its entries from the store it opened", async () => {
    const requests: [string, unknown][] = [];
    const invoke = async (cmd: string, args?: unknown) => {
      requests.push([cmd, args]);
      return cmd === "store.load" ? 4 : [["leftPanelWidth", 320]];
    };
    expect(await preloadConfig(invoke)).toEqual({ rid: 4, entries: [["leftPanelWidth", 320]] });
    expect(requests).toEqual([
      ["store.load", { path: "config.json", options: { autoSave: true, defaults: {} } }],
      ["store.entries", { rid: 4 }],
    ]);
  });

  it("keeps a failure for whoever asks for the answer", async () => {
    const preloaded = preloadConfig(async () => Promise.reject("no store"));
    // Nobody has asked yet: the run would report an unhandled rejection here.
    await new Promise((resolve) => setTimeout(resolve, 10));
    await expect(preloaded).rejects.toBe("no store");
  });
});
