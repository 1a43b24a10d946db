import { get } from "svelte/store";
import { afterEach, describe, expect, it } from "vitest";
import { startRun, type StateRun } from "./state_test_support.ts";

let run: StateRun | undefined;

afterEach(async () => {
  await run?.end();
  run = undefined;
});

describe("a config.json whose values are of the wrong type or out of range", () => {
  it.each<{ kind: string; settings: Record<string, unknown>; panel: number; editor: [number, number] }>([
    {
      kind: "wrong types: the defaults",
      settings: { recentFolders: "oops", lastFolderPath: 42, leftPanelWidth: "wide", editorSize: [1, 2] },
      panel: 280,
      editor: [700, 500],
    },
    {
      kind: "nulls and broken entries: the defaults",
      settings: {
        recentFolders: [null, { name: 3 }, { name: "Kept", path: "/nowhere/Kept", lastOpened: 1 }],
        leftPanelWidth: null,
        editorSize: { width: "x" },
      },
      panel: 280,
      editor: [700, 500],
    },
    {
      kind: "numbers out of range: the nearest limits",
      settings: { leftPanelWidth: 1e9, editorSize: { width: -5, height: 1e6 } },
      panel: 600,
      editor: [300, 600],
    },
  ])("$kind; the welcome dialog shows and nothing is written", async ({ settings, panel, editor }) => {
    run = await startRun(structuredClone(settings));
    const { state } = run;
    await state.autoLoadLastFolder();
    await state.takeEditorSize();

    expect(get(state.currentFolder)).toBeNull();
    expect([get(state.leftPanelWidth), get(state.editorWidth), get(state.editorHeight)]).toEqual([panel, ...editor]);
    expect(run.host.requests.filter((request) => request.cmd === "store.set")).toEqual([]);
    expect(run.warn).not.toHaveBeenCalled();
  });
});
