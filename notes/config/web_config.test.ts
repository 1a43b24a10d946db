// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_CONFIG } from "./app_config.ts";
import { WebConfig } from "./web_config.ts";

const KEY = "velumark-config";
const stored = () => JSON.parse(localStorage.getItem(KEY) ?? "null") as unknown;

async function loaded(text: string | null): Promise<WebConfig> {
  if (text !== null) localStorage.setItem(KEY, text);
  const config = new WebConfig();
  await config.init();
  return config;
}

let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.clear();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("WebConfig loading", () => {
  it("starts from the defaults and writes nothing on a first run", async () => {
    const config = await loaded(null);
    expect(config.getAll()).toEqual(DEFAULT_CONFIG);
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each(["not json", "", "[1,2]", "42", "null"])(
    "warns and uses the defaults for the stored text %j",
    async (text) => {
      const config = await loaded(text);
      expect(config.getAll()).toEqual(DEFAULT_CONFIG);
      expect(warn).toHaveBeenCalledWith("[WebConfig] Failed to load config:", expect.anything());
    },
  );

  it("lays the stored members over the defaults, null included", async () => {
    const config = await loaded(JSON.stringify({ lastFolderPath: "fsa:Notes:1", leftPanelWidth: null }));
    expect(await config.get("lastFolderPath")).toBe("fsa:Notes:1");
    expect(await config.get("leftPanelWidth")).toBeNull();
    expect(await config.get("editorSize")).toEqual({ width: 700, height: 500 });
  });
});

describe("WebConfig saving", () => {
  it("replaces unreadable stored text with the defaults plus the change", async () => {
    const config = await loaded("{broken");
    await config.set("leftPanelWidth", 320);
    expect(stored()).toEqual({ ...DEFAULT_CONFIG, leftPanelWidth: 320 });
  });

  it("keeps members it does not know through every save, after the configuration keys", async () => {
    const config = await loaded(JSON.stringify({ theme: "dark", leftPanelWidth: 300, extra: { a: [1] } }));
    await config.set("lastFolderPath", "fsa:Work:2");
    await config.set("editorSize", { width: 600, height: 450 });
    expect(localStorage.getItem(KEY)).toBe(
      JSON.stringify({
        recentFolders: [],
        lastFolderPath: "fsa:Work:2",
        leftPanelWidth: 300,
        editorSize: { width: 600, height: 450 },
        theme: "dark",
        extra: { a: [1] },
      }),
    );
  });

  it("keeps a change in memory and does not fail when local storage refuses it", async () => {
    const config = await loaded(null);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    await config.set("leftPanelWidth", 400);
    expect(await config.get("leftPanelWidth")).toBe(400);
    expect(warn).toHaveBeenCalledWith("[WebConfig] Failed to save config:", expect.any(DOMException));
  });

  it("hands out copies, so a caller's change reaches memory only through set", async () => {
    const config = await loaded(
      JSON.stringify({
        recentFolders: [
          { name: "B", path: "b", lastOpened: 2 },
          { name: "A", path: "a", lastOpened: 1 },
        ],
      }),
    );
    ((await config.get("recentFolders")) as { name: string }[]).sort((x, y) => x.name.localeCompare(y.name));
    (config.getAll().editorSize as { width: number }).width = 1;
    expect(config.getAll()).toMatchObject({
      recentFolders: [{ name: "B" }, { name: "A" }],
      editorSize: { width: 700 },
    });
  });
});
