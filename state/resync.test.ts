import { readdir, readFile, rename, rm, utimes } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeNoteListing } from "../notes/note_listing_test_support.ts";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const OLD = 1_714_550_000; // seconds
const NEWER = OLD + 100;
const plan = { date: "2024-05-01", title: "Plan", ts: OLD * 1000 };
const trip = { date: "2024-05-02", title: "Trip", ts: OLD * 1000 };
const planFile = () => join(notes, "2024-05-01 Plan.md");
const requestsOf = (cmd: string) => run.host.requests.filter((request) => request.cmd === cmd).length;
const titles = () => get(run.state.snippetList).map((snippet) => snippet.title);

async function editPlan(unsaved?: string): Promise<void> {
  await run.state.openEditor(plan);
  if (unsaved === undefined) return;
  run.state.editorContent.set(unsaved);
  run.state.isDirty.set(true);
}

async function waitForConflict(): Promise<void> {
  await vi.waitFor(() => expect(get(run.state.conflictStore).show).toBe(true));
}

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", OLD);
  await writeNote(notes, "2024-05-02 Trip.md", "walrus trip", OLD);
  await run.state.openFolder(notes, "Notes", notes);
  await vi.waitFor(() => expect(run.searchIndex.search("walrus")).toHaveLength(2));
  run.host.requests.length = 0;
});

afterEach(() => run.end());

describe("resync", () => {
  it("appends a file added by another program without reading it", async () => {
    await writeNote(notes, "2024-05-03 New.md", "new text", NEWER);
    await run.state.resync();
    expect(get(run.state.snippetList)).toEqual([plan, trip, { date: "2024-05-03", title: "New", ts: NEWER * 1000 }]);
    expect(get(run.state.displayedList)[0]?.title).toBe("New");
    expect(run.state.knownModifiedTimes.get("2024-05-03|New")).toBe(NEWER * 1000);
    expect(get(run.state.snippetContents).has("2024-05-03|New")).toBe(false);
    expect(requestsOf("fs.read_text_file")).toBe(0);
  });

  it("drops a removed file and closes the editor on it when it holds no unsaved changes", async () => {
    await editPlan();
    await rm(planFile());
    await run.state.resync();
    expect(titles()).toEqual(["Trip"]);
    expect(get(run.state.editingSnippetId)).toBeNull();
    expect(get(run.state.isDirty)).toBe(false);
    expect(run.state.knownModifiedTimes.has("2024-05-01|Plan")).toBe(false);
    expect(run.searchIndex.search("plan")).toEqual([]);
  });

  it("keeps the edited snippet with its unsaved text when its file disappears, so the next save writes it again", async () => {
    await editPlan("unsaved plan");
    await rm(planFile());
    await run.state.resync();
    expect(titles()).toEqual(["Plan", "Trip"]);
    expect(get(run.state.editingSnippetId)).toEqual(plan);
    expect(get(run.state.editorContent)).toBe("unsaved plan");
    expect(get(run.state.isDirty)).toBe(true);
    run.state.stopEditing();
    await vi.waitFor(async () => expect(await readFile(planFile(), "utf8")).toBe("unsaved plan"));
  });

  it.each<{ save: string; run: () => Promise<void> | void; editing: boolean }>([
    { save: "the save on blur", run: () => run.state.autoSaveOnBlur(), editing: true },
    { save: "closing the editor", run: () => run.state.stopEditing(), editing: false },
  ])(
    "keeps the edited snippet whose file $save wrote again after the listing had read the folder",
    async ({ run: save, editing }) => {
      await editPlan("unsaved plan");
      await rm(planFile());
      // The listing reads the folder without the file, and answers only after the save wrote it again.
      let answer = () => {};
      const answered = new Promise<void>((resolve) => (answer = resolve));
      let read = false;
      run.host.answer("fs.list_notes", async ({ path }) => {
        const names = await readdir(String(path));
        read = true;
        await answered;
        return encodeNoteListing(
          names.filter((name) => name.endsWith(".md")).map((name) => ({ name, mtime: OLD * 1000, version: "" })),
        );
      });
      const resyncing = run.state.resync();
      await vi.waitFor(() => expect(read).toBe(true));
      await save();
      await vi.waitFor(async () => expect(await readFile(planFile(), "utf8")).toBe("unsaved plan"));
      answer();
      await resyncing;
      expect(titles()).toEqual(["Plan", "Trip"]);
      expect(get(run.state.editingSnippetId)).toEqual(editing ? plan : null);
      expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe("unsaved plan");
      expect(run.searchIndex.search("unsaved").map((hit) => hit.title)).toEqual(["Plan"]);
    },
  );

  it("takes a changed file that vanishes before it is read as removed, and the rest of the folder all the same", async () => {
    await writeNote(notes, "2024-05-02 Trip.md", "zebra trip", NEWER);
    await writeNote(notes, "2024-05-03 New.md", "new text", NEWER);
    const release = run.host.hold("fs.read_text_file");
    const resyncing = run.state.resync();
    await vi.waitFor(() => expect(requestsOf("fs.read_text_file")).toBe(1));
    await rm(join(notes, "2024-05-02 Trip.md"));
    release();
    await resyncing;
    expect(titles()).toEqual(["Plan", "New"]);
    expect(run.searchIndex.search("trip")).toEqual([]);
    expect(run.error).not.toHaveBeenCalledWith("[Sync] Failed to resync:", expect.anything());
  });

  it("gives a clean editor the changed file's text without asking", async () => {
    await editPlan();
    await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
    await run.state.resync();
    expect(get(run.state.conflictStore).show).toBe(false);
    expect(get(run.state.editorContent)).toBe("zebra plan");
    expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe("zebra plan");
    expect(get(run.state.snippetList)[0]).toEqual({ ...plan, ts: NEWER * 1000 });
    expect(run.searchIndex.search("zebra").map((hit) => hit.title)).toEqual(["Plan"]);
  });

  it.each([
    // The contents keep the text the editor was opened from.
    { choice: "local" as const, editor: "unsaved plan", dirty: true, contents: "walrus plan" },
    { choice: "disk" as const, editor: "zebra plan", dirty: false, contents: "zebra plan" },
  ])(
    "asks about a change that meets unsaved edits; $choice settles it and is not asked again",
    async ({ choice, editor, dirty, contents }) => {
      await editPlan("unsaved plan");
      await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
      const resyncing = run.state.resync();
      await waitForConflict();
      expect(get(run.state.conflictStore)).toEqual({
        show: true,
        sid: { ...plan, ts: NEWER * 1000 },
        diskContent: "zebra plan",
        localContent: "unsaved plan",
        filename: "2024-05-01 Plan.md",
      });
      run.state.resolveConflict(choice);
      await resyncing;
      expect(get(run.state.conflictStore).show).toBe(false);
      expect(get(run.state.editorContent)).toBe(editor);
      expect(get(run.state.isDirty)).toBe(dirty);
      expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe(contents);

      await run.state.resync();
      expect(get(run.state.conflictStore).show).toBe(false);
    },
  );

  it("does not take a file whose time moved backwards as changed", async () => {
    await utimes(planFile(), OLD - 100, OLD - 100);
    await run.state.resync();
    expect(get(run.state.snippetList)).toEqual([plan, trip]);
    expect(requestsOf("fs.read_text_file")).toBe(0);
  });

  it("sees a rename by another program as one removal and one addition", async () => {
    await rename(planFile(), join(notes, "2024-05-01 Renamed.md"));
    await run.state.resync();
    expect(titles()).toEqual(["Trip", "Renamed"]);
  });

  it("keeps a save and a load that completed while it waited for the answer", async () => {
    await writeNote(notes, "2024-05-03 New.md", "new text", NEWER);
    await editPlan("unsaved plan");
    await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
    const resyncing = run.state.resync();
    await waitForConflict();
    run.state.onSnippetSaved(trip, "saved meanwhile", 1_800_000_000_000);
    run.state.snippetContents.update((contents) => new Map(contents).set("2024-05-03|New", "loaded meanwhile"));
    run.state.resolveConflict("local");
    await resyncing;

    expect(get(run.state.snippetList)).toEqual([
      { ...plan, ts: NEWER * 1000 },
      { ...trip, ts: 1_800_000_000_000 },
      { date: "2024-05-03", title: "New", ts: NEWER * 1000 },
    ]);
    expect(get(run.state.snippetContents).get("2024-05-02|Trip")).toBe("saved meanwhile");
    expect(get(run.state.snippetContents).get("2024-05-03|New")).toBe("loaded meanwhile");
  });

  it("does not pour a changed file into another snippet that the editor took up while the file was read", async () => {
    await editPlan();
    await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
    const release = run.host.hold("fs.read_text_file");
    const resyncing = run.state.resync();
    await vi.waitFor(() => expect(requestsOf("fs.read_text_file")).toBe(1));
    run.state.snippetContents.set(new Map([["2024-05-02|Trip", "walrus trip"]]));
    await run.state.openEditor(trip);
    release();
    await resyncing;
    expect(get(run.state.editingSnippetId)).toEqual(trip);
    expect(get(run.state.editorContent)).toBe("walrus trip");
    expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe("zebra plan");
  });

  it("keeps a snippet created while the folder was being listed", async () => {
    // The directory listing, which carries the file times, is still to come.
    const release = run.host.hold("fs.list_notes");
    const resyncing = run.state.resync();
    await vi.waitFor(() => expect(requestsOf("fs.list_notes")).toBe(1));
    await run.state.createNewSnippet();
    release();
    await resyncing;
    expect(titles()).toEqual(["Plan", "Trip", "Untitled"]);
    expect(get(run.state.editingSnippetId)).toMatchObject({ title: "Untitled" });
  });

  it("drops what it read for a folder that was closed meanwhile", async () => {
    await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
    const release = run.host.hold("fs.read_text_file");
    const resyncing = run.state.resync();
    await vi.waitFor(() => expect(requestsOf("fs.read_text_file")).toBe(1));
    run.state.closeFolder();
    release();
    await resyncing;
    expect(get(run.state.snippetList)).toEqual([]);
    expect(get(run.state.snippetContents).size).toBe(0);
    expect(run.error).not.toHaveBeenCalled();
  });

  it("logs a folder it cannot list and changes nothing", async () => {
    await rm(notes, { recursive: true });
    await run.state.resync();
    expect(run.error).toHaveBeenCalledWith(
      "[Sync] Failed to resync:",
      expect.stringMatching("failed to read directory"),
    );
    expect(get(run.state.snippetList)).toEqual([plan, trip]);
  });
});

describe("resyncOnFocus", () => {
  it("does nothing with no folder open", async () => {
    run.state.closeFolder();
    await run.state.resyncOnFocus();
    expect(run.host.requests).toEqual([]);
  });

  it("drops a focus that comes while a resync waits for the user, and resyncs again once it ended", async () => {
    await editPlan("unsaved plan");
    await writeNote(notes, "2024-05-01 Plan.md", "zebra plan", NEWER);
    const first = run.state.resyncOnFocus();
    await waitForConflict();
    await run.state.resyncOnFocus();
    expect(requestsOf("fs.list_notes")).toBe(1);
    run.state.resolveConflict("local");
    await first;
    await run.state.resyncOnFocus();
    expect(requestsOf("fs.list_notes")).toBe(2);
  });
});

describe("resync after the editor's own writes", () => {
  async function autoSave(): Promise<void> {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    run.state.editorTextChanged("saved text");
    await vi.advanceTimersByTimeAsync(3000);
    vi.useRealTimers();
    await vi.waitFor(() => expect(get(run.state.isDirty)).toBe(false));
  }

  async function renameToPlanB(): Promise<void> {
    run.state.editorTextChanged("saved text");
    run.state.cancelAutoSave();
    expect(await run.state.commitEditorTitle("Plan B")).toBeNull();
  }

  it.each([
    { write: "auto-save", save: autoSave, file: "2024-05-01 Plan.md" },
    { write: "rename", save: renameToPlanB, file: "2024-05-01 Plan B.md" },
  ])(
    "takes the file of the editor's own $write as known, without asking about it while the user types on",
    async ({ save, file }) => {
      await editPlan();
      await save();
      // Newer than anything known, as a sync client or a coarse file clock may leave the time of our own write.
      const ahead = Math.ceil(Date.now() / 1000) + 60;
      await utimes(join(notes, file), ahead, ahead);
      run.state.editorContent.set("saved text, typed on");
      run.state.isDirty.set(true);

      let asked = false;
      const stopWatching = run.state.conflictStore.subscribe(({ show }) => {
        if (!show) return;
        asked = true;
        run.state.resolveConflict("local");
      });
      await run.state.resync();
      stopWatching();
      expect(asked).toBe(false);
      expect([get(run.state.editorContent), get(run.state.isDirty)]).toEqual(["saved text, typed on", true]);
      expect(get(run.state.snippetList).find((snippet) => `${snippet.date} ${snippet.title}.md` === file)?.ts).toBe(
        ahead * 1000,
      );

      run.host.requests.length = 0;
      await run.state.resync();
      expect(requestsOf("fs.read_text_file")).toBe(0);
    },
  );
});

describe("while the conflict question waits", () => {
  const typed = "typed plan";
  const disk = "zebra plan";
  // Lets every write that is not held reach the host.
  const flush = () => new Promise((resolve) => setImmediate(resolve));
  const writesStarted = () => requestsOf("fs.write_text_file");

  afterEach(() => {
    run.state.cancelAutoSave();
    vi.useRealTimers();
  });

  it.each(
    [
      {
        writer: "the editor's timer",
        act: () => vi.advanceTimersByTimeAsync(4000),
        file: "2024-05-01 Plan.md",
        editing: "Plan",
      },
      { writer: "a save on blur", act: () => run.state.autoSaveOnBlur(), file: "2024-05-01 Plan.md", editing: "Plan" },
      { writer: "a close", act: async () => run.state.stopEditing(), file: "2024-05-01 Plan.md", editing: null },
      {
        writer: "a title commit",
        act: () => run.state.commitEditorTitle("Plan B"),
        file: "2024-05-01 Plan B.md",
        editing: "Plan B",
      },
    ].flatMap((row) => [
      { ...row, choice: "local" as const, text: typed },
      { ...row, choice: "disk" as const, text: disk },
    ]),
  )(
    "$writer writes nothing until the answer; $choice leaves the file holding the chosen text",
    async ({ act, choice, file, editing, text }) => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      await run.state.openEditor(plan);
      run.state.editorTextChanged(typed);
      await writeNote(notes, "2024-05-01 Plan.md", disk, NEWER);
      const resyncing = run.state.resync();
      await waitForConflict();
      const acting = act();
      await flush();
      expect(writesStarted()).toBe(0);
      expect(await readFile(planFile(), "utf8")).toBe(disk);

      run.state.resolveConflict(choice);
      await resyncing;
      await acting;
      await vi.waitFor(async () => expect(await readFile(join(notes, file), "utf8")).toBe(text));
      await flush();
      expect(await readFile(join(notes, file), "utf8")).toBe(text);
      expect(get(run.state.editingSnippetId)?.title ?? null).toBe(editing);
      if (editing !== null) expect([get(run.state.editorContent), get(run.state.isDirty)]).toEqual([text, false]);
      expect(get(run.state.snippetContents).get(`2024-05-01|${editing ?? "Plan"}`)).toBe(text);
      expect(run.searchIndex.search(text.split(" ")[0] ?? "").map((hit) => hit.title)).toEqual([editing ?? "Plan"]);
    },
  );
});
