import { afterEach, describe, expect, it, vi } from "vitest";
import { indexingDone, startRun, writeNote, type StateRun } from "./state_test_support.ts";

// Opening the open folder again reads its cache a second time only when the first read may have missed a save.

let run: StateRun;
const OLD = 1_714_550_000; // seconds
const plan = { date: "2024-05-01", title: "Plan", ts: OLD * 1000 };

afterEach(() => run.end());

describe("opening the open folder again", () => {
  it.each([
    { memory: "all saved", change: () => undefined, reads: 1, word: "walrus" },
    {
      memory: "a change whose save waits",
      change: () => run.searchIndex.addDocument(plan, "narwhal plan"),
      reads: 2,
      word: "narwhal",
    },
    {
      memory: "a save under way",
      change: () => {
        run.searchIndex.addDocument(plan, "narwhal plan");
        void run.searchIndex.flushSave();
      },
      reads: 2,
      word: "narwhal",
    },
  ])("with $memory reads the cache $reads time(s) and finds what memory held", async ({ change, reads, word }) => {
    run = await startRun();
    const notes = await run.folder("Notes");
    await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", OLD);
    await run.state.openFolder(notes, "Notes", notes);
    await indexingDone(run);
    await run.searchIndex.flushSave();
    const read = vi.spyOn(run.searchIndex, "readFolderCache");
    change();
    await run.state.openFolder(notes, "Notes", notes);
    await indexingDone(run);
    expect(read).toHaveBeenCalledTimes(reads);
    // The note's text in memory, not on disk: what a read of the cache older than memory would lose.
    expect(run.searchIndex.search(word).map((hit) => hit.title)).toEqual(["Plan"]);
  });
});
