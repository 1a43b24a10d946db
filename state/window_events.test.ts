import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadIndexRecord } from "../search/search_database.ts";
import { SearchIndex } from "../search/search_index.ts";
import { startRun, writeNote, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let notes: string;

const plan = { date: "2024-05-01", title: "Plan", ts: 1_714_550_000_000 };
const requestsOf = (cmd: string) => run.host.requests.filter((request) => request.cmd === cmd).length;
const key = (name: string) =>
  Object.assign(new Event("keydown", { cancelable: true }), { key: name, metaKey: false, ctrlKey: false });

beforeEach(async () => {
  run = await startRun();
  notes = await run.folder("Notes");
  await writeNote(notes, "2024-05-01 Plan.md", "walrus plan", plan.ts / 1000);
  await run.state.openFolder(notes, "Notes", notes);
  await run.state.openEditor(plan);
  run.host.requests.length = 0;
});

afterEach(() => {
  vi.useRealTimers();
  return run.end();
});

// The titles the folder's cached index finds for the query, as the next start would load it.
async function cachedHits(query: string): Promise<string[]> {
  const cached = new SearchIndex();
  cached.importIndex((await loadIndexRecord("Notes")) ?? "");
  return cached.search(query).map((hit) => hit.title);
}

describe("listenToWindow", () => {
  it("saves on blur, resyncs on focus and ends editing on Escape, until its listeners are removed", async () => {
    const { state } = run;
    const target = new EventTarget();
    const stop = state.listenToWindow(target as Window);

    state.editorContent.set("blurred plan");
    state.isDirty.set(true);
    target.dispatchEvent(new Event("blur"));
    await vi.waitFor(() => expect(get(state.isDirty)).toBe(false));
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("blurred plan");
    await writeNote(notes, "2024-05-02 Outside.md", "made elsewhere");
    target.dispatchEvent(new Event("focus"));
    await vi.waitFor(() => expect(get(state.snippetList).map((snippet) => snippet.title)).toEqual(["Plan", "Outside"]));
    const escape = key("Escape");
    target.dispatchEvent(escape);
    expect(escape.defaultPrevented).toBe(true);
    expect(get(state.editingSnippetId)).toBeNull();

    stop();
    await state.openEditor(plan);
    target.dispatchEvent(new Event("focus"));
    target.dispatchEvent(key("Escape"));
    expect(get(state.editingSnippetId)).toEqual(plan);
    expect(requestsOf("fs.list_notes")).toBe(1);
  });

  it("offers the shell a save of the editor's unsaved text to await before it quits, until removed", async () => {
    const { state } = run;
    const target = new EventTarget() as EventTarget & { velumarkBeforeQuit?: () => Promise<boolean> };
    const stop = state.listenToWindow(target as Window);

    state.editorContent.set("typed just before quitting");
    state.isDirty.set(true);
    expect(await target.velumarkBeforeQuit?.()).toBe(true);
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("typed just before quitting");
    expect(get(state.isDirty)).toBe(false);

    stop();
    expect(target.velumarkBeforeQuit).toBeUndefined();
  });

  it("keeps the window, writing nothing, while the question about a note changed on disk waits; a tab asks before it goes", async () => {
    const { state } = run;
    const target = new EventTarget() as EventTarget & { velumarkBeforeQuit?: () => Promise<boolean> };
    const stop = state.listenToWindow(target as Window);
    state.editorContent.set("typed while asked");
    state.isDirty.set(true);
    await writeNote(notes, "2024-05-01 Plan.md", "changed elsewhere", plan.ts / 1000 + 100);
    const resyncing = state.resync();
    await vi.waitFor(() => expect(get(state.conflictStore).show).toBe(true));

    expect(await target.velumarkBeforeQuit?.()).toBe(false);
    const unload = new Event("beforeunload", { cancelable: true });
    target.dispatchEvent(unload);
    expect(unload.defaultPrevented).toBe(true);
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("changed elsewhere");
    expect(get(state.editorContent)).toBe("typed while asked");

    state.resolveConflict("local");
    await resyncing;
    const afterAnswer = new Event("beforeunload", { cancelable: true });
    target.dispatchEvent(afterAnswer);
    expect(afterAnswer.defaultPrevented).toBe(false);
    expect(await target.velumarkBeforeQuit?.()).toBe(true);
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("typed while asked");
    stop();
  });

  type Leaving = EventTarget & { velumarkBeforeQuit?: () => Promise<boolean> };
  it.each<{ name: string; leave: (target: Leaving) => Promise<unknown> | void }>([
    { name: "the shell's before-quit", leave: (target) => target.velumarkBeforeQuit?.() },
    { name: "the page being hidden", leave: (target) => void target.dispatchEvent(new Event("pagehide")) },
  ])(
    "on $name, writes the unsaved text and then the index holding it, without waiting for the index's delay",
    async ({ leave }) => {
      const { state } = run;
      await expect.poll(() => run.searchIndex.search("walrus").length).toBe(1);
      await run.searchIndex.flushSave();
      // The index's delayed save never comes on its own: only leaving can write it.
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const target = new EventTarget() as Leaving;
      const stop = state.listenToWindow(target as Window);

      state.editorContent.set("kiwi typed just before leaving");
      state.isDirty.set(true);
      await leave(target);
      await expect
        .poll(() => readFile(join(notes, "2024-05-01 Plan.md"), "utf8"))
        .toBe("kiwi typed just before leaving");
      await expect.poll(() => cachedHits("kiwi")).toEqual(["Plan"]);
      expect(get(state.isDirty)).toBe(false);
      stop();
    },
  );
});
