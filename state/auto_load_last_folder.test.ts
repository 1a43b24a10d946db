import { rm } from "node:fs/promises";
import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;

afterEach(() => run.end());

describe("autoLoadLastFolder", () => {
  it("shows the welcome dialog on a first start, with the configuration's panel width", async () => {
    run = await startRun();
    const { state } = run;
    expect(get(state.isLoading)).toBe(true);
    await state.autoLoadLastFolder();
    expect(get(state.isLoading)).toBe(false);
    expect(get(state.currentFolder)).toBeNull();
    expect(get(state.leftPanelWidth)).toBe(280);
    expect(run.warn).not.toHaveBeenCalled();
  });

  it.each([
    { stored: 420, shown: 420 },
    { stored: 0, shown: 300 },
  ])("applies a stored panel width of $stored as $shown, with no folder to reopen", async ({ stored, shown }) => {
    run = await startRun({ leftPanelWidth: stored });
    await run.state.autoLoadLastFolder();
    expect(get(run.state.leftPanelWidth)).toBe(shown);
  });

  it("logs a last folder deleted on disk, leaves the welcome dialog and the recent folders as they were", async () => {
    run = await startRun();
    const path = await run.folder("Gone");
    const recent = [{ name: "Gone", path, lastOpened: 5 }];
    Object.assign(run.settings, { recentFolders: recent, lastFolderPath: path });
    await rm(path, { recursive: true });

    await run.state.autoLoadLastFolder();
    expect(run.warn).toHaveBeenCalledWith("[App] Failed to auto-load last folder:", expect.anything());
    expect(get(run.state.currentFolder)).toBeNull();
    expect(get(run.state.snippetList)).toEqual([]);
    expect(get(run.state.isLoading)).toBe(false);
    expect(run.settings).toMatchObject({ recentFolders: recent, lastFolderPath: path });
  });

  it("reads the last folder's search cache while listing it", async () => {
    run = await startRun();
    const path = await run.folder("Journal");
    Object.assign(run.settings, { recentFolders: [{ name: "Journal", path, lastOpened: 5 }], lastFolderPath: path });
    const readIndex = vi.spyOn(IDBObjectStore.prototype, "get");
    const readRecords = vi.spyOn(IDBIndex.prototype, "getAll");
    const listed = run.host.hold("fs.list_notes");
    const loaded = run.state.autoLoadLastFolder();

    await vi.waitFor(() => {
      expect(readIndex).toHaveBeenCalledWith("Journal");
      expect(readRecords).toHaveBeenCalledWith("Journal");
    });
    expect(run.host.timeline.filter((line) => line.startsWith("end fs.list_notes"))).toEqual([]);
    listed();
    await loaded;
    expect(get(run.state.currentFolder)).toBe(path);
  });

  it("reopens the last folder: stores set, known times taken, indexing started, recent folders untouched", async () => {
    run = await startRun();
    const path = await run.folder("Journal");
    await writeNote(path, "2024-05-01 Plan.md", "walrus migration", 1_714_550_000);
    await writeNote(path, "notes.txt", "not a snippet");
    const recent = [{ name: "My Journal", path, lastOpened: 5 }];
    Object.assign(run.settings, { recentFolders: recent, lastFolderPath: path });
    const { state } = run;

    await state.autoLoadLastFolder();
    expect(get(state.currentFolder)).toBe(path);
    expect(get(state.folderName)).toBe("My Journal");
    expect(get(state.snippetList)).toEqual([{ date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 }]);
    expect([...state.knownModifiedTimes]).toEqual([["2024-05-01|Plan", 1_714_550_000_000]]);
    expect(get(state.isLoading)).toBe(false);
    await vi.waitFor(() => expect(run.searchIndex.search("walrus").map((hit) => hit.title)).toEqual(["Plan"]));
    expect(run.settings).toMatchObject({ recentFolders: recent, lastFolderPath: path });
  });

  it.each([
    { case: "no recent folder names the path", suffix: "", name: "Diary" },
    { case: "the path ends in a slash", suffix: "/", name: "(whole path)" },
  ])("names the reopened folder when $case", async ({ suffix, name }) => {
    run = await startRun();
    const path = (await run.folder("Diary")) + suffix;
    Object.assign(run.settings, {
      recentFolders: [{ name: "Other", path: "/elsewhere", lastOpened: 1 }],
      lastFolderPath: path,
    });
    await run.state.autoLoadLastFolder();
    expect(get(run.state.folderName)).toBe(name === "(whole path)" ? path : name);
  });
});
