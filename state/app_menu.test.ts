import { readdir } from "node:fs/promises";
import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createBridge } from "../bridge/create_bridge.ts";
import type { CallbackStore, VelumarkBridge } from "../bridge/bridge_types.ts";
import { startRun, type StateRun } from "./state_test_support.ts";

let run: StateRun;
let bridge: VelumarkBridge;

const OFFER = "app_menu.set_available";
const offers = () => run.host.requests.filter((request) => request.cmd === OFFER).map((request) => request.args);

// The listeners the page registered, called as the desktop shell's event sink calls them.
function chooseInMenu(payload: unknown): void {
  for (const id of bridge.event.listeners("menu://action")) window[`_${id}`]?.({ event: "menu://action", payload });
}

beforeEach(async () => {
  run = await startRun();
  run.host.answer(OFFER, async () => null);
  run.host.answer("dialog.open", async () => null);
  // The double's requests, with the real bridge's callbacks and listener registry on the page's window.
  bridge = window.__VELUMARK__ as VelumarkBridge;
  const real = createBridge("token", () => Promise.reject(new Error("no fetch here")), window as CallbackStore);
  Object.assign(bridge, { transformCallback: real.transformCallback, event: real.event });
});

afterEach(() => run.end());

describe("the desktop menu's page items", () => {
  it("offers on each screen the items it can carry out, and carries out the item chosen", async () => {
    const { state } = run;
    const stop = state.listenToMenu();
    await vi.waitFor(() => expect(offers()).toEqual([{ actions: [] }]));
    state.isLoading.set(false);
    await vi.waitFor(() => expect(offers().at(-1)).toEqual({ actions: ["open-folder", "about"] }));
    // New Note is not offered on the welcome screen; were it chosen anyway, there is no folder to make it in.
    chooseInMenu({ action: "new-note" });
    const notes = await run.folder("Notes");
    await state.openFolder(notes, "Notes", notes);
    await vi.waitFor(() => expect(offers().at(-1)).toEqual({ actions: ["new-note", "open-folder", "about"] }));

    chooseInMenu({ action: "new-note" });
    await vi.waitFor(() => expect(get(state.editingSnippetId)?.title).toMatch(/^Untitled/));
    expect(await readdir(notes)).toHaveLength(1);
    chooseInMenu({ action: "about" });
    expect(get(state.aboutOpen)).toBe(true);
    chooseInMenu({ action: "open-folder" });
    await vi.waitFor(() =>
      expect(run.host.requests.filter((request) => request.cmd === "dialog.open")).toHaveLength(1),
    );

    state.aboutOpen.set(false);
    for (const payload of [{ action: "quit" }, { action: "toString" }, "about", null, { what: "about" }])
      chooseInMenu(payload);
    expect(get(state.aboutOpen)).toBe(false);
    stop();
    chooseInMenu({ action: "about" });
    expect(get(state.aboutOpen)).toBe(false);
  });

  it.each([
    { screen: "loading", loading: true, folder: null, held: 0, offered: [] },
    { screen: "welcome", loading: false, folder: null, held: 0, offered: ["open-folder", "about"] },
    { screen: "folder", loading: false, folder: "/notes", held: 0, offered: ["new-note", "open-folder", "about"] },
    { screen: "folder under a modal dialog", loading: false, folder: "/notes", held: 1, offered: [] },
    { screen: "welcome under a modal dialog", loading: false, folder: null, held: 2, offered: [] },
  ])("offers on the $screen screen $offered", async ({ loading, folder, held, offered }) => {
    const { state } = run;
    const { offeredMenuActions } = await import("./app_menu.ts");
    state.isLoading.set(loading);
    state.currentFolder.set(folder);
    state.heldByModal.set(held);
    expect(get(offeredMenuActions)).toEqual(offered);
  });

  it("sends one set at a time, so the screen reached last is what the menu offers", async () => {
    const { state } = run;
    const release = run.host.hold(OFFER);
    const stop = state.listenToMenu();
    await vi.waitFor(() => expect(run.host.isHolding(OFFER)).toBe(true));
    state.isLoading.set(false);
    const notes = await run.folder("Notes");
    await state.openFolder(notes, "Notes", notes);
    expect(offers()).toEqual([{ actions: [] }]);

    release();
    await vi.waitFor(() => expect(offers()).toHaveLength(2));
    expect(offers()[1]).toEqual({ actions: ["new-note", "open-folder", "about"] });
    stop();
  });
});
