import { dirname } from "node:path";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE, type Fixtures } from "../fixtures/paths.ts";
import { startWebSuite } from "./web_suite.ts";

declare global {
  interface Window {
    velumarkFixtures: Fixtures;
  }
}

const web = startWebSuite({ mounts: { "/e2e-fixtures/": dirname(FIXTURES_BUNDLE) }, bypassPolicy: true });
let consoleLines: string[];

/** A fresh start of the application page with the fixture bundle and the given browser configuration. */
async function startPage(config?: object): Promise<void> {
  await web.page.goto(`${web.server.origin}/app/`);
  await web.page.evaluate((config) => {
    localStorage.clear();
    if (config) localStorage.setItem("velumark-config", JSON.stringify(config));
  }, config);
  await restartPage();
}

/** Loads the page again, as the next start of the application would, keeping its browser storage. */
async function restartPage(): Promise<void> {
  await web.page.goto(`${web.server.origin}/app/`);
  await web.page.addScriptTag({ url: "/e2e-fixtures/fixtures.js" });
  consoleLines.length = 0;
}

beforeAll(() => {
  web.page.on("console", (message) => consoleLines.push(message.text()));
});

beforeEach(async () => {
  consoleLines = [];
  await web.page.goto(`${web.server.origin}/app/`);
  await web.page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry("notes", { recursive: true }).catch(() => undefined);
    const notes = await root.getDirectoryHandle("notes", { create: true });
    const stream = await (await notes.getFileHandle("2024-05-01 Plan.md", { create: true })).createWritable();
    await stream.write("the plan");
    await stream.close();
  });
});

// What the page's state shows: the open folder's name, whether it is a directory handle, and the listed titles.
function shownFolder(): Promise<{ name: string; handle: boolean; titles: string[] }> {
  return web.page.evaluate(() => {
    const { state } = window.velumarkFixtures;
    const read = <T>(store: { subscribe(run: (value: T) => void): () => void }): T => {
      let value!: T;
      store.subscribe((current) => (value = current))();
      return value;
    };
    const folder = read(state.currentFolder);
    return {
      name: read(state.folderName),
      handle: typeof folder === "object" && folder?.kind === "directory",
      titles: read(state.snippetList).map((snippet) => snippet.title),
    };
  });
}

describe("state operations on browser folders", () => {
  it("keeps a picked folder's handle under an fsa: path and reopens it at the next start", async () => {
    await startPage();
    await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      Object.assign(window, { showDirectoryPicker: async () => notes });
      await window.velumarkFixtures.state.pickNewFolder("welcome");
    });
    expect(await shownFolder()).toEqual({ name: "notes", handle: true, titles: ["Plan"] });
    const config = JSON.parse((await web.page.evaluate(() => localStorage.getItem("velumark-config"))) ?? "{}") as {
      recentFolders: { name: string; path: string }[];
      lastFolderPath: string;
    };
    expect(config.recentFolders).toEqual([
      { name: "notes", path: expect.stringMatching(/^fsa:notes:\d+$/), lastOpened: expect.any(Number) },
    ]);
    expect(config.lastFolderPath).toBe(config.recentFolders[0]?.path);

    await restartPage();
    await web.page.evaluate(() => window.velumarkFixtures.state.autoLoadLastFolder());
    expect(await shownFolder()).toEqual({ name: "notes", handle: true, titles: ["Plan"] });
  });

  it.each([
    { case: "a handle that was never kept", path: "fsa:notes:1" },
    { case: "a path that is no browser folder", path: "/home/user/notes" },
  ])("ends start-up at the welcome dialog without a message for $case", async ({ path }) => {
    await startPage({ recentFolders: [{ name: "notes", path, lastOpened: 1 }], lastFolderPath: path });
    await web.page.evaluate(() => window.velumarkFixtures.state.autoLoadLastFolder());
    expect(await shownFolder()).toEqual({ name: "", handle: false, titles: [] });
    expect(consoleLines).toEqual([]);
  });

  it("warns and keeps the open folder when a recent folder's handle is gone", async () => {
    await startPage();
    await web.page.evaluate(async () => {
      const notes = await (await navigator.storage.getDirectory()).getDirectoryHandle("notes");
      Object.assign(window, { showDirectoryPicker: async () => notes });
      const { state } = window.velumarkFixtures;
      await state.pickNewFolder("panel");
      await state.openRecentFolder({ name: "lost", path: "fsa:lost:1", lastOpened: 1 });
    });
    expect(consoleLines).toContain("Could not retrieve folder handle");
    expect(await shownFolder()).toEqual({ name: "notes", handle: true, titles: ["Plan"] });
  });
});
