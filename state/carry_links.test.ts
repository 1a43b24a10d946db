import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { indexingDone, startRun, writeNote, type StateRun } from "./state_test_support.ts";

// A rename carries the links of the notes linking to it, each written in its own sequence and over the version read.

let run: StateRun;
let notes: string;

const OLD = 1_714_550_000; // seconds
const retro = { date: "2026-12-30", title: "Sprint retro", ts: OLD * 1000 };
const plan = { date: "2026-12-01", title: "Plan", ts: OLD * 1000 };
const log = { date: "2026-12-02", title: "Log", ts: OLD * 1000 };
const PLAN = "2026-12-01 Plan.md";
const LOG = "2026-12-02 Log.md";
const planText = "See [the retro](2026-12-30%20Sprint%20retro.md) and [again](<./2026-12-30 Sprint retro.md#actions>).";
const carriedPlan = "See [the retro](2026-12-30%20Retro.md) and [again](<./2026-12-30 Retro.md#actions>).";
const logText = "Code: `[r](2026-12-30%20Sprint%20retro.md)`\n\n[r]: 2026-12-30%20Sprint%20retro.md";
const carriedLog = "Code: `[r](2026-12-30%20Sprint%20retro.md)`\n\n[r]: 2026-12-30%20Retro.md";

const fileOf = (name: string) => readFile(join(notes, name), "utf8");
const holding = (cmd: string) => vi.waitFor(() => expect(run.host.isHolding(cmd)).toBe(true));
const outsideWrite = (name: string, text: string) => writeNote(notes, name, text, OLD + 100);

async function open(): Promise<void> {
  await run.state.openFolder(notes, "Notes", notes);
  await indexingDone(run);
}

// The rename the editor's title commit makes, and every carry it started.
async function renameRetro(): Promise<void> {
  await run.state.openEditor(retro);
  expect(await run.state.commitEditorTitle("Retro")).toBeNull();
}

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2026-12-30 Sprint retro.md", "Went well. [Self](2026-12-30%20Sprint%20retro.md)", OLD);
  await writeNote(notes, PLAN, planText, OLD);
  await writeNote(notes, LOG, logText, OLD);
  await writeNote(notes, "2026-12-03 Other.md", "[elsewhere](2026-12-01%20Plan.md)", OLD);
});

afterEach(async () => {
  run.state.cancelAutoSave();
  await run.end();
});

describe("a rename carries the links to the note along", () => {
  it("rewrites each linking note's addresses in their own form, the note's own link too, and nothing else", async () => {
    await open();
    const before = run.host.requests.length;
    await renameRetro();
    await vi.waitFor(async () => expect(await fileOf(PLAN)).toBe(carriedPlan));
    await vi.waitFor(async () => expect(await fileOf(LOG)).toBe(carriedLog));
    await vi.waitFor(async () => expect(await fileOf("2026-12-30 Retro.md")).toContain("(2026-12-30%20Retro.md)"));
    expect(await fileOf("2026-12-03 Other.md")).toBe("[elsewhere](2026-12-01%20Plan.md)");
    expect(get(run.state.snippetContents).get("2026-12-01|Plan")).toBe(carriedPlan);
    expect(run.searchIndex.linkingTo("2026-12-30 Retro.md").sort()).toEqual([
      "2026-12-01|Plan",
      "2026-12-02|Log",
      "2026-12-30|Retro",
    ]);
    expect(run.searchIndex.linkingTo("2026-12-30 Sprint retro.md")).toEqual([]);
    expect(get(run.state.linkNotice)).toBeNull();
    // Finding the linking notes read none of the others.
    const read = run.host.requests.slice(before).filter((request) => request.cmd === "fs.read_text_file");
    expect(read.map((request) => JSON.stringify(request.args))).not.toContainEqual(expect.stringContaining("Other"));
    expect(read.length).toBeGreaterThan(0);
  });

  it("gives the linking notes their new times in the list in one change, not one change each", async () => {
    await open();
    // The keys of the linking notes whose time each change of the list moved on from the listing's.
    const moved: string[][] = [];
    const seen = new Set<string>();
    const stop = run.state.snippetList.subscribe((list) => {
      const now = list.filter(
        (note) => ["Plan", "Log"].includes(note.title) && note.ts !== OLD * 1000 && !seen.has(note.title),
      );
      for (const note of now) seen.add(note.title);
      if (now.length > 0) moved.push(now.map((note) => note.title).sort());
    });
    await renameRetro();
    await vi.waitFor(() => expect(seen.size).toBe(2));
    stop();
    expect(moved).toEqual([["Log", "Plan"]]);
  });

  it("updates the editor open on a linking note as it takes in any change from disk", async () => {
    await open();
    await run.state.openEditor(retro);
    const renameCreate = run.host.hold("fs.write_text_file", "2026-12-30 Retro.md");
    const renamed = run.state.commitEditorTitle("Retro");
    await holding("fs.write_text_file");
    // The user leaves for the linking note while the rename is under way.
    await run.state.openEditor(plan);
    renameCreate();
    expect(await renamed).toBeNull();
    await vi.waitFor(() => expect(get(run.state.editorContent)).toBe(carriedPlan));
    expect(get(run.state.isDirty)).toBe(false);
    expect(await fileOf(PLAN)).toBe(carriedPlan);
  });

  it("writes the editor's unsaved text of a linking note first and carries its links in it", async () => {
    await open();
    await run.state.openEditor(plan);
    run.state.editorContent.set(`${planText} My words.`);
    run.state.isDirty.set(true);
    const renameWrite = run.host.hold("fs.write_text_file", "2026-12-30 Retro.md");
    const renamed = (async () => {
      run.state.stopEditing();
      await run.state.openEditor(retro);
      return run.state.commitEditorTitle("Retro");
    })();
    await holding("fs.write_text_file");
    await run.state.openEditor(plan);
    run.state.editorContent.set(`${planText} My words. More.`);
    run.state.isDirty.set(true);
    renameWrite();
    expect(await renamed).toBeNull();
    await vi.waitFor(async () => expect(await fileOf(PLAN)).toBe(`${carriedPlan} My words. More.`));
    await vi.waitFor(() => expect(get(run.state.editorContent)).toBe(`${carriedPlan} My words. More.`));
    expect(get(run.state.isDirty)).toBe(false);
  });
});

describe("typing in a linking note open in the editor while its rewrite is written", () => {
  it("gets the new address into the typed text, which its save then writes", async () => {
    await open();
    const { renameNote } = await import("./rename_note.ts");
    await run.state.openEditor(plan);
    const carry = run.host.hold("fs.write_text_file", PLAN);
    expect(await renameNote(retro, { title: "Retro" })).toBeNull();
    await holding("fs.write_text_file");
    run.state.editorTextChanged(`${planText} Typed.`);
    carry();
    await vi.waitFor(() => expect(get(run.state.editorContent)).toBe(`${carriedPlan} Typed.`));
    expect(get(run.state.isDirty)).toBe(true);
    run.state.stopEditing();
    await vi.waitFor(async () => expect(await fileOf(PLAN)).toBe(`${carriedPlan} Typed.`));
  });
});

describe("a linking note changed on disk is not overwritten", () => {
  it("while its rewrite is held: the other program's text stays and the notice names the note", async () => {
    await open();
    const carry = run.host.hold("fs.write_text_file", PLAN);
    await renameRetro();
    await holding("fs.write_text_file");
    await outsideWrite(PLAN, "their words [r](2026-12-30%20Sprint%20retro.md)");
    carry();
    await vi.waitFor(() => expect(get(run.state.linkNotice)).toContain(PLAN));
    expect(await fileOf(PLAN)).toBe("their words [r](2026-12-30%20Sprint%20retro.md)");
    await vi.waitFor(async () => expect(await fileOf(LOG)).toBe(carriedLog));
    expect(get(run.state.linkNotice)).not.toContain(LOG);
  });

  it("since the app read it: left as the other program wrote it, and named", async () => {
    await open();
    await outsideWrite(PLAN, "their words [r](2026-12-30%20Sprint%20retro.md)");
    await renameRetro();
    await vi.waitFor(() =>
      expect(get(run.state.linkNotice)).toBe(
        `Links to "2026-12-30 Retro.md" were not updated in ${PLAN}: changed on disk.`,
      ),
    );
    expect(await fileOf(PLAN)).toBe("their words [r](2026-12-30%20Sprint%20retro.md)");
  });
});
