import { mkdir, readFile, rm } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getFileMetaByFolder, loadIndexRecord, saveIndexRecord } from "../search/search_database.ts";
import { SearchIndex } from "../search/search_index.ts";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let first: string;
let second: string;

const OLD = 1_714_550_000; // seconds

// A run with the folder "First" open and its snippet "Plan" in the editor with unsaved text.
async function editingInFirst(): Promise<void> {
  run = await startRun();
  first = await run.folder("First");
  second = await run.folder("Second");
  await writeNote(first, "2024-05-01 Plan.md", "old plan", OLD);
  await writeNote(second, "2024-05-02 Trip.md", "walrus trip", OLD);
  const { state } = run;
  await state.openFolder(first, "First", first);
  await state.openEditor({ date: "2024-05-01", title: "Plan", ts: OLD * 1000 });
  state.editorContent.set("new plan");
  state.isDirty.set(true);
}

afterEach(() => {
  vi.useRealTimers();
  return run.end();
});

// The titles the folder's cached index finds for the query, as the next opening would load it.
async function cachedHits(folderId: string, query: string): Promise<string[]> {
  const cached = new SearchIndex();
  cached.importIndex((await loadIndexRecord(folderId)) ?? "");
  return cached.search(query).map((hit) => hit.title);
}

// Waits for the open folder's pass to index "Plan", then writes what it left pending, so that only later changes wait.
async function indexedAndSaved(): Promise<void> {
  await expect.poll(() => run.searchIndex.search("plan").length).toBe(1);
  await run.searchIndex.flushSave();
}

describe("openFolder", () => {
  it("reads the folder's search cache while listing it, and searches it without waiting for its record as recent", async () => {
    run = await startRun();
    first = await run.folder("First");
    await writeNote(first, "2024-05-01 Plan.md", "walrus plan", OLD);
    const readIndex = vi.spyOn(IDBObjectStore.prototype, "get");
    const readRecords = vi.spyOn(IDBIndex.prototype, "getAll");
    const listed = run.host.hold("fs.list_notes");
    const recorded = run.host.hold("store.set");
    const opened = run.state.openFolder(first, "First", first);

    await vi.waitFor(() => {
      expect(readIndex).toHaveBeenCalledWith("First");
      expect(readRecords).toHaveBeenCalledWith("First");
    });
    expect(run.host.timeline.filter((line) => line.startsWith("end fs.list_notes"))).toEqual([]);
    listed();
    await vi.waitFor(() =>
      expect(get(run.state.indexingProgress)).toEqual({ total: 1, indexed: 1, isIndexing: false }),
    );
    expect(run.searchIndex.search("walrus").map((hit) => hit.title)).toEqual(["Plan"]);
    expect(run.settings.recentFolders).toBeUndefined();
    recorded();
    await opened;
    expect(run.settings.recentFolders).toEqual([{ name: "First", path: first, lastOpened: expect.any(Number) }]);
  });

  it("writes the edit to the old folder, shows the new one empty of texts and records it as most recent", async () => {
    await editingInFirst();
    const { state } = run;
    state.selectedSnippetId.set({ date: "2024-05-01", title: "Plan" });
    state.searchQuery.set("plan");
    const before = Date.now();

    await state.openFolder(second, "Second", second);
    await vi.waitFor(async () => expect(await readFile(join(first, "2024-05-01 Plan.md"), "utf8")).toBe("new plan"));
    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.currentFolder)).toBe(second);
    expect(get(state.folderName)).toBe("Second");
    expect(get(state.snippetList)).toEqual([{ date: "2024-05-02", title: "Trip", ts: OLD * 1000 }]);
    expect(get(state.snippetContents).size).toBe(0);
    expect(get(state.selectedSnippetId)).toBeNull();
    expect(get(state.searchQuery)).toBe("");
    expect([...state.knownModifiedTimes.keys()]).toEqual(["2024-05-02|Trip"]);
    const [head] = run.settings.recentFolders as { name: string; path: string; lastOpened: number }[];
    expect(head).toEqual({ name: "Second", path: second, lastOpened: expect.any(Number) });
    expect(head?.lastOpened).toBeGreaterThanOrEqual(before);
    expect(run.settings.lastFolderPath).toBe(second);
    await vi.waitFor(() => expect(run.searchIndex.search("walrus").map((hit) => hit.title)).toEqual(["Trip"]));
    expect(run.searchIndex.search("plan")).toEqual([]);
  });

  it("writes the old folder's pending index save, holding the edit, instead of dropping it", async () => {
    await editingInFirst();
    await indexedAndSaved();
    await run.state.openFolder(second, "Second", second);
    await expect.poll(() => cachedHits("First", "new")).toEqual(["Plan"]);
    expect(await loadIndexRecord("Second")).toBeNull();
  });

  it("fails on a folder it cannot list and changes nothing", async () => {
    await editingInFirst();
    const { state } = run;
    await rm(second, { recursive: true });
    await expect(state.openFolder(second, "Second", second)).rejects.toMatch("failed to read directory");
    expect(get(state.currentFolder)).toBe(first);
    expect(get(state.editingSnippetId)).toMatchObject({ title: "Plan" });
    expect(get(state.isDirty)).toBe(true);
    expect(run.settings.lastFolderPath).toBe(first);
  });
});

describe("closeFolder", () => {
  it("writes the edit, then empties every folder store", async () => {
    await editingInFirst();
    const { state } = run;
    state.searchQuery.set("plan");
    await state.closeFolder();
    expect(await readFile(join(first, "2024-05-01 Plan.md"), "utf8")).toBe("new plan");
    expect(get(state.currentFolder)).toBeNull();
    expect(get(state.folderName)).toBe("");
    expect(get(state.snippetList)).toEqual([]);
    expect(get(state.snippetContents).size).toBe(0);
    expect(get(state.selectedSnippetId)).toBeNull();
    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.searchQuery)).toBe("");
  });

  it("writes the index's pending save, holding the edit, at once and unbinds the index", async () => {
    await editingInFirst();
    await indexedAndSaved();
    // The delayed save never comes on its own: only the close can write it.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await run.state.closeFolder();
    expect(run.searchIndex.folderId).toBe("");
    expect(run.searchIndex.search("plan")).toEqual([]);
    await expect.poll(() => cachedHits("First", "new")).toEqual(["Plan"]);
  });
});

describe("leaving a folder whose edited note cannot be written", () => {
  it.each([
    { leave: "opening another folder", act: () => run.state.openFolder(second, "Second", second), then: () => second },
    { leave: "closing it", act: () => run.state.closeFolder(), then: () => null },
  ])(
    "$leave keeps it open with the text unsaved in the editor, saying why, until the text is written",
    async ({ act, then }) => {
      await editingInFirst();
      const { state } = run;
      // Gone, as a folder on a drive that was unplugged.
      await rm(first, { recursive: true });
      await expect(act()).rejects.toMatch("failed to open file");
      expect(get(state.currentFolder)).toBe(first);
      expect(get(state.editingSnippetId)).toMatchObject({ title: "Plan" });
      expect([get(state.editorContent), get(state.isDirty)]).toEqual(["new plan", true]);
      expect(get(state.saveFailure)).toMatch("failed to open file");

      await mkdir(first);
      await act();
      expect(get(state.currentFolder)).toBe(then());
      expect(await readFile(join(first, "2024-05-01 Plan.md"), "utf8")).toBe("new plan");
    },
  );
});

describe("pickNewFolder", () => {
  it.each([
    { form: "welcome" as const, shownWhileRecording: null },
    { form: "panel" as const, shownWhileRecording: "(picked)" },
  ])(
    "in the $form form opens the picked folder, recording it before the stores change only for the welcome dialog",
    async ({ form, shownWhileRecording }) => {
      run = await startRun();
      const picked = await run.folder("Picked");
      run.host.answer("dialog.open", async () => picked);
      const release = run.host.hold("store.set");
      const picking = run.state.pickNewFolder(form);
      await vi.waitFor(() => expect(run.host.timeline).toContain("start store.set "));
      expect(get(run.state.currentFolder)).toBe(shownWhileRecording === null ? null : picked);
      release();
      await picking;
      expect(get(run.state.currentFolder)).toBe(picked);
      expect(get(run.state.folderName)).toBe("Picked");
      expect(run.settings).toMatchObject({ recentFolders: [{ name: "Picked", path: picked }], lastFolderPath: picked });
    },
  );

  it("does nothing when the dialog is cancelled", async () => {
    run = await startRun();
    run.host.answer("dialog.open", async () => null);
    await run.state.pickNewFolder("welcome");
    await run.state.pickNewFolder("panel");
    expect(get(run.state.currentFolder)).toBeNull();
    expect(run.settings).toEqual({});
  });

  it("hands a listing failure to the welcome dialog before anything changed, and only logs it for the panel", async () => {
    run = await startRun();
    const picked = await run.folder("Picked");
    await rm(picked, { recursive: true });
    run.host.answer("dialog.open", async () => picked);

    await expect(run.state.pickNewFolder("welcome")).rejects.toMatch("failed to read directory");
    expect(run.settings).toEqual({});
    await run.state.pickNewFolder("panel");
    expect(run.error).toHaveBeenCalledWith(
      "[App] Failed to open folder:",
      expect.stringMatching("failed to read directory"),
    );
    expect(get(run.state.currentFolder)).toBeNull();
    expect(run.settings).toEqual({});
  });
});

describe("openRecentFolder", () => {
  it("opens the record's path under the record's name, and only logs a folder that is gone", async () => {
    await editingInFirst();
    const { state } = run;
    await state.openRecentFolder({ name: "Away", path: second, lastOpened: 1 });
    expect(get(state.currentFolder)).toBe(second);
    expect(get(state.folderName)).toBe("Away");

    await rm(first, { recursive: true });
    await state.openRecentFolder({ name: "First", path: first, lastOpened: 1 });
    expect(run.error).toHaveBeenCalledWith(
      "[App] Failed to open folder:",
      expect.stringMatching("failed to read directory"),
    );
    expect(get(state.currentFolder)).toBe(second);
  });
});

describe("dropRecentFolder", () => {
  const recent = (path: string, name: string) => ({ name, path, lastOpened: 1 });

  it("removing the open folder opens the first remaining by name and forgets the removed folder's search cache", async () => {
    run = await startRun();
    const [alpha, beta, gamma] = [await run.folder("alpha"), await run.folder("beta"), await run.folder("gamma")];
    Object.assign(run.settings, {
      recentFolders: [recent(gamma, "gamma"), recent(beta, "beta"), recent(alpha, "alpha")],
    });
    await run.state.openFolder(beta, "beta", beta);
    await saveIndexRecord("beta", "cached");

    const shown = await run.state.dropRecentFolder(recent(beta, "beta"));
    expect(shown.map((folder) => folder.name)).toEqual(["alpha", "gamma"]);
    expect(get(run.state.currentFolder)).toBe(alpha);
    expect(await loadIndexRecord("beta")).toBeNull();
  });

  it("removing the open folder while its pass reads and its index save waits writes nothing of it back to the cache", async () => {
    run = await startRun();
    const only = await run.folder("only");
    for (const day of [1, 2, 3, 4, 5, 6]) await writeNote(only, `2024-05-0${day} Note.md`, "walrus", OLD);
    const held = run.host.hold("fs.read_text_file");
    await run.state.openFolder(only, "only", only);
    // Four reads of the first run are indexed and recorded, one is held, and the index's save waits.
    await vi.waitFor(async () => expect((await getFileMetaByFolder("only")).size).toBe(4));

    expect(await run.state.dropRecentFolder(recent(only, "only"))).toEqual([]);
    const ended = () => run.host.timeline.filter((line) => line.startsWith("end fs.read_text_file")).length;
    const before = ended();
    held();
    await vi.waitFor(() => expect(ended()).toBe(before + 1));
    // One turn of the event loop lets the held text reach the index, were the pass still running.
    await new Promise((resolve) => setImmediate(resolve));
    await run.searchIndex.flushSave();
    expect(await getFileMetaByFolder("only")).toEqual(new Map());
    expect(await loadIndexRecord("only")).toBeNull();
  });

  it("removing the only, open folder closes it and keeps the last folder path", async () => {
    run = await startRun();
    const only = await run.folder("only");
    await run.state.openFolder(only, "only", only);
    expect(await run.state.dropRecentFolder(recent(only, "only"))).toEqual([]);
    expect(get(run.state.currentFolder)).toBeNull();
    expect(run.settings).toMatchObject({ recentFolders: [], lastFolderPath: only });
  });

  it("removing another folder leaves the open one as it is", async () => {
    run = await startRun();
    const [open, other] = [await run.folder("open"), await run.folder("other")];
    await run.state.openFolder(other, "other", other);
    await run.state.openFolder(open, "open", open);
    expect((await run.state.dropRecentFolder(recent(other, "other"))).map((folder) => folder.name)).toEqual(["open"]);
    expect(get(run.state.currentFolder)).toBe(open);
  });
});
