import { mkdir, utimes, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchDriven, makeHome, rememberLastFolder, type DrivenApp } from "./desktop_app.ts";
import { pageReaches } from "./page_scripts.ts";
import type { TestHome } from "./test_home.ts";

const MTIME = 1_714_550_400; // seconds
// More notes than the feed reads at start, so that only the indexing pass reads the oldest one.
const NEWER_NOTES = 29;
const OLDEST = { file: "2024-04-01 Oldest.md", key: "2024-04-01|Oldest" };

// Reads one record of the page's search cache, or null; never makes the database itself.
const CACHED = `
  const readRecord = (database, store, key) => new Promise((resolve, reject) => {
    const request = database.transaction(store).objectStore(store).get(key);
    request.onsuccess = () => resolve(request.result ?? null);
    request.onerror = () => reject(request.error);
  });
  const cached = async (store, key) => {
    const database = await new Promise((resolve) => {
      const request = indexedDB.open("velumark-search");
      request.onupgradeneeded = () => request.transaction.abort();
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    });
    if (database === null) return null;
    try {
      return await readRecord(database, store, key);
    } finally {
      database.close();
    }
  };`;

let home: TestHome;
let app: DrivenApp | undefined;
let notes: string;

async function put(name: string, text: string, mtime: number): Promise<void> {
  const path = join(notes, name);
  await writeFile(path, text);
  await utimes(path, mtime, mtime);
}

async function start(): Promise<DrivenApp> {
  app = await launchDriven(home);
  await app.session.navigate("velumark://localhost/app/");
  return app;
}

async function quit(): Promise<void> {
  await app?.quitWithKeys();
  app = undefined;
}

beforeAll(async () => {
  home = await makeHome();
  notes = join(home.path, "Notes");
  await mkdir(notes);
  for (let day = 2; day <= NEWER_NOTES + 1; day++)
    await put(`2024-04-${String(day).padStart(2, "0")} Note ${day}.md`, `note of day ${day}`, MTIME);
  await put(OLDEST.file, "the oldest note", MTIME);
  // The folder opened in an earlier run, which start-up reopens.
  await rememberLastFolder(home, notes, MTIME * 1000);
});

afterAll(async () => {
  await app?.quit();
  await home?.remove();
});

describe("the search index across a quick quit", () => {
  it("finds the new words of a note changed between runs, after a quit that came before the index's delayed save", async () => {
    // First run: the whole folder is indexed and its index saved after the usual delay.
    let { session } = await start();
    expect(
      await session.run(
        `${CACHED} ${pageReaches(`new TextDecoder().decode((await cached("search-index", "Notes"))?.indexData ?? new ArrayBuffer(0)).includes("oldest")`)}`,
      ),
    ).toBe(true);
    await quit();

    await put(OLDEST.file, "the oldest note, now with kiwi", MTIME + 60);

    // Second run: the pass reads the changed note and records its new time at once; then the page's timers are
    // cancelled, which holds off the index's delayed save for certain: the quit comes first, as within a second.
    ({ session } = await start());
    expect(
      await session.run(
        `${CACHED}
        const [key, ts] = args;
        const deadline = Date.now() + 20000;
        while ((await cached("file-meta", key))?.ts !== ts) {
          if (Date.now() > deadline) return false;
          await new Promise((done) => setTimeout(done, 20));
        }
        const last = setTimeout(() => {}, 0);
        for (let id = 1; id <= last; id++) clearTimeout(id);
        return true;`,
        OLDEST.key,
        (MTIME + 60) * 1000,
      ),
    ).toBe(true);
    await quit();

    // Third run: the word is searched again until the list shows its note, since a search is a snapshot.
    ({ session } = await start());
    expect(
      await session.run(`
        const listed = () => [...document.querySelectorAll(".snippet-list .snippet-title")].map((row) => row.textContent).join("|");
        const deadline = Date.now() + 20000;
        while (listed() !== "Oldest") {
          if (Date.now() > deadline) return listed();
          const input = document.querySelector(".search-box input");
          if (input) {
            input.value = "kiwi";
            input.dispatchEvent(new Event("input", { bubbles: true }));
          }
          await new Promise((done) => setTimeout(done, 100));
        }
        return true;`),
    ).toBe(true);
  });
});
