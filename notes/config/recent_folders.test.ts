// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { RecentFolder } from "./app_config.ts";

type RecentFolders = typeof import("./recent_folders.ts");

let recent: RecentFolders;
const folder = (name: string, path = `/home/u/${name}`, lastOpened = 1): RecentFolder => ({ name, path, lastOpened });
const stored = () =>
  JSON.parse(localStorage.getItem("velumark-config") ?? "null") as {
    recentFolders: RecentFolder[];
    lastFolderPath: string | null;
  };

// Each test starts a fresh run over the browser configuration.
async function startRun(config?: object): Promise<void> {
  localStorage.clear();
  if (config) localStorage.setItem("velumark-config", JSON.stringify(config));
  vi.resetModules();
  recent = await import("./recent_folders.ts");
}

beforeEach(() => startRun());

describe("addRecentFolder", () => {
  it("puts the folder first and records its path as the last folder, once its own entry is gone", async () => {
    await recent.addRecentFolder(folder("Notes", "/home/u/Notes", 1));
    await recent.addRecentFolder(folder("Work", "/home/u/Work", 2));
    await recent.addRecentFolder(folder("Notes", "/media/usb/Notes", 3));
    expect(stored().recentFolders).toEqual([folder("Notes", "/media/usb/Notes", 3), folder("Work", "/home/u/Work", 2)]);
    expect(stored().lastFolderPath).toBe("/media/usb/Notes");
  });

  it("keeps the ten most recent of eleven folders", async () => {
    for (let n = 1; n <= 11; n++) await recent.addRecentFolder(folder(`F${n}`, `/f${n}`, n));
    expect((await recent.getRecentFolders()).map((entry) => entry.name)).toEqual([
      "F11",
      "F10",
      "F9",
      "F8",
      "F7",
      "F6",
      "F5",
      "F4",
      "F3",
      "F2",
    ]);
  });

  it("moves a reopened folder to the head with its new time", async () => {
    for (const name of ["A", "B", "C"]) await recent.addRecentFolder(folder(name));
    await recent.addRecentFolder(folder("A", "/home/u/A", 99));
    expect(await recent.getRecentFolders()).toEqual([folder("A", "/home/u/A", 99), folder("C"), folder("B")]);
  });
});

describe("getRecentFolders", () => {
  it("keeps the first entry of each name and writes the shorter list back", async () => {
    await startRun({
      recentFolders: [folder("Notes", "/a"), folder("Work"), folder("Notes", "/b")],
      lastFolderPath: "/b",
    });
    expect(await recent.getRecentFolders()).toEqual([folder("Notes", "/a"), folder("Work")]);
    expect(stored()).toMatchObject({ recentFolders: [folder("Notes", "/a"), folder("Work")], lastFolderPath: "/b" });
  });

  it("writes nothing back when no entry was dropped", async () => {
    await startRun({ recentFolders: [folder("Notes")] });
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    expect(await recent.getRecentFolders()).toEqual([folder("Notes")]);
    expect(setItem).not.toHaveBeenCalled();
  });

  it.each<{ name: string; recentFolders: unknown; kept: RecentFolder[] }>([
    { name: "null", recentFolders: null, kept: [] },
    { name: "not a list", recentFolders: "Notes", kept: [] },
    {
      name: "entries that are not folders",
      recentFolders: [folder("A"), null, { name: "B" }, { name: 1, path: "/x", lastOpened: 1 }, folder("C")],
      kept: [folder("A"), folder("C")],
    },
  ])("copes with a stored list that is $name", async ({ recentFolders, kept }) => {
    await startRun({ recentFolders });
    expect(await recent.getRecentFolders()).toEqual(kept);
    await recent.addRecentFolder(folder("D"));
    expect(stored().recentFolders).toEqual([folder("D"), ...kept]);
  });
});

describe("removeRecentFolder", () => {
  it("removes every entry of the name and leaves the last folder as it was", async () => {
    await startRun({
      recentFolders: [folder("Notes", "/a"), folder("Work"), folder("Notes", "/b")],
      lastFolderPath: "/a",
    });
    await recent.removeRecentFolder("Notes");
    expect(stored()).toMatchObject({ recentFolders: [folder("Work")], lastFolderPath: "/a" });
  });
});
