import { createHash } from "node:crypto";
import { readdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WithHeaders } from "../notes/fs_bridge_test_support.ts";
import { NOTE_SIZE_LIMIT } from "../notes/note_size_limit.ts";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const MTIME = 1_714_550_000; // seconds
const plan = { date: "2024-05-01", title: "Plan", ts: MTIME * 1000 };
const odd = { date: "2024-05-02", title: "Odd", ts: MTIME * 1000 };
const LATIN_1 = Uint8Array.from([0x63, 0x61, 0x66, 0xe9]);
const FULL_DISK = "failed to write bytes to file at path: 2024-05-01 Plan.md: No space left on device";

/** Every file of the folder as name → SHA-256 of its bytes. */
async function hashes(): Promise<Record<string, string>> {
  const names = (await readdir(notes)).sort();
  return Object.fromEntries(
    await Promise.all(
      names.map(async (name) => [
        name,
        createHash("sha256")
          .update(await readFile(join(notes, name)))
          .digest("hex"),
      ]),
    ),
  );
}

const writes = () =>
  run.host.requests.filter((request) => request.cmd === "fs.write_text_file" || request.cmd === "fs.remove");
const editor = () => ({
  open: get(run.state.editingSnippetId)?.title ?? null,
  text: get(run.state.editorContent),
  dirty: get(run.state.isDirty),
  readOnly: get(run.state.editorReadOnly),
  failure: get(run.state.saveFailure),
});

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "the plan", MTIME);
  await writeNote(notes, "2024-05-03 Trip.md", "the trip", MTIME);
  await writeFile(join(notes, "2024-05-02 Odd.md"), LATIN_1);
  await run.state.openFolder(notes, "Notes", notes);
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(async () => {
  run.state.cancelAutoSave();
  vi.useRealTimers();
  await run.end();
});

describe("a note whose bytes are not valid UTF-8", () => {
  it.each([
    { from: "its file", load: async () => {} },
    { from: "the text the feed loaded", load: () => run.state.loadSnippetContent(odd) },
  ])("opens read-only from $from; typing, a new title or a new date write nothing", async ({ load }) => {
    const { state } = run;
    await load();
    const before = await hashes();
    run.host.requests.length = 0;

    await state.openEditor(odd);
    expect(editor()).toEqual({ open: "Odd", text: "caf\uFFFD", dirty: false, readOnly: "not-utf8", failure: null });
    state.editorTextChanged("café, fixed");
    state.editorTitleChanged("Odd fixed", "Odd");
    expect(await state.commitEditorTitle("Odd fixed")).toBe(
      'Cannot rename "2024-05-02 Odd.md": the file is not valid UTF-8 text',
    );
    expect(await state.commitEditorDate("2024-05-09")).toBe(
      'Cannot rename "2024-05-02 Odd.md": the file is not valid UTF-8 text',
    );
    await vi.advanceTimersByTimeAsync(5000);
    await state.autoSaveOnBlur();
    state.stopEditing();

    expect(writes()).toEqual([]);
    expect(await hashes()).toEqual(before);
    // The next note opens writable again.
    await state.openEditor(plan);
    expect(editor()).toMatchObject({ open: "Plan", readOnly: null });
  });

  it("makes the open editor read-only when another program rewrites the file with malformed bytes, and writable when it is mended", async () => {
    const { state } = run;
    await state.openEditor(plan);
    await writeFile(join(notes, "2024-05-01 Plan.md"), LATIN_1);
    await state.resync();
    expect(editor()).toMatchObject({ text: "caf\uFFFD", readOnly: "not-utf8", dirty: false });

    await writeNote(notes, "2024-05-01 Plan.md", "café", Date.now() / 1000 + 60);
    await state.resync();
    expect(editor()).toMatchObject({ text: "café", readOnly: null });
  });
});

describe("a save that fails", () => {
  it("shows why, keeps the text unsaved and the old file whole; closing brings the text back; a later save clears it", async () => {
    const { state } = run;
    await state.openEditor(plan);
    const before = await hashes();
    run.host.answer("fs.write_text_file", () => Promise.reject(FULL_DISK));

    state.editorTextChanged("the plan, longer");
    await vi.advanceTimersByTimeAsync(3000);
    await vi.waitFor(() => expect(editor().failure).toBe(FULL_DISK));
    expect(editor()).toMatchObject({ open: "Plan", text: "the plan, longer", dirty: true });
    await state.autoSaveOnBlur();
    expect(editor()).toMatchObject({ dirty: true, failure: FULL_DISK });

    state.stopEditing();
    await vi.waitFor(() => expect(editor().open).toBe("Plan"));
    expect(editor()).toEqual({
      open: "Plan",
      text: "the plan, longer",
      dirty: true,
      readOnly: null,
      failure: FULL_DISK,
    });
    expect(await hashes()).toEqual(before);

    // Room again: the next save writes the text and the message goes.
    run.host.answer("fs.write_text_file", async (_, request) => {
      await writeFile(decodeURIComponent(request.headers?.path ?? ""), new Uint8Array(request.args as Uint8Array));
      return null;
    });
    await state.autoSaveOnBlur();
    expect(editor()).toMatchObject({ dirty: false, failure: null });
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("the plan, longer");
  });

  it("keeps the text in the editor, and the other note closed, when another note was asked for", async () => {
    const { state } = run;
    await state.openEditor(plan);
    run.host.answer("fs.write_text_file", () => Promise.reject(FULL_DISK));
    state.editorTextChanged("the plan, longer");
    await state.openEditor({ date: "2024-05-03", title: "Trip" });
    expect(run.error).toHaveBeenCalledWith("[App] Failed to save snippet:", FULL_DISK);
    expect(editor()).toMatchObject({
      open: "Plan",
      text: "the plan, longer",
      dirty: true,
      failure: expect.stringContaining("No space left on device"),
    });
  });
});

describe("a folder removed by another program while open", () => {
  it("keeps the list, the loaded texts and the editor's unsaved text; the save shows its failure and makes no folder", async () => {
    const { state } = run;
    await state.loadSnippetContent(plan);
    await state.openEditor(plan);
    state.editorTextChanged("unsaved words");
    const list = get(state.snippetList);
    await rm(notes, { recursive: true });

    await state.resync();
    expect(run.error).toHaveBeenCalledWith(
      "[Sync] Failed to resync:",
      expect.stringContaining("failed to read directory at path"),
    );
    expect(get(state.snippetList)).toEqual(list);
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("the plan");

    await state.autoSaveOnBlur();
    expect(editor()).toMatchObject({
      open: "Plan",
      text: "unsaved words",
      dirty: true,
      failure: expect.stringContaining("failed to open file at path"),
    });
    await expect(readdir(notes)).rejects.toThrow("ENOENT");
  });
});

describe("a note the app may not write", () => {
  it("opens read-only with the reason, and typing marks nothing unsaved", async () => {
    const { state } = run;
    const read = run.host.operation("fs.read_text_file");
    run.host.answer("fs.read_text_file", async (args, request) => {
      const answer = (await read(args, request)) as WithHeaders;
      return new WithHeaders(answer.value, { ...answer.headers, "x-velumark-writable": "false" });
    });
    await state.openEditor(plan);
    state.editorTextChanged("changed");
    expect(editor()).toMatchObject({ open: "Plan", text: "the plan", readOnly: "not-writable", dirty: false });
  });
});

describe("the ways out of an editor whose save fails", () => {
  let realWrite: ReturnType<StateRun["host"]["operation"]>;

  beforeEach(async () => {
    await run.state.openEditor(plan);
    realWrite = run.host.operation("fs.write_text_file");
    run.host.answer("fs.write_text_file", () => Promise.reject(FULL_DISK));
    run.state.editorTextChanged("the plan, longer");
    run.state.stopEditing();
    await vi.waitFor(() => expect(editor()).toMatchObject({ open: "Plan", failure: FULL_DISK }));
  });

  it("shows the file's own text on the card while the editor keeps the unsaved one", async () => {
    await vi.waitFor(() => expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe("the plan"));
    expect(editor()).toMatchObject({ text: "the plan, longer", dirty: true });
  });

  it("saves the text as a new note beside it, and lets the editor go", async () => {
    const before = await hashes();
    run.host.answer("fs.write_text_file", realWrite);
    await run.state.keepAsNewNote();
    expect(editor()).toMatchObject({ open: null, dirty: false, failure: null });
    expect(await readFile(join(notes, "2024-05-01 Plan (copy).md"), "utf8")).toBe("the plan, longer");
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("the plan");
    expect(Object.keys(before).length + 1).toBe(Object.keys(await hashes()).length);
    expect(get(run.state.selectedSnippetId)?.title).toBe("Plan (copy)");
    expect(get(run.state.snippetContents).get("2024-05-01|Plan (copy)")).toBe("the plan, longer");
    await run.state.openEditor({ date: "2024-05-03", title: "Trip" });
    expect(editor().open).toBe("Trip");
  });

  it("keeps the editor and says why when the new note cannot be written either", async () => {
    await run.state.keepAsNewNote();
    expect(editor()).toMatchObject({ open: "Plan", text: "the plan, longer", dirty: true });
    expect(editor().failure).toContain("No space left on device");
  });

  it("discards the text on the user's choice, and the note shows its file's text", async () => {
    const before = await hashes();
    run.state.discardEdits();
    expect(editor()).toMatchObject({ open: null, dirty: false, failure: null });
    await vi.waitFor(() => expect(get(run.state.snippetContents).get("2024-05-01|Plan")).toBe("the plan"));
    expect(await hashes()).toEqual(before);
    await run.state.openEditor(plan);
    expect(editor()).toMatchObject({ open: "Plan", text: "the plan", dirty: false });
  });
});

describe("a note over the size limit", () => {
  const huge = { date: "2024-05-04", title: "Huge" };
  const SIZE = NOTE_SIZE_LIMIT + 6;

  beforeEach(async () => {
    await writeFile(join(notes, "2024-05-04 Huge.md"), `walrus ${"x".repeat(SIZE - 7)}`);
    vi.useRealTimers();
    await run.state.openFolder(notes, "Notes", notes);
    await vi.waitFor(() => expect(get(run.state.indexingProgress).isIndexing).toBe(false));
  });

  it("shows on its card as too large, is searched by its beginning, and is neither opened nor renamed", async () => {
    const { state } = run;
    const before = await hashes();
    run.host.requests.length = 0;
    await state.loadSnippetContent(huge);
    expect(get(state.snippetContents).get("2024-05-04|Huge")).toBe(
      "[Error loading content: the note is too large to show (32.0 MB; the limit is 32.0 MB)]",
    );
    expect(run.searchIndex.search("walrus").map((hit) => hit.title)).toEqual(["Huge"]);
    await state.openEditor(huge);
    expect(editor().open).toBeNull();
    expect(run.warn).toHaveBeenCalledWith(expect.stringContaining("[App] Cannot open snippet: the note is too large"));
    await expect(run.service(notes).renameSnippet(huge, huge.date, "Smaller")).rejects.toThrow(
      'Cannot rename "2024-05-04 Huge.md": the note is too large to show',
    );
    expect(await hashes()).toEqual(before);
    expect(writes()).toEqual([]);
  });
});
