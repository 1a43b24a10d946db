import { readdir, readFile, rm } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { indexingDone, startRun, writeNote, type StateRun } from "./state_test_support.ts";

// The awkward moments where two paths meet on one note: each holds the host at that moment.

let run: StateRun;
let notes: string;

const OLD = 1_714_550_000; // seconds
const NEWER = OLD + 100;
const plan = { date: "2024-05-01", title: "Plan", ts: OLD * 1000 };
const trip = { date: "2024-05-02", title: "Trip", ts: OLD * 1000 };
const fileOf = (name: string) => readFile(join(notes, name), "utf8");
const files = async () => (await readdir(notes)).sort();
const keys = () => get(run.state.snippetList).map((snippet) => `${snippet.date}|${snippet.title}`);
const contentOf = (key: string) => get(run.state.snippetContents).get(key);
const hits = (word: string) => run.searchIndex.search(word).map((hit) => hit.title);
const conflictShown = () => vi.waitFor(() => expect(get(run.state.conflictStore).show).toBe(true));
const holding = (cmd: string) => vi.waitFor(() => expect(run.host.isHolding(cmd)).toBe(true));

// Another program (a sync client) writes the file while the window keeps its focus: no resync runs.
const outsideWrite = (name: string, text: string) => writeNote(notes, name, text, NEWER);

async function open(): Promise<void> {
  await run.state.openFolder(notes, "Notes", notes);
  await indexingDone(run);
}

// The editor holding unsaved typing, as the floating editor leaves it.
function typed(text: string): void {
  run.state.editorContent.set(text);
  run.state.isDirty.set(true);
}

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", OLD);
  await writeNote(notes, "2024-05-02 Trip.md", "walrus trip", OLD);
});

afterEach(async () => {
  run.state.cancelAutoSave();
  vi.useRealTimers();
  await run.end();
});

describe("a save meeting another program's write of the note", () => {
  const savers = {
    "the editor's timer": async () => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      run.state.editorTextChanged("my words");
      await vi.advanceTimersByTimeAsync(3000);
    },
    "the save on blur": async () => {
      typed("my words");
      void run.state.autoSaveOnBlur();
    },
    "the close": async () => {
      typed("my words");
      run.state.stopEditing();
    },
    "a title commit": async () => {
      typed("my words");
      void run.state.commitEditorTitle("Renamed");
    },
  };

  it.each([
    { saver: "the editor's timer" as const, choice: "local" as const },
    { saver: "the save on blur" as const, choice: "disk" as const },
    { saver: "the close" as const, choice: "local" as const },
    { saver: "a title commit" as const, choice: "disk" as const },
  ])("from $saver asks, writing nothing until the answer '$choice'", async ({ saver, choice }) => {
    await open();
    await run.state.openEditor(plan);
    await outsideWrite("2024-05-01 Plan.md", "their words");
    await savers[saver]();
    await conflictShown();
    expect(get(run.state.conflictStore)).toMatchObject({
      diskContent: "their words",
      localContent: "my words",
      filename: "2024-05-01 Plan.md",
    });
    expect(await fileOf("2024-05-01 Plan.md")).toBe("their words");

    run.state.resolveConflict(choice);
    const kept = choice === "local" ? "my words" : "their words";
    const file = saver === "a title commit" ? "2024-05-01 Renamed.md" : "2024-05-01 Plan.md";
    await vi.waitFor(async () => expect(await fileOf(file).catch(() => "")).toBe(kept));
    await vi.waitFor(() => expect(get(run.state.isDirty)).toBe(false));
    expect(contentOf(file.replace(" ", "|").replace(/\.md$/, ""))).toBe(kept);
    expect(hits(kept.split(" ")[0] ?? "")).toEqual([saver === "a title commit" ? "Renamed" : "Plan"]);
    if (saver !== "the close") expect(get(run.state.editorContent)).toBe(kept);
  });

  it("keeps the window at quit while the question waits", async () => {
    await open();
    await run.state.openEditor(plan);
    await outsideWrite("2024-05-01 Plan.md", "their words");
    typed("my words");
    const target = new EventTarget() as EventTarget & { velumarkBeforeQuit?: () => Promise<boolean> };
    const stop = run.state.listenToWindow(target as unknown as Window);
    expect(await target.velumarkBeforeQuit?.()).toBe(false);
    expect(get(run.state.conflictStore).show).toBe(true);
    run.state.resolveConflict("local");
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("my words"));
    stop();
  });
});

describe("typing during a slow rename", () => {
  it.each(["the editor's timer", "the save on blur", "the close"])(
    "lands what %s saves in the renamed file",
    async (saver) => {
      await open();
      await run.state.openEditor(plan);
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      // The rename has made its new file and is about to remove the old one.
      const release = run.host.hold("fs.remove");
      const committing = run.state.commitEditorTitle("Renamed");
      await holding("fs.remove");
      run.state.editorTextChanged("typed during the rename");
      if (saver === "the editor's timer") await vi.advanceTimersByTimeAsync(3000);
      if (saver === "the save on blur") void run.state.autoSaveOnBlur();
      if (saver === "the close") run.state.stopEditing();
      release();
      expect(await committing).toBeNull();

      await vi.waitFor(async () => expect(await fileOf("2024-05-01 Renamed.md")).toBe("typed during the rename"));
      expect(await files()).toEqual(["2024-05-01 Renamed.md", "2024-05-02 Trip.md"]);
      expect(get(run.state.isDirty)).toBe(false);
      expect(keys()).toEqual(["2024-05-01|Renamed", "2024-05-02|Trip"]);
      expect(contentOf("2024-05-01|Renamed")).toBe("typed during the rename");
      expect(hits("typed")).toEqual(["Renamed"]);
    },
  );
});

describe("a resync that reads one file while the user works on another", () => {
  beforeEach(async () => {
    await open();
    await outsideWrite("2024-05-01 Plan.md", "zebra plan");
    await outsideWrite("2024-05-02 Trip.md", "zebra trip");
  });

  it("has taken in the notes it read, so an editor opened meanwhile shows the new text and saves it unasked", async () => {
    // The card had read the note before the other program changed it.
    await outsideWrite("2024-05-01 Plan.md", "walrus plan");
    await run.state.loadSnippetContent(plan);
    await outsideWrite("2024-05-01 Plan.md", "zebra plan");
    const release = run.host.hold("fs.read_text_file", "Trip");
    const resyncing = run.state.resync();
    await holding("fs.read_text_file");
    await run.state.openEditor(plan);
    expect(get(run.state.editorContent)).toBe("zebra plan");
    typed("zebra plan, edited");
    await run.state.autoSaveOnBlur();
    release();
    await resyncing;
    expect(get(run.state.conflictStore).show).toBe(false);
    expect(await fileOf("2024-05-01 Plan.md")).toBe("zebra plan, edited");
    expect(contentOf("2024-05-02|Trip")).toBe("zebra trip");
    expect(hits("zebra").sort()).toEqual(["Plan", "Trip"]);
  });

  it("never undoes a save made while it waited", async () => {
    // Opened on the new text already, so its save replaces what the user saw.
    await run.state.openEditor(trip);
    const release = run.host.hold("fs.read_text_file", "Trip");
    const resyncing = run.state.resync();
    await holding("fs.read_text_file");
    typed("my trip");
    run.state.stopEditing();
    release();
    await resyncing;
    await vi.waitFor(async () => expect(await fileOf("2024-05-02 Trip.md")).toBe("my trip"));
    expect(contentOf("2024-05-02|Trip")).toBe("my trip");
    await run.state.resync();
    expect(contentOf("2024-05-02|Trip")).toBe("my trip");
    expect(get(run.state.conflictStore).show).toBe(false);
  });
});

describe("a resync that cannot read one file", () => {
  it("takes in the rest, logs the one, and reads it again at the next resync", async () => {
    await open();
    await outsideWrite("2024-05-01 Plan.md", "zebra plan");
    await outsideWrite("2024-05-02 Trip.md", "zebra trip");
    await writeNote(notes, "2024-05-03 New.md", "new", NEWER);
    const read = run.host.operation("fs.read_text_file");
    run.host.answer("fs.read_text_file", (args, request) =>
      String(args.path).includes("Plan") ? Promise.reject("failed to open file at path: Plan") : read(args, request),
    );
    await run.state.resync();
    expect(run.error).toHaveBeenCalledWith("[Sync] Failed to resync:", "failed to open file at path: Plan");
    expect(keys()).toEqual(["2024-05-01|Plan", "2024-05-02|Trip", "2024-05-03|New"]);
    expect(hits("zebra")).toEqual(["Trip"]);
    expect(run.state.knownModifiedTimes.get("2024-05-01|Plan")).toBe(OLD * 1000);

    run.host.answer("fs.read_text_file", read);
    await run.state.resync();
    expect(hits("zebra").sort()).toEqual(["Plan", "Trip"]);
    expect(run.state.knownModifiedTimes.get("2024-05-01|Plan")).toBe(NEWER * 1000);
  });
});

describe("a read in flight when the editor closes", () => {
  it.each([
    { reader: "the card", read: () => run.state.loadSnippetContent(plan) },
    { reader: "the indexing pass", read: () => run.state.openFolder(notes, "Notes", notes) },
  ])("from $reader never puts the older text back", async ({ reader, read }) => {
    if (reader === "the card") await open();
    const release = run.host.hold("fs.read_text_file", "Plan");
    const reading = read();
    await holding("fs.read_text_file");
    // The editor was open on the note with unsaved typing, and closes now.
    run.state.editingSnippetId.set(plan);
    typed("quokka plan");
    run.state.stopEditing();
    release();
    await reading;
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("quokka plan"));
    await vi.waitFor(() => expect(get(run.state.indexingProgress).isIndexing).toBe(false));
    expect(contentOf("2024-05-01|Plan")).toBe("quokka plan");
    expect([hits("quokka"), hits("walrus")]).toEqual([["Plan"], ["Trip"]]);
    await run.state.openEditor(plan);
    expect(get(run.state.editorContent)).toBe("quokka plan");
  });
});

describe("a focus resync during a date move", () => {
  it("lists the note once, under its new day", async () => {
    await open();
    await run.state.openEditor(plan);
    // Both files are on disk while the old one waits to be removed.
    const release = run.host.hold("fs.remove");
    const moving = run.state.commitEditorDate("2024-05-03");
    await holding("fs.remove");
    await run.state.resync();
    release();
    expect(await moving).toBeNull();
    expect(keys()).toEqual(["2024-05-03|Plan", "2024-05-02|Trip"]);
    expect(get(run.state.displayedList).map((snippet) => snippet.date)).toEqual(["2024-05-03", "2024-05-02"]);
    await run.state.resync();
    expect(keys()).toEqual(["2024-05-03|Plan", "2024-05-02|Trip"]);
    expect(get(run.state.editingSnippetId)).toMatchObject({ date: "2024-05-03", title: "Plan" });
  });
});

describe("the search index stays true to the files", () => {
  it("keeps a save made in the editor when the open folder is opened again", async () => {
    await open();
    // The folder's cache holds its index, as it does a second after the pass.
    await run.searchIndex.flushSave();
    await run.state.openEditor(plan);
    typed("narwhal plan");
    await run.state.openFolder(notes, "Notes", notes);
    await vi.waitFor(() => expect(hits("narwhal")).toEqual(["Plan"]));
    expect(hits("walrus")).toEqual(["Trip"]);
  });

  it("drops a note deleted outside even when another folder of another name indexed its key last", async () => {
    const other = await run.folder("Other");
    await writeNote(other, "2024-05-01 Plan.md", "walrus elsewhere", OLD);
    await open();
    await run.state.openFolder(other, "Other", other);
    await vi.waitFor(() => expect(get(run.state.indexingProgress).isIndexing).toBe(false));
    await run.searchIndex.flushSave();
    await rm(join(notes, "2024-05-01 Plan.md"));
    await open();
    expect(hits("walrus")).toEqual(["Trip"]);
  });
});

describe("a note renamed away from a name another program then uses", () => {
  it("reads the new file under that name, not the renamed note's", async () => {
    await open();
    await run.state.openEditor(plan);
    expect(await run.state.commitEditorTitle("Renamed")).toBeNull();
    run.state.stopEditing();
    await writeNote(notes, "2024-05-01 Plan.md", "a new plan from elsewhere", NEWER);
    await run.state.resync();
    await run.state.loadSnippetContent(plan);
    expect(contentOf("2024-05-01|Plan")).toBe("a new plan from elsewhere");
    expect(contentOf("2024-05-01|Renamed")).toBe("walrus plan");
  });
});
