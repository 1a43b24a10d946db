import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_CONFIG } from "./app_config.ts";
import { DesktopConfig } from "./desktop_config.ts";

interface Request {
  cmd: string;
  args: unknown;
}

/** The host's settings store for one file, in memory, recording every request. */
function installStore(file: Record<string, unknown>, fail: { load?: string; get?: string; set?: string } = {}) {
  const requests: Request[] = [];
  const invoke = async (cmd: string, args: Record<string, unknown>) => {
    requests.push({ cmd, args });
    if (cmd === "store.load") return fail.load ? Promise.reject(fail.load) : 7;
    if (cmd === "store.get") {
      if (fail.get) return Promise.reject(fail.get);
      const key = String(args.key);
      return key in file ? [file[key], true] : [null, false];
    }
    if (cmd === "store.set") {
      if (fail.set) return Promise.reject(fail.set);
      file[String(args.key)] = args.value;
      return null;
    }
    return Promise.reject(`unexpected ${cmd}`);
  };
  vi.stubGlobal("window", { __VELUMARK__: { invoke } });
  return { requests, file };
}

let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("DesktopConfig", () => {
  it("loads config.json with auto-save and no defaults, and reads only the configuration keys", async () => {
    const { requests } = installStore({
      recentFolders: [{ name: "Notes", path: "/home/u/Notes", lastOpened: 1 }],
      lastFolderPath: null,
      theme: "dark",
    });
    const config = new DesktopConfig();
    await config.init();

    expect(requests).toEqual([
      { cmd: "store.load", args: { path: "config.json", options: { autoSave: true, defaults: {} } } },
      ...["recentFolders", "lastFolderPath", "leftPanelWidth", "editorSize"].map((key) => ({
        cmd: "store.get",
        args: { rid: 7, key },
      })),
    ]);
    expect(config.getAll()).toEqual({
      ...DEFAULT_CONFIG,
      recentFolders: [{ name: "Notes", path: "/home/u/Notes", lastOpened: 1 }],
    });
    expect(warn).not.toHaveBeenCalled();
  });

  it("writes each change into the store, so the file holds only the keys ever set", async () => {
    const { file } = installStore({});
    const config = new DesktopConfig();
    await config.init();
    await config.set("leftPanelWidth", 320);
    expect(file).toEqual({ leftPanelWidth: 320 });
    expect(await config.get("leftPanelWidth")).toBe(320);
  });

  it("passes a failed write on to the caller", async () => {
    installStore({}, { set: "failed to save" });
    const config = new DesktopConfig();
    await config.init();
    await expect(config.set("leftPanelWidth", 320)).rejects.toBe("failed to save");
  });

  it.each<{ name: string; fail: { load?: string; get?: string }; writes: boolean }>([
    { name: "cannot be loaded", fail: { load: "store error" }, writes: false },
    { name: "cannot be read", fail: { get: "store error" }, writes: true },
  ])("warns and uses the defaults when the store $name", async ({ fail, writes }) => {
    const { requests, file } = installStore({ leftPanelWidth: 400 }, fail);
    const config = new DesktopConfig();
    await config.init();
    expect(warn.mock.calls).toEqual([["[DesktopConfig] Failed to load config:", "store error"]]);
    expect(config.getAll()).toEqual(DEFAULT_CONFIG);

    await config.set("leftPanelWidth", 320);
    expect(await config.get("leftPanelWidth")).toBe(320);
    expect(requests.some((request) => request.cmd === "store.set")).toBe(writes);
    expect(file.leftPanelWidth).toBe(writes ? 320 : 400);
  });
});

describe("DesktopConfig with the settings file the bridge read at the page's start", () => {
  const PRELOADED = {
    rid: 9,
    entries: [
      ["recentFolders", [{ name: "Notes", path: "/home/u/Notes", lastOpened: 1 }]],
      ["lastFolderPath", null],
      ["leftPanelWidth", 400],
      ["theme", "dark"],
    ] as [string, unknown][],
  };

  function preload(answer: Promise<typeof PRELOADED>) {
    const store = installStore({ leftPanelWidth: 320 });
    const { invoke } = (window as unknown as { __VELUMARK__: { invoke: unknown } }).__VELUMARK__;
    vi.stubGlobal("window", { __VELUMARK__: { invoke, preloadedConfig: answer } });
    return store;
  }

  it("takes the configuration keys from it without asking the host again, and writes to its store", async () => {
    const { requests } = preload(Promise.resolve(PRELOADED));
    const config = new DesktopConfig();
    await config.init();
    expect(requests).toEqual([]);
    expect(config.getAll()).toEqual({
      ...DEFAULT_CONFIG,
      recentFolders: [{ name: "Notes", path: "/home/u/Notes", lastOpened: 1 }],
      leftPanelWidth: 400,
    });

    await config.set("editorSize", { width: 600, height: 450 });
    expect(requests).toEqual([
      { cmd: "store.set", args: { rid: 9, key: "editorSize", value: { width: 600, height: 450 } } },
    ]);
  });

  it("asks the host itself when the bridge's request failed", async () => {
    const { requests } = preload(Promise.reject("not yet"));
    const config = new DesktopConfig();
    await config.init();
    expect(requests.map((request) => request.cmd)).toEqual(["store.load", ...Array(4).fill("store.get")]);
    expect(await config.get("leftPanelWidth")).toBe(320);
    expect(warn).not.toHaveBeenCalled();
  });
});
