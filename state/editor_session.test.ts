import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const fileOf = (name: string) => readFile(join(notes, name), "utf8");
const files = async () => (await readdir(notes)).sort();
const writes = () => run.host.requests.filter((request) => request.cmd === "fs.write_text_file");
const FILES = ["2024-05-01 Plan.md", "2024-05-01 Trip.md", "2024-05-02 Plan.md"];

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", plan.ts / 1000);
  await writeNote(notes, "2024-05-01 Trip.md", "walrus trip", plan.ts / 1000);
  await writeNote(notes, "2024-05-02 Plan.md", "the other plan", plan.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
  await run.state.openEditor(plan);
  run.host.requests.length = 0;
  // Only the editor's timers: the host's file work runs on real time.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(async () => {
  run.state.cancelAutoSave();
  vi.useRealTimers();
  await run.end();
});

describe("the auto-save timer", () => {
  it("writes nothing while the user types, then the last text once, 3 s after the last change", async () => {
    const { state } = run;
    for (const text of ["w", "wa", "wal", "walr", "walrus"]) {
      state.editorTextChanged(text);
      await vi.advanceTimersByTimeAsync(2000);
    }
    expect([get(state.editorContent), get(state.isDirty)]).toEqual(["walrus", true]);
    await vi.advanceTimersByTimeAsync(999);
    expect(writes()).toEqual([]);

    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(get(state.isDirty)).toBe(false));
    expect(writes()).toHaveLength(1);
    expect(await fileOf("2024-05-01 Plan.md")).toBe("walrus");
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("walrus");
    expect(get(state.snippetList)[0]?.ts).toBeGreaterThan(plan.ts);
  });

  it("keeps the text unsaved when it changed while the write ran, and the next timer writes it", async () => {
    const { state } = run;
    const release = run.host.hold("fs.write_text_file");
    state.editorTextChanged("first words");
    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    state.editorTextChanged("first words and more");
    release();
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("first words"));
    expect(get(state.isDirty)).toBe(true);

    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() => expect(get(state.isDirty)).toBe(false));
    expect(await fileOf("2024-05-01 Plan.md")).toBe("first words and more");
  });

  it("leaves the text unsaved when the write fails", async () => {
    const { state } = run;
    run.host.answer("fs.write_text_file", () => Promise.reject("disk full"));
    state.editorTextChanged("lost?");
    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() =>
      expect(run.error).toHaveBeenCalledWith(expect.stringContaining("Failed to write file"), "disk full"),
    );
    expect([get(state.editorContent), get(state.isDirty)]).toEqual(["lost?", true]);
  });

  it("writes nothing once cancelled, as at closing", async () => {
    run.state.editorTextChanged("typed");
    run.state.cancelAutoSave();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toEqual([]);
  });

  it("does not take a write into the state of a folder closed while it ran", async () => {
    const { state } = run;
    const release = run.host.hold("fs.write_text_file");
    state.editorTextChanged("late words");
    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    const closing = state.closeFolder();
    release();
    await closing;
    expect(await fileOf("2024-05-01 Plan.md")).toBe("late words");
    expect([get(state.snippetList), get(state.snippetContents).size]).toEqual([[], 0]);
  });
});

describe("a save that ends after a newer text was taken in", () => {
  it.each([
    {
      writer: "the editor's timer",
      start: () => {
        run.state.editorTextChanged("quokka words");
        return vi.advanceTimersByTimeAsync(3000);
      },
    },
    {
      writer: "a save on blur",
      start: () => {
        run.state.editorTextChanged("quokka words");
        void run.state.autoSaveOnBlur();
      },
    },
  ])("from $writer leaves the newer text in the contents and the search, as in the file", async ({ start }) => {
    const { state } = run;
    const release = run.host.hold("fs.write_text_file");
    await start();
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    state.editorTextChanged("zebra words");
    state.stopEditing();
    release();
    await vi.waitFor(() =>
      expect(run.host.timeline.filter((step) => step.startsWith("end fs.write_text_file"))).toHaveLength(2),
    );
    expect(await fileOf("2024-05-01 Plan.md")).toBe("zebra words");
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("zebra words");
    expect(run.searchIndex.search("zebra").map((hit) => hit.title)).toEqual(["Plan"]);
    expect(run.searchIndex.search("quokka")).toEqual([]);
  });
});

describe("the title dirty test", () => {
  it("marks a title other than the taken one unsaved; typing it back does not clear the mark", () => {
    const { state } = run;
    state.editorTitleChanged("Plan", "Plan");
    expect(get(state.isDirty)).toBe(false);
    state.editorTitleChanged("Pla", "Plan");
    state.editorTitleChanged("Plan", "Plan");
    expect(get(state.isDirty)).toBe(true);
  });
});

describe("title and date commits", () => {
  it.each([
    { commit: "title", value: "Plan", failure: null, files: FILES, editing: plan },
    {
      commit: "title",
      value: "Plan B",
      failure: null,
      files: ["2024-05-01 Plan B.md", ...FILES.slice(1)],
      editing: { date: "2024-05-01", title: "Plan B" },
    },
    {
      commit: "title",
      value: "PLAN",
      failure: null,
      files: ["2024-05-01 PLAN.md", ...FILES.slice(1)],
      editing: { date: "2024-05-01", title: "PLAN" },
    },
    {
      commit: "title",
      value: "Trip",
      failure: 'Snippet "Trip" already exists on 2024-05-01',
      files: FILES,
      editing: plan,
    },
    { commit: "title", value: "", failure: "Title cannot be empty", files: FILES, editing: plan },
    { commit: "date", value: "2024-05-01", failure: null, files: FILES, editing: plan },
    { commit: "date", value: "", failure: null, files: FILES, editing: plan },
    {
      commit: "date",
      value: "2024-05-03",
      failure: null,
      files: [...FILES.slice(1), "2024-05-03 Plan.md"],
      editing: { date: "2024-05-03", title: "Plan" },
    },
    {
      commit: "date",
      value: "2024-05-02",
      failure: 'Snippet "Plan" already exists on 2024-05-02',
      files: FILES,
      editing: plan,
    },
  ])("$commit $value: $failure", async ({ commit, value, failure, files: expected, editing }) => {
    const { state } = run;
    state.editorTextChanged("unsaved words");
    const commitValue = commit === "title" ? state.commitEditorTitle : state.commitEditorDate;
    expect(await commitValue(value)).toBe(failure);

    expect(await files()).toEqual(expected);
    expect(get(state.editingSnippetId)).toMatchObject(editing);
    const unchanged = editing === plan && failure === null;
    // Every rename, even one that fails, first writes the text under the old name; a commit with nothing to do writes nothing.
    expect(get(state.isDirty)).toBe(unchanged);
    const edited = get(state.editingSnippetId);
    expect(await fileOf(`${edited?.date} ${edited?.title}.md`)).toBe(unchanged ? "walrus plan" : "unsaved words");
    if (!unchanged && failure === null)
      expect(get(state.snippetList).map((snippet) => snippet.title)).toContain(editing.title);
  });

  it("renames once when a second commit of the same title comes while the first runs", async () => {
    const { state } = run;
    const release = run.host.hold("fs.read_text_file");
    const enter = state.commitEditorTitle("Plan B");
    const blur = state.commitEditorTitle("Plan B");
    release();
    expect([await enter, await blur]).toEqual([null, null]);
    expect(await files()).toEqual(["2024-05-01 Plan B.md", ...FILES.slice(1)]);
  });

  it.each([
    {
      commit: "title",
      value: "Plan B",
      other: { date: "2024-05-02", title: "Plan" },
      files: ["2024-05-01 Plan B.md", ...FILES.slice(1)],
    },
    {
      commit: "date",
      value: "2024-05-03",
      other: { date: "2024-05-01", title: "Trip" },
      files: [...FILES.slice(1), "2024-05-03 Plan.md"],
    },
  ])(
    "applies a $commit commit asked twice to its own snippet when another one was opened while it wrote",
    async ({ commit, value, other, files: expected }) => {
      const { state } = run;
      const commitValue = commit === "title" ? state.commitEditorTitle : state.commitEditorDate;
      state.editorTextChanged("unsaved words");
      const release = run.host.hold("fs.write_text_file");
      // Enter, then the blur of the field when the user goes to another note.
      const enter = commitValue(value);
      const blur = commitValue(value);
      await vi.waitFor(() => expect(writes()).toHaveLength(1));
      // The other note opens once the edited one's text is written, which waits behind the held write.
      const opening = state.openEditor({ ...other, ts: plan.ts });
      release();
      await opening;
      expect([await enter, await blur]).toEqual([null, null]);
      expect(await files()).toEqual(expected);
      expect(get(state.editingSnippetId)).toMatchObject(other);
      expect(get(state.isDirty)).toBe(false);
    },
  );

  it("applies a rename to the list when the editor was closed while it ran, and leaves the editor closed", async () => {
    const { state } = run;
    state.editorTitleChanged("Plan B", "Plan");
    const release = run.host.hold("fs.read_text_file");
    const committing = state.commitEditorTitle("Plan B");
    await vi.waitFor(() => expect(run.host.requests.some((request) => request.cmd === "fs.read_text_file")).toBe(true));
    state.stopEditing();
    release();
    expect(await committing).toBeNull();
    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.snippetList).map((snippet) => snippet.title)).toEqual(["Plan B", "Trip", "Plan"]);
    expect(await fileOf("2024-05-01 Plan B.md")).toBe("walrus plan");
  });

  it("does not rename, and shows nothing, when the text cannot be written first", async () => {
    const { state } = run;
    run.host.answer("fs.write_text_file", () => Promise.reject("disk full"));
    state.editorTextChanged("unsaved words");
    expect(await state.commitEditorTitle("Plan B")).toBeNull();
    expect(await files()).toEqual(FILES);
    expect([get(state.editingSnippetId), get(state.isDirty)]).toEqual([plan, true]);
  });
});
