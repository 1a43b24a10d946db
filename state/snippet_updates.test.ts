import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const trip = { date: "2024-05-02", title: "Trip", ts: 1_714_600_000_000 };
const titles = (query: string) => run.searchIndex.search(query).map((hit) => hit.title);

async function search(query: string): Promise<void> {
  const { runSearch } = await import("../search/search_operations.ts");
  run.state.searchQuery.set(query);
  runSearch(query);
}

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", plan.ts / 1000);
  await writeNote(notes, "2024-05-02 Trip.md", "walrus trip", trip.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
  await vi.waitFor(() => expect(titles("walrus")).toHaveLength(2));
});

afterEach(() => run.end());

describe("onSnippetSaved", () => {
  it("takes the text into the contents, the record's time and the index, and clears the dirty mark", async () => {
    const { state } = run;
    await state.openEditor(plan);
    state.isDirty.set(true);
    state.onSnippetSaved(plan, "zebra plan", 1_800_000_000_000);
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("zebra plan");
    expect(get(state.snippetList)).toEqual([{ ...plan, ts: 1_800_000_000_000 }, trip]);
    expect(titles("zebra")).toEqual(["Plan"]);
    expect(get(state.isDirty)).toBe(false);
  });

  it("leaves the dirty mark of another snippet now in the editor", async () => {
    const { state } = run;
    await state.openEditor(trip);
    state.isDirty.set(true);
    state.onSnippetSaved(plan, "late save of the plan");
    expect(get(state.isDirty)).toBe(true);
  });
});

describe("onSnippetRenamed", () => {
  it("keeps the editor on the renamed record at the top of its new day, with its text and search document", async () => {
    const { state } = run;
    await state.openEditor(plan);
    state.snippetContents.set(new Map([["2024-05-01|Plan", "walrus plan"]]));
    const renamed = await run.service(notes).renameSnippet(plan, "2024-05-02", "Moved");
    state.onSnippetRenamed(plan, renamed);

    expect(get(state.editingSnippetId)).toEqual(renamed);
    expect(get(state.snippetList)).toEqual([renamed, trip]);
    expect(get(state.displayedList)).toEqual([renamed, trip]);
    expect([...get(state.snippetContents)]).toEqual([["2024-05-02|Moved", "walrus plan"]]);
    expect(titles("walrus").sort()).toEqual(["Moved", "Trip"]);
    expect(get(state.selectedSnippetId)).toEqual(plan);
  });

  it("leaves a closed editor closed, makes no contents entry, and indexes the text the rename carried", async () => {
    const { state } = run;
    await search("plan");
    const { record: renamed, moved } = await run.service(notes).moveSnippet(plan, plan.date, "Idea");
    state.onSnippetRenamed(plan, renamed, moved.text);
    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.snippetContents).size).toBe(0);
    // The active search follows the renamed note at once: its text holds the query word.
    expect(get(state.displayedList)).toEqual([renamed]);
    expect(titles("walrus").sort()).toEqual(["Idea", "Trip"]);
  });
});

describe("onSnippetDeleted", () => {
  it("closes an editor open on it without unsaved changes, and drops it from the list, the contents and the hits", async () => {
    const { state } = run;
    await search("walrus");
    await state.openEditor(plan);
    state.editorContent.set("unsaved");
    state.isDirty.set(true);
    await run.service(notes).deleteSnippet(plan);
    state.onSnippetDeleted(plan);

    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.isDirty)).toBe(false);
    expect(get(state.selectedSnippetId)).toBeNull();
    expect(get(state.snippetList)).toEqual([trip]);
    expect(get(state.snippetContents).has("2024-05-01|Plan")).toBe(false);
    expect(get(state.displayedList)).toEqual([trip]);

    await state.openEditor(trip);
    expect(get(state.isDirty)).toBe(false);
  });
});
