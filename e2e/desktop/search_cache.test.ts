import { mkdir, rm, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FIXTURES_BUNDLE } from "../fixtures/paths.ts";
import { launchDriven, makeHome, type DrivenApp } from "./desktop_app.ts";
import { loadFixtures } from "./page_fixtures.ts";
import type { TestHome } from "./test_home.ts";

const WORDS = ["zebra", "yacht", "xenon", "walrus", "violin", "umbrella"];
const MTIME = 1_714_550_400; // seconds

// Indexes the folder as a start-up would, counting the files read, then saves the index at once.
const PASS = `
  const [folder, ...queries] = args;
  const fixtures = window.velumarkFixtures;
  await fixtures.getStorage();
  const backend = fixtures.DesktopStorageBackend.prototype;
  // Every read of a note, with or without its exactness, passes readFileText.
  const read = backend.readFileText;
  const reads = [];
  backend.readFileText = function (dir, name) {
    reads.push(name);
    return read.call(this, dir, name);
  };
  const progress = [];
  const stop = fixtures.indexingProgress.subscribe((value) => progress.push(value));
  progress.length = 0;
  await fixtures.indexFolder(folder, await new fixtures.SnippetService(folder).listSnippetRecords());
  stop();
  backend.readFileText = read;
  await fixtures.searchIndex.saveToIndexedDB();
  return { reads: reads.sort(), progress, hits: queries.map((query) => fixtures.searchIndex.search(query).map((hit) => hit.title)) };
`;

let home: TestHome;
let app: DrivenApp | undefined;
let notes: string;

async function put(title: string, text: string, mtime: number): Promise<void> {
  const path = join(notes, `2024-05-01 ${title}.md`);
  await writeFile(path, text);
  await utimes(path, mtime, mtime);
}

async function start(): Promise<DrivenApp> {
  await app?.quit();
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  await loadFixtures(app.session, FIXTURES_BUNDLE);
  return app;
}

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  await Promise.all(WORDS.map((word, i) => put(`note ${i + 1}`, `note ${word}`, MTIME)));
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("search cache in the desktop web view", () => {
  it("keeps a folder's index across restarts, reads only what changed, and forgets it when cleared", async () => {
    const names = WORDS.map((_, i) => `2024-05-01 note ${i + 1}.md`);

    expect(await (await start()).session.run(PASS, notes, "zebra")).toEqual({
      reads: names,
      progress: [
        { total: 6, indexed: 0, isIndexing: true },
        { total: 6, indexed: 5, isIndexing: true },
        { total: 6, indexed: 6, isIndexing: true },
        { total: 6, indexed: 6, isIndexing: false },
      ],
      hits: [["note 1"]],
    });

    await put("note 2", "note changed", MTIME + 60);
    await rm(join(notes, names[2] ?? ""));
    expect(await (await start()).session.run(PASS, notes, "zebra", "changed", "yacht", "xenon")).toEqual({
      reads: ["2024-05-01 note 2.md"],
      progress: [
        { total: 1, indexed: 0, isIndexing: true },
        { total: 1, indexed: 1, isIndexing: true },
        { total: 1, indexed: 1, isIndexing: false },
      ],
      hits: [["note 1"], ["note 2"], [], []],
    });

    const session = (await start()).session;
    expect(await session.run(PASS, notes)).toMatchObject({
      reads: [],
      progress: [{ total: 5, indexed: 5, isIndexing: false }],
    });
    await session.run(
      `await window.velumarkFixtures.clearSearchCache("Notes"); window.velumarkFixtures.searchIndex.clear();`,
    );
    expect(await session.run(PASS, notes)).toMatchObject({ reads: names.filter((_, i) => i !== 2) });
  });
});
