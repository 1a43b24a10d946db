import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecentFolder } from "./app_config.ts";

type Writers = typeof import("./recent_folders.ts") & typeof import("./config_settings.ts");

/** The host's settings store for "config.json", in memory; `store.set` calls can be held or failed one by one. */
function installStore(file: Record<string, unknown>) {
  const setCalls: unknown[] = [];
  const pending: ((call: unknown) => Promise<void>)[] = [];
  const invoke = async (cmd: string, args: Record<string, unknown>) => {
    if (cmd === "store.load") return 1;
    if (cmd === "store.get") return String(args.key) in file ? [file[String(args.key)], true] : [null, false];
    if (cmd === "store.set") {
      setCalls.push(args.value);
      await pending.shift()?.(args.value);
      file[String(args.key)] = args.value;
      return null;
    }
    return Promise.reject(`unexpected ${cmd}`);
  };
  vi.stubGlobal("window", { __VELUMARK__: { invoke } });
  return {
    setCalls,
    /** Holds the next `store.set` until the returned function is called. */
    holdNextSet(): () => void {
      let release = () => {};
      const held = new Promise<void>((resolve) => (release = resolve));
      pending.push(() => held);
      return release;
    },
    failNextSet(message: string): void {
      pending.push(() => Promise.reject(message));
    },
  };
}

let writers: Writers;
const folder = (name: string, path = `/home/u/${name}`): RecentFolder => ({ name, path, lastOpened: 1 });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// Each test is a fresh run of the desktop configuration over its own store.
async function startRun(file: Record<string, unknown>) {
  const store = installStore(file);
  vi.resetModules();
  writers = { ...(await import("./recent_folders.ts")), ...(await import("./config_settings.ts")) };
  return store;
}

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("overlapping configuration writes", () => {
  it.each<{ name: string; stored: RecentFolder[]; run: () => Promise<unknown>[]; recentFolders: RecentFolder[] }>([
    {
      name: "two added folders",
      stored: [],
      run: () => [writers.addRecentFolder(folder("A")), writers.addRecentFolder(folder("B"))],
      recentFolders: [folder("B"), folder("A")],
    },
    {
      name: "a removed and an added folder",
      stored: [folder("Old")],
      run: () => [writers.removeRecentFolder("Old"), writers.addRecentFolder(folder("B"))],
      recentFolders: [folder("B")],
    },
    {
      name: "a write-back of duplicates and an added folder",
      stored: [folder("Notes", "/a"), folder("Work"), folder("Notes", "/b")],
      run: () => [writers.getRecentFolders(), writers.addRecentFolder(folder("C"))],
      recentFolders: [folder("C"), folder("Notes", "/a"), folder("Work")],
    },
  ])("keep both changes of $name", async ({ stored, run, recentFolders }) => {
    const file: Record<string, unknown> = { recentFolders: stored };
    await startRun(file);
    await Promise.all(run());
    expect(file.recentFolders).toEqual(recentFolders);
  });

  it("reach the store in the order they were made, so the last width is the one kept", async () => {
    const file: Record<string, unknown> = {};
    const store = await startRun(file);
    const release = store.holdNextSet();
    const first = writers.setLeftPanelWidth(320);
    const second = writers.setLeftPanelWidth(400);
    await settle();
    release();
    await Promise.all([first, second]);
    expect(store.setCalls).toEqual([320, 400]);
    expect(file.leftPanelWidth).toBe(400);
    expect(await writers.getLeftPanelWidth()).toBe(400);
  });

  it("go on after a failed write, which its caller sees", async () => {
    const file: Record<string, unknown> = {};
    const store = await startRun(file);
    store.failNextSet("failed to save");
    const failed = writers.addRecentFolder(folder("A"));
    const next = writers.setEditorSize({ width: 640, height: 480 });
    await expect(failed).rejects.toBe("failed to save");
    await next;
    expect(file).toEqual({ editorSize: { width: 640, height: 480 } });
  });
});
