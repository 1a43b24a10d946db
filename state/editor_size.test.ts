import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startRun, type StateRun } from "./state_test_support.ts";

let run: StateRun;

afterEach(() => run.end());

const sizes = () => [get(run.state.editorWidth), get(run.state.editorHeight)];

describe("takeEditorSize", () => {
  it.each([
    { stored: undefined, taken: [700, 500] },
    { stored: { width: 640, height: 480 }, taken: [640, 480] },
    { stored: { width: 5000, height: 10 }, taken: [800, 200] },
  ])("takes $stored as $taken", async ({ stored, taken }) => {
    run = await startRun(stored === undefined ? {} : { editorSize: stored });
    await run.state.takeEditorSize();
    expect(sizes()).toEqual(taken);
  });

  it("keeps the sizes when the configuration cannot be read", async () => {
    run = await startRun();
    run.state.editorWidth.set(555);
    vi.spyOn(await import("../notes/config/config_settings.ts"), "getEditorSize").mockRejectedValue(
      new Error("unreadable"),
    );
    await run.state.takeEditorSize();
    expect(sizes()).toEqual([555, 400]);
  });
});

describe("resizeEditor and keepEditorSize", () => {
  it("follows the pointer from the bottom right within 300..800 by 200..600, and keeps the size reached", async () => {
    run = await startRun();
    const view = { width: 1200, height: 800 };
    const moves: [Parameters<typeof run.state.resizeEditor>[0], number, number, number[]][] = [
      ["both", 650, 420, [550, 380]],
      ["width", 1100, 0, [300, 380]],
      ["height", 0, 750, [300, 200]],
      ["both", -50, -50, [800, 600]],
    ];
    for (const [direction, x, y, reached] of moves) {
      run.state.resizeEditor(direction, { x, y }, view);
      expect(sizes()).toEqual(reached);
    }
    run.state.keepEditorSize();
    await vi.waitFor(() => expect(run.settings.editorSize).toEqual({ width: 800, height: 600 }));
  });
});
