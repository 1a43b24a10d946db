import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { indexingDone, startRun, writeNote, type StateRun } from "./state_test_support.ts";

// "Linked from" of a note: the notes linking to it, newest first, kept current by the link index alone.

let run: StateRun;

const OLD = 1_714_550_000; // seconds
const retro = { date: "2026-12-30", title: "Sprint retro" };
const plan = { date: "2026-12-01", title: "Plan" };
const log = { date: "2026-12-02", title: "Log" };
const other = { date: "2026-12-03", title: "Other" };
const TO_RETRO = "[the retro](2026-12-30%20Sprint%20retro.md)";

const titles = (notes: { title: string }[]) => notes.map((note) => note.title);

async function edit(note: { date: string; title: string }, text: string): Promise<void> {
  await run.state.openEditor(note);
  run.state.editorContent.set(text);
  run.state.isDirty.set(true);
  run.state.stopEditing();
}

beforeEach(async () => {
  run = await startRun();
  const notes = await run.folder("Notes");
  await writeNote(notes, "2026-12-30 Sprint retro.md", "Went well. [Self](2026-12-30%20Sprint%20retro.md)", OLD);
  await writeNote(notes, "2026-12-01 Plan.md", `See ${TO_RETRO}.`, OLD);
  await writeNote(notes, "2026-12-02 Log.md", `[r]: <2026-12-30 Sprint retro.md>\n\nAlso ${TO_RETRO}`, OLD);
  await writeNote(
    notes,
    "2026-12-03 Other.md",
    "[elsewhere](2026-12-01%20Plan.md) `[code](2026-12-30%20Sprint%20retro.md)`",
    OLD,
  );
  await run.state.openFolder(notes, "Notes", notes);
  await indexingDone(run);
});

afterEach(async () => {
  run.state.cancelAutoSave();
  await run.end();
});

describe("the notes a note is linked from", () => {
  it("are the other notes linking to it, newest first, once each, and none for a note nobody links to", () => {
    expect(titles(run.state.linkedFrom(retro))).toEqual(["Log", "Plan"]);
    expect(titles(run.state.linkedFrom(plan))).toEqual(["Other"]);
    expect(run.state.linkedFrom(other)).toEqual([]);
  });

  it("follow saves, renames and deletes, also while the list is watched", async () => {
    const watched = run.state.linkedFromStore(retro);
    let shown: string[] = [];
    const stop = watched.subscribe((notes) => (shown = titles(notes)));
    const now = () => titles(run.state.linkedFrom(retro));

    // A save that adds a link, and one that takes the only link away.
    await edit(other, `Now ${TO_RETRO}`);
    await edit(plan, "No link any more.");
    await vi.waitFor(() => expect(now()).toEqual(["Other", "Log"]));
    expect(shown).toEqual(["Other", "Log"]);

    // A linking note renamed keeps its place under its new name.
    await run.state.openEditor(log);
    expect(await run.state.commitEditorTitle("Journal")).toBeNull();
    run.state.stopEditing();
    expect(now()).toEqual(["Other", "Journal"]);
    expect(shown).toEqual(["Other", "Journal"]);

    // A linking note deleted is gone from the list.
    await run.state.confirmDelete(other);
    expect(now()).toEqual(["Journal"]);
    expect(shown).toEqual(["Journal"]);
    stop();
  });

  it("move with the note when it is renamed, once the links to it are carried along", async () => {
    await run.state.openEditor(retro);
    expect(await run.state.commitEditorTitle("Retro")).toBeNull();
    const renamed = { date: "2026-12-30", title: "Retro" };
    await vi.waitFor(() => expect(titles(run.state.linkedFrom(renamed))).toEqual(["Log", "Plan"]));
    expect(run.state.linkedFrom(retro)).toEqual([]);
  });
});
