import { readdir, readFile, rm } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatLocalDate } from "../notes/snippet.ts";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const fileOf = (name: string) => readFile(join(notes, name), "utf8");
const writes = () => run.host.requests.filter((request) => request.cmd === "fs.write_text_file").length;

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "the plan", plan.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
});

afterEach(() => run.end());

describe("createNewSnippet", () => {
  it("creates Untitled, then Untitled 1, each opened in the editor at the top of today", async () => {
    const { state } = run;
    const today = formatLocalDate(new Date());
    await state.createNewSnippet();
    await state.createNewSnippet();

    expect((await readdir(notes)).sort()).toEqual([
      "2024-05-01 Plan.md",
      `${today} Untitled 1.md`,
      `${today} Untitled.md`,
    ]);
    expect(get(state.snippetList).map((snippet) => snippet.title)).toEqual(["Plan", "Untitled", "Untitled 1"]);
    expect(get(state.displayedList)[0]?.title).toBe("Untitled 1");
    expect(get(state.editingSnippetId)).toMatchObject({ date: today, title: "Untitled 1" });
    expect(get(state.editorContent)).toBe("");
    expect(get(state.snippetContents).get(`${today}|Untitled`)).toBe("");
    expect(get(state.selectedSnippetId)).toBeNull();
    expect(run.log.mock.calls.map(([text]) => text)).toEqual([
      ...[
        "[App] createNewSnippet called",
        "[App] Creating snippet in folder:",
        "[App] Created snippet:",
        "[App] Opening editor for new snippet",
      ],
      ...[
        "[App] createNewSnippet called",
        "[App] Creating snippet in folder:",
        "[App] Created snippet:",
        "[App] Opening editor for new snippet",
      ],
    ]);
  });

  it("with no folder open only warns", async () => {
    const { state } = run;
    state.closeFolder();
    await state.createNewSnippet();
    expect(run.warn).toHaveBeenCalledWith("[App] Cannot create snippet: no folder selected");
    expect(get(state.editingSnippetId)).toBeNull();
  });

  it("logs a folder it cannot write to and opens nothing", async () => {
    await rm(notes, { recursive: true });
    await run.state.createNewSnippet();
    expect(run.error).toHaveBeenCalledWith("[App] Failed to create snippet:", expect.anything());
    expect(get(run.state.editingSnippetId)).toBeNull();
    expect(get(run.state.snippetList)).toEqual([plan]);
  });

  it("shows the new snippet among the hits of an active query", async () => {
    const { state } = run;
    const { runSearch } = await import("../search/search_operations.ts");
    state.searchQuery.set("untitled");
    runSearch("untitled");
    expect(get(state.displayedList)).toEqual([]);
    await state.createNewSnippet();
    expect(get(state.displayedList).map((snippet) => snippet.title)).toEqual(["Untitled"]);
  });
});

describe("openEditor", () => {
  it.each([
    { entry: "no text loaded yet", contents: undefined },
    { entry: "the content panel's load-error text", contents: "[Error loading content: failed to open file]" },
  ])("with $entry opens on the file's text", async ({ contents }) => {
    const { state } = run;
    if (contents !== undefined) state.snippetContents.set(new Map([["2024-05-01|Plan", contents]]));
    await state.openEditor(plan);
    expect(get(state.editingSnippetId)).toEqual(plan);
    expect(get(state.editorContent)).toBe("the plan");
    expect(get(state.selectedSnippetId)).toEqual(plan);
  });

  it("takes a loaded text without reading the file", async () => {
    const { state } = run;
    state.snippetContents.set(new Map([["2024-05-01|Plan", "as loaded"]]));
    run.host.requests.length = 0;
    await state.openEditor(plan);
    expect(get(state.editorContent)).toBe("as loaded");
    expect(run.host.requests).toEqual([]);
  });

  it("stays closed when the file cannot be read, after writing the snippet that was open", async () => {
    const { state } = run;
    await state.openEditor(plan);
    state.editorContent.set("edited plan");
    state.isDirty.set(true);
    await state.openEditor({ date: "2024-05-01", title: "Missing", ts: 1 });
    expect(get(state.editingSnippetId)).toBeNull();
    expect(run.error).toHaveBeenCalledWith("[App] Failed to open snippet:", expect.anything());
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("edited plan"));
  });

  it.each([
    { action: "opening another note", leave: () => run.state.openEditor({ date: "2024-05-01", title: "Trip" }) },
    { action: "making a new note", leave: () => run.state.createNewSnippet() },
  ])("on $action, keeps the edited text in the editor with the reason when its write fails", async ({ leave }) => {
    const { state } = run;
    await writeNote(notes, "2024-05-01 Trip.md", "the trip");
    await state.openEditor(plan);
    state.editorContent.set("edited plan");
    state.isDirty.set(true);
    run.host.answer("fs.write_text_file", async () => Promise.reject("No space left on device (os error 28)"));
    await leave();
    expect(get(state.editingSnippetId)).toEqual(plan);
    expect(get(state.editorContent)).toBe("edited plan");
    expect(get(state.isDirty)).toBe(true);
    expect(get(state.saveFailure)).toContain("No space left on device");
    expect(await readdir(notes)).toEqual(["2024-05-01 Plan.md", "2024-05-01 Trip.md"]);
  });

  it("does not let a slow read open its snippet over a later choice", async () => {
    const { state } = run;
    await writeNote(notes, "2024-05-01 Slow.md", "slow text");
    state.snippetContents.set(new Map([["2024-05-01|Plan", "the plan"]]));
    const release = run.host.hold("fs.read_text_file");
    const slow = state.openEditor({ date: "2024-05-01", title: "Slow" });
    await state.openEditor(plan);
    release();
    await slow;
    expect(get(state.editingSnippetId)).toEqual(plan);
    expect(get(state.editorContent)).toBe("the plan");
  });

  it("leaves the editor to a new note made while another note was still read, with the title typed into it", async () => {
    const { state } = run;
    const today = formatLocalDate(new Date());
    await writeNote(notes, "2024-05-01 Slow.md", "slow text");
    const release = run.host.hold("fs.read_text_file", "Slow");
    const slow = state.openEditor({ date: "2024-05-01", title: "Slow" });
    await vi.waitFor(() => expect(run.host.isHolding("fs.read_text_file")).toBe(true));
    await state.createNewSnippet();
    state.editorTitleChanged("Groceries", "Untitled");
    release();
    await slow;
    expect(get(state.editingSnippetId)).toMatchObject({ date: today, title: "Untitled" });
    expect(await state.commitEditorTitle("Groceries")).toBeNull();
    expect((await readdir(notes)).sort()).toEqual([
      "2024-05-01 Plan.md",
      "2024-05-01 Slow.md",
      `${today} Groceries.md`,
    ]);
  });
});

describe("a title typed and not yet committed when another note takes the editor", () => {
  const trip = { date: "2024-05-01", title: "Trip", ts: 1 };

  it.each([
    { typed: "Weekly plan", other: "opening another note", alert: null, plan: "2024-05-01 Weekly plan.md" },
    {
      typed: "Trip",
      other: "opening another note",
      alert: 'Snippet "Trip" already exists on 2024-05-01',
      plan: "2024-05-01 Plan.md",
    },
    { typed: "Weekly plan", other: "making a new note", alert: null, plan: "2024-05-01 Weekly plan.md" },
  ])("$typed is committed first, on $other", async ({ typed, other, alert, plan: planFile }) => {
    const { state } = run;
    const alerts = vi.fn();
    vi.stubGlobal("alert", alerts);
    await writeNote(notes, "2024-05-01 Trip.md", "the trip");
    await state.openEditor(plan);
    state.editorTextChanged("edited plan");
    state.editorTitleChanged(typed, "Plan");
    await (other === "making a new note" ? state.createNewSnippet() : state.openEditor(trip));

    expect(get(state.editingSnippetId)).toMatchObject(other === "making a new note" ? { title: "Untitled" } : trip);
    expect(await fileOf(planFile)).toBe("edited plan");
    expect((await readdir(notes)).filter((name) => name.startsWith("2024-05-01")).sort()).toEqual(
      [planFile, "2024-05-01 Trip.md"].sort(),
    );
    expect(alerts.mock.calls).toEqual(alert === null ? [] : [[alert]]);
  });
});

describe("stopEditing", () => {
  it("closes the editor, takes in the unsaved text at once and writes it", async () => {
    const { state } = run;
    await state.openEditor(plan);
    state.editorContent.set("final plan");
    state.isDirty.set(true);
    const before = Date.now();
    state.stopEditing();
    expect(get(state.editingSnippetId)).toBeNull();
    expect(get(state.isDirty)).toBe(false);
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("final plan");
    expect(get(state.snippetList)[0]?.ts).toBeGreaterThanOrEqual(before);
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("final plan"));
  });

  it("writes nothing for an editor without unsaved changes", async () => {
    const { state } = run;
    await state.openEditor(plan);
    const before = writes();
    state.stopEditing();
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(writes()).toBe(before);
    expect(get(state.editingSnippetId)).toBeNull();
  });
});

describe("global keys", () => {
  const press = (key: string, modifiers: Partial<KeyboardEventInit> = {}) => {
    const event = {
      key,
      metaKey: false,
      ctrlKey: false,
      ...modifiers,
      defaultPrevented: false,
      preventDefault() {
        this.defaultPrevented = true;
      },
    };
    run.state.handleGlobalKeydown(event as unknown as KeyboardEvent);
    return event.defaultPrevented;
  };

  it.each([
    { keys: "Ctrl+N", key: "n", modifiers: { ctrlKey: true }, creates: true },
    { keys: "Cmd+N", key: "n", modifiers: { metaKey: true }, creates: true },
    { keys: "Shift+Cmd+N", key: "N", modifiers: { metaKey: true, shiftKey: true }, creates: false },
    { keys: "N alone", key: "n", modifiers: {}, creates: false },
  ])("$keys creates a snippet: $creates", async ({ key, modifiers, creates }) => {
    expect(press(key, modifiers)).toBe(creates);
    await vi.waitFor(() => expect(get(run.state.snippetList)).toHaveLength(creates ? 2 : 1));
  });

  it("Escape ends editing, writing unsaved changes, and is left alone while no snippet is edited", async () => {
    const { state } = run;
    expect(press("Escape")).toBe(false);
    await state.openEditor(plan);
    state.editorContent.set("escaped plan");
    state.isDirty.set(true);
    expect(press("Escape")).toBe(true);
    expect(get(state.editingSnippetId)).toBeNull();
    await vi.waitFor(async () => expect(await fileOf("2024-05-01 Plan.md")).toBe("escaped plan"));
  });
});
