import { readFile, rm } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const planText = () => readFile(join(notes, "2024-05-01 Plan.md"), "utf8");
const requestsOf = (cmd: string) => run.host.requests.filter((request) => request.cmd === cmd).length;

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", plan.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
  await run.state.openEditor(plan);
  run.host.requests.length = 0;
});

afterEach(() => run.end());

describe("autoSaveOnBlur", () => {
  it("writes nothing while the editor holds no unsaved changes, or no folder is open", async () => {
    await run.state.autoSaveOnBlur();
    run.state.isDirty.set(true);
    run.state.currentFolder.set(null);
    await run.state.autoSaveOnBlur();
    expect(requestsOf("fs.write_text_file")).toBe(0);
  });

  it("writes the unsaved text and gives the record and the known time one same time, so no resync takes it for a change", async () => {
    const { state } = run;
    state.editorContent.set("zebra plan");
    state.isDirty.set(true);
    await state.autoSaveOnBlur();
    expect(await planText()).toBe("zebra plan");
    expect(get(state.isDirty)).toBe(false);
    expect(get(state.snippetContents).get("2024-05-01|Plan")).toBe("zebra plan");
    const saved = get(state.snippetList)[0]?.ts;
    expect(saved).toBeGreaterThan(plan.ts);
    expect(state.knownModifiedTimes.get("2024-05-01|Plan")).toBe(saved);
    expect(run.searchIndex.search("zebra").map((hit) => hit.title)).toEqual(["Plan"]);

    await state.resync();
    expect(requestsOf("fs.read_text_file")).toBe(0);
  });

  it("leaves the editor dirty when the text changed while it was written", async () => {
    const { state } = run;
    state.editorContent.set("first words");
    state.isDirty.set(true);
    const release = run.host.hold("fs.write_text_file");
    const saving = state.autoSaveOnBlur();
    await vi.waitFor(() => expect(requestsOf("fs.write_text_file")).toBe(1));
    state.editorContent.set("first words and more");
    release();
    await saving;
    expect(await planText()).toBe("first words");
    expect(get(state.isDirty)).toBe(true);
  });

  it("logs a failed write and keeps the edits unsaved", async () => {
    const { state } = run;
    state.editorContent.set("zebra plan");
    state.isDirty.set(true);
    await rm(notes, { recursive: true });
    await state.autoSaveOnBlur();
    expect(run.error).toHaveBeenCalledWith("[Sync] Failed to auto-save:", expect.anything());
    expect(get(state.isDirty)).toBe(true);
    expect(get(state.editorContent)).toBe("zebra plan");
  });
});
