import { mkdir, readFile, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE } from "../fixtures/paths.ts";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { loadFixtures } from "./page_fixtures.ts";
import type { TestHome } from "./test_home.ts";

const MTIME = 1_714_550_400; // seconds
const plan = { date: "2024-05-01", title: "Plan", ts: MTIME * 1000 };

// What the page's state shows, and how many files it read since the last look.
const SHOWN = `
  const { state } = window.velumarkFixtures;
  const read = (store) => {
    let value;
    store.subscribe((current) => (value = current))();
    return value;
  };
  return {
    folder: read(state.currentFolder),
    titles: read(state.snippetList).map((snippet) => snippet.title),
    editor: read(state.editorContent),
    dirty: read(state.isDirty),
    conflict: read(state.conflictStore).show,
    reads: window.reads.splice(0).length,
  };
`;

let home: TestHome;
let app: DrivenApp | undefined;
let notes: string;

async function start(): Promise<DrivenApp> {
  await app?.quit();
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  await loadFixtures(app.session, FIXTURES_BUNDLE);
  // Counts the files read through the host; every read, with or without its exactness, passes readFileText.
  await app.session.run(`
    window.reads = [];
    const backend = window.velumarkFixtures.DesktopStorageBackend.prototype;
    const read = backend.readFileText;
    backend.readFileText = function (folder, name) {
      window.reads.push(name);
      return read.call(this, folder, name);
    };
  `);
  return app;
}

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  const path = join(notes, "2024-05-01 Plan.md");
  await writeFile(path, "the plan");
  await utimes(path, MTIME, MTIME);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("auto-save and resync through the desktop host", () => {
  it("saves on blur without taking its own write for an outside change, takes in a real one, and reopens at the next start", async () => {
    const { session } = await start();
    await session.run(
      `
      const { state } = window.velumarkFixtures;
      await state.autoLoadLastFolder();
      await state.openFolder(args[0], "Notes", args[0]);
      // The indexing pass reads the file once; only what follows is counted.
      while (window.velumarkFixtures.searchIndex.search("plan").length === 0) await new Promise((done) => setTimeout(done, 20));
      window.reads.length = 0;
      await state.openEditor(args[1]);
      state.editorContent.set("saved on blur");
      state.isDirty.set(true);
      await state.autoSaveOnBlur();
      await state.resync();
      `,
      notes,
      plan,
    );
    expect(await readFile(join(notes, "2024-05-01 Plan.md"), "utf8")).toBe("saved on blur");
    expect(await session.run(SHOWN)).toEqual({
      folder: notes,
      titles: ["Plan"],
      editor: "saved on blur",
      dirty: false,
      conflict: false,
      reads: 1,
    });

    await writeFile(join(notes, "2024-05-01 Plan.md"), "changed elsewhere");
    await writeFile(join(notes, "2024-05-02 Trip.md"), "made elsewhere");
    await session.run(`await window.velumarkFixtures.state.resync();`);
    expect(await session.run(SHOWN)).toEqual({
      folder: notes,
      titles: ["Plan", "Trip"],
      editor: "changed elsewhere",
      dirty: false,
      conflict: false,
      reads: 1,
    });

    // Quit as a user does; the settings store writes every open store at exit.
    await app?.quitWithKeys();
    app = undefined;
    const restarted = await start();
    await restarted.session.run(`await window.velumarkFixtures.state.autoLoadLastFolder();`);
    expect(await restarted.session.run(SHOWN)).toMatchObject({
      folder: notes,
      titles: expect.arrayContaining(["Plan", "Trip"]),
    });
  });
});
