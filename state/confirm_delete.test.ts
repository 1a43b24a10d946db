import { access } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
const plan = { date: "2024-05-01", title: "Plan", ts: 1 };
const other = { date: "2024-05-01", title: "Other", ts: 2 };

beforeEach(async () => {
  run = await startRun();
  const folder = await run.folder("Notes");
  await writeNote(folder, "2024-05-01 Plan.md", "zebra plan");
  await writeNote(folder, "2024-05-01 Other.md", "other");
  await run.state.openFolder(folder, "Notes", folder);
  run.state.snippetContents.set(new Map([["2024-05-01|Plan", "zebra plan"]]));
  run.searchIndex.addDocument(plan, "zebra plan");
});

afterEach(() => run.end());

describe("confirmDelete", () => {
  it("removes the file and forgets the snippet; the editor open on it closes clean", async () => {
    const { state } = run;
    state.selectedSnippetId.set(plan);
    state.editingSnippetId.set(plan);
    state.isDirty.set(true);
    await state.confirmDelete(plan);

    const folder = get(state.currentFolder) as string;
    await expect(access(join(folder, "2024-05-01 Plan.md"))).rejects.toThrow();
    expect(get(state.snippetList).map((snippet) => snippet.title)).toEqual(["Other"]);
    expect(get(state.snippetContents).has("2024-05-01|Plan")).toBe(false);
    expect(run.searchIndex.search("zebra")).toEqual([]);
    expect([get(state.selectedSnippetId), get(state.editingSnippetId), get(state.isDirty)]).toEqual([
      null,
      null,
      false,
    ]);
  });

  it("changes nothing when the file cannot be deleted, and logs it", async () => {
    const { state } = run;
    const gone = { date: "2024-05-02", title: "Gone", ts: 3 };
    state.snippetList.update((list) => [...list, gone]);
    state.selectedSnippetId.set(gone);
    await state.confirmDelete(gone);
    expect(get(state.snippetList)).toHaveLength(3);
    expect(get(state.selectedSnippetId)).toEqual(gone);
    expect(run.error).toHaveBeenCalledWith("[ContentPanel] Failed to delete snippet:", expect.anything());
  });

  it("does nothing while no folder is open", async () => {
    const { state } = run;
    const folder = get(state.currentFolder) as string;
    state.currentFolder.set(null);
    await state.confirmDelete(other);
    await expect(access(join(folder, "2024-05-01 Other.md"))).resolves.toBeUndefined();
  });
});
