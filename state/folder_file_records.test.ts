import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getFileMetaByFolder } from "../search/search_database.ts";
import { packFolderFiles } from "../search/folder_files.ts";
import { packedFileRecords, putRaw } from "../search/search_database_test_support.ts";
import { indexingDone, startRun, writeNote, type StateRun } from "./state_test_support.ts";

// Every path that writes the file records of the open folder leaves its packed copy in step once the index is saved.

let run: StateRun;
let notes: string;

const OLD = 1_714_550_000; // seconds
const plan = { date: "2024-05-01", title: "Plan", ts: OLD * 1000 };
const trip = { date: "2024-05-02", title: "Trip", ts: OLD * 1000 };
const reads = () => run.host.timeline.filter((line) => line.startsWith("end fs.read_text_file")).length;
const stored = async () =>
  new Map([...(await getFileMetaByFolder("Notes"))].map(([id, file]) => [id, { ts: file.ts, indexed: file.indexed }]));

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", OLD);
  await writeNote(notes, "2024-05-02 Trip.md", "walrus trip", OLD);
  await run.state.openFolder(notes, "Notes", notes);
  await vi.waitFor(async () => expect((await stored()).size).toBe(2));
  await indexingDone(run);
});

afterEach(async () => {
  run.state.cancelAutoSave();
  await run.end();
});

describe("the packed file records of the open folder", () => {
  it.each([
    { path: "the indexing pass", write: async () => undefined },
    { path: "a save", write: async () => run.state.onSnippetSaved(plan, "walrus plan, edited", OLD * 1000 + 5) },
    {
      path: "a rename",
      write: async () => {
        await run.state.openEditor(plan);
        expect(await run.state.commitEditorTitle("Renamed")).toBeNull();
        run.state.stopEditing();
      },
    },
    { path: "a delete", write: () => run.state.confirmDelete(trip) },
    {
      path: "a resync",
      write: async () => {
        await writeNote(notes, "2024-05-02 Trip.md", "zebra trip", OLD + 100);
        await writeNote(notes, "2024-05-03 New.md", "zebra new", OLD + 100);
        await run.state.resync();
      },
    },
  ])("are in step after $path", async ({ write }) => {
    await write();
    await run.searchIndex.flushSave();
    const packed = await packedFileRecords("Notes");
    expect(packed).toEqual({ files: await stored(), inStep: true });
  });

  it("are packed again by a reopen that found them out of step, which reads no note for it", async () => {
    await run.searchIndex.flushSave();
    run.searchIndex.clear();
    // A copy packed at an earlier write, claiming no files: trusted, it would make the pass read every note.
    await putRaw("folder-files", { ...packFolderFiles("Notes", 0, new Map()) });
    const readsBefore = reads();
    await run.state.openFolder(notes, "Notes", notes);
    await indexingDone(run);
    expect(reads()).toBe(readsBefore);
    expect(
      run.searchIndex
        .search("walrus")
        .map((hit) => hit.title)
        .sort(),
    ).toEqual(["Plan", "Trip"]);
    await vi.waitFor(async () =>
      expect(await packedFileRecords("Notes")).toEqual({ files: await stored(), inStep: true }),
    );
  });

  it("go with the folder's cache when it is dropped from the recent folders", async () => {
    await run.searchIndex.flushSave();
    await run.state.dropRecentFolder({ name: "Notes", path: notes, lastOpened: 1 });
    expect(await packedFileRecords("Notes")).toEqual({ files: null, inStep: false });
  });
});
