import { mkdir, readFile, rm, utimes, writeFile } from "node:fs/promises";
import { basename, join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFsBridge, type FsBridgeDouble } from "../notes/fs_bridge_test_support.ts";
import type { Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { getStorage } from "../notes/storage.ts";
import { indexFolder } from "./index_folder.ts";
import { getFileMetaByFolder, loadIndexRecord, putFileMeta, saveIndexRecord } from "./search_database.ts";
import { emptySearchDatabase, putRawIndexRecord } from "./search_database_test_support.ts";
import { SearchIndex, searchIndex } from "./search_index.ts";
import { indexingProgress, type IndexingProgress } from "./search_stores.ts";

const DAY = "2024-05-01";
const MTIME = 1_700_000_000; // seconds

let host: FsBridgeDouble;
let progress: IndexingProgress[];
let stopRecording: () => void;

// Writes a snippet file with a modification time in seconds.
async function put(folder: string, title: string, text: string, mtime = MTIME): Promise<void> {
  const path = join(folder, `${DAY} ${title}.md`);
  await writeFile(path, text);
  await utimes(path, mtime, mtime);
}

// Words far enough apart that no one finds another by prefix or fuzzily.
const WORDS = [
  "zebra",
  "yacht",
  "xenon",
  "walrus",
  "violin",
  "umbrella",
  "tulip",
  "saturn",
  "quartz",
  "piano",
  "orbit",
  "nectar",
];

// Writes `count` snippets titled "<word> 1", "<word> 2", …, the i-th holding `word` and the i-th of WORDS.
async function fill(folder: string, count: number, word: string): Promise<string[]> {
  const titles = Array.from({ length: count }, (_, i) => `${word} ${i + 1}`);
  await Promise.all(titles.map((title, i) => put(folder, title, `${word} ${WORDS[i] ?? ""}`)));
  return titles;
}

const list = (folder = host.folder) => new SnippetService(folder).listSnippetRecords();
const folderId = () => basename(host.folder);
const titlesOf = (query: string) =>
  searchIndex
    .search(query)
    .map((hit) => hit.title)
    .sort();

// The titles of the files read since the last call.
function reads(): string[] {
  const read = host.requests.filter((request) => request.cmd === "fs.read_text_file");
  host.requests.length = 0;
  return read
    .map((request) => basename(String((request.args as { path: string }).path), ".md").slice(DAY.length + 1))
    .sort();
}

// Runs a first pass, saves its index at once and clears it, as reopening the folder would find it.
async function indexedBefore(): Promise<void> {
  await indexFolder(host.folder, await list());
  await searchIndex.saveToIndexedDB();
  searchIndex.clear();
  reads();
  progress.length = 0;
}

beforeEach(async () => {
  host = await installFsBridge();
  await getStorage();
  await emptySearchDatabase();
  indexingProgress.set({ total: 0, indexed: 0, isIndexing: false });
  progress = [];
  stopRecording = indexingProgress.subscribe((value) => progress.push(value));
  progress.length = 0;
});

afterEach(async () => {
  stopRecording();
  searchIndex.clear();
  vi.restoreAllMocks();
  await host.remove();
});

describe("indexFolder", () => {
  it("reads every file at the first opening, counting up by 5, records each file and saves the index", async () => {
    const titles = await fill(host.folder, 12, "note");
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual([...titles].sort());
    expect(progress).toEqual([
      { total: 12, indexed: 0, isIndexing: true },
      { total: 12, indexed: 5, isIndexing: true },
      { total: 12, indexed: 10, isIndexing: true },
      { total: 12, indexed: 12, isIndexing: true },
      { total: 12, indexed: 12, isIndexing: false },
    ]);
    expect(titlesOf("nectar")).toEqual(["note 12"]);
    const records = await getFileMetaByFolder(folderId());
    expect(records.get(`${DAY}|note 3`)).toMatchObject({ ts: MTIME * 1000, indexed: true });
    expect(records.size).toBe(12);
    await vi.waitFor(async () => expect(await loadIndexRecord(folderId())).not.toBeNull(), { timeout: 3000 });
  });

  it("reads no file when reopening an unchanged folder and reports every snippet as indexed", async () => {
    await fill(host.folder, 7, "note");
    await indexedBefore();
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual([]);
    expect(progress).toEqual([{ total: 7, indexed: 7, isIndexing: false }]);
    expect(titlesOf("tulip")).toEqual(["note 7"]);
  });

  it("reads again a changed and a backwards-dated file, and drops a deleted file's document but not its record", async () => {
    await fill(host.folder, 6, "note");
    await indexedBefore();
    await put(host.folder, "note 1", "changed", MTIME + 60);
    await put(host.folder, "note 2", "backdated", MTIME - 60);
    await rm(join(host.folder, `${DAY} note 3.md`));
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual(["note 1", "note 2"]);
    expect(progress).toEqual([
      { total: 2, indexed: 0, isIndexing: true },
      { total: 2, indexed: 2, isIndexing: true },
      { total: 2, indexed: 2, isIndexing: false },
    ]);
    expect(titlesOf("zebra")).toEqual([]);
    expect(titlesOf("yacht")).toEqual([]);
    expect(titlesOf("changed")).toEqual(["note 1"]);
    expect(titlesOf("backdated")).toEqual(["note 2"]);
    expect(titlesOf("xenon")).toEqual([]);
    expect(titlesOf("note")).toHaveLength(5);
    expect((await getFileMetaByFolder(folderId())).has(`${DAY}|note 3`)).toBe(true);
  });

  it("reads again a re-read file whose text never reached the saved index, though its record says it was indexed", async () => {
    await fill(host.folder, 3, "note");
    await indexedBefore();
    await put(host.folder, "note 2", "note kiwi", MTIME + 60);
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual(["note 2"]);
    // Quit before the debounced save: the record holds the new time, the cached index the old text.
    searchIndex.clear();
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual(["note 2"]);
    expect(titlesOf("kiwi")).toEqual(["note 2"]);
  });

  // `indexed`: the time of the snippet's document in the cached index, null for none; by default the recorded time.
  it.each<{
    name: string;
    record?: { ts: number; indexed: boolean };
    indexed?: number | null;
    ts?: number;
    read: boolean;
  }>([
    { name: "no record", ts: 5, read: true },
    { name: "a record not marked indexed", record: { ts: 5, indexed: false }, ts: 5, read: true },
    { name: "the recorded time", record: { ts: 5, indexed: true }, ts: 5, read: false },
    { name: "a later time", record: { ts: 5, indexed: true }, ts: 6, read: true },
    { name: "an earlier time", record: { ts: 5, indexed: true }, ts: 4, read: true },
    { name: "time 0", record: { ts: 5, indexed: true }, ts: 0, read: false },
    { name: "no time", record: { ts: 5, indexed: true }, read: false },
    {
      name: "the recorded time but no document in the index",
      record: { ts: 5, indexed: true },
      indexed: null,
      ts: 5,
      read: true,
    },
    {
      name: "the recorded time but a document of an earlier time",
      record: { ts: 5, indexed: true },
      indexed: 4,
      ts: 5,
      read: true,
    },
    {
      name: "the recorded time but a document without time",
      record: { ts: 5, indexed: true },
      indexed: 0,
      ts: 5,
      read: true,
    },
    { name: "no time and no document in the index", record: { ts: 5, indexed: true }, indexed: null, read: true },
    { name: "no time and a document of another time", record: { ts: 5, indexed: true }, indexed: 4, read: false },
  ])(
    "with a cached index, reads a listed snippet with $name: $read",
    async ({ record, indexed = record?.ts ?? null, ts, read }) => {
      await put(host.folder, "Plan", "plan");
      const snippet: Snippet = ts === undefined ? { date: DAY, title: "Plan" } : { date: DAY, title: "Plan", ts };
      const cached = new SearchIndex();
      cached.addDocument({ date: DAY, title: "Other" }, "other");
      if (indexed !== null) cached.addDocument({ date: DAY, title: "Plan", ts: indexed }, "plan");
      await saveIndexRecord(folderId(), cached.exportIndex());
      cached.clear();
      if (record) await putFileMeta(folderId(), { id: `${DAY}|Plan`, date: DAY, title: "Plan", ...record });
      await indexFolder(host.folder, [snippet]);
      expect(reads()).toEqual(read ? ["Plan"] : []);
    },
  );

  const earlierForm = (exported: string) => JSON.stringify({ ...JSON.parse(exported), version: 3 });
  const cutShort = (exported: string) => new TextEncoder().encode(exported).slice(0, exported.length >> 1).buffer;
  it.each([
    { name: "no cached index", cached: null },
    { name: "a cached index that cannot be imported", cached: () => saveIndexRecord(folderId(), "{broken") },
    // Each of these holds every document, so only a reading anew gets past it.
    {
      name: "the index cached as text by an earlier version",
      cached: (exported: string) => putRawIndexRecord(folderId(), earlierForm(exported)),
    },
    {
      name: "the index cached in the earlier format, as bytes",
      cached: (exported: string) => saveIndexRecord(folderId(), earlierForm(exported)),
    },
    {
      name: "the index's bytes cut short",
      cached: (exported: string) => putRawIndexRecord(folderId(), cutShort(exported)),
    },
  ])("reads every listed file, whatever the records say, with $name", async ({ cached }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const titles = await fill(host.folder, 3, "note");
    await indexFolder(host.folder, await list());
    const exported = searchIndex.exportIndex();
    // The debounced save never ran: the records say indexed, the cache holds no usable index.
    searchIndex.clear();
    if (cached !== null) await cached(exported);
    reads();
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual(titles);
    expect(titlesOf("note")).toEqual(titles);
  });

  it("logs a file that cannot be read, counts it, and tries it again at the next pass", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await fill(host.folder, 3, "note");
    host.answer("fs.read_text_file", async ({ path }) => {
      if (String(path).endsWith("note 2.md")) throw "failed to open file at path";
      const bytes = await readFile(String(path));
      return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    });
    await indexFolder(host.folder, await list());
    expect(error).toHaveBeenCalledWith(`Failed to index ${DAY} note 2:`, "failed to open file at path");
    expect(progress.at(-1)).toEqual({ total: 3, indexed: 3, isIndexing: false });
    expect((await getFileMetaByFolder(folderId())).has(`${DAY}|note 2`)).toBe(false);
    await searchIndex.saveToIndexedDB();
    searchIndex.clear();
    reads();
    await indexFolder(host.folder, await list());
    expect(reads()).toEqual(["note 2"]);
  });

  it.each([
    { name: "clear() and the next pass started while it reads", nextStartsFirst: true },
    { name: "clear() alone, the next pass starting once it ended", nextStartsFirst: false },
  ])("stops the old folder's pass at $name, so none of its texts reach the new index", async ({ nextStartsFirst }) => {
    await fill(host.folder, 12, "old");
    const newFolder = join(host.folder, "New");
    await mkdir(newFolder);
    await fill(newFolder, 3, "new");
    const newList = await list(newFolder);
    const release = host.hold("fs.read_text_file");
    const oldPass = indexFolder(host.folder, await list());
    await vi.waitFor(() => expect(host.timeline.some((line) => line.startsWith("start fs.read_text_file"))).toBe(true));

    searchIndex.clear();
    if (nextStartsFirst) {
      const newPass = indexFolder(newFolder, newList);
      release();
      await Promise.all([oldPass, newPass]);
    } else {
      release();
      await oldPass;
      await indexFolder(newFolder, newList);
    }

    expect(titlesOf("old")).toEqual([]);
    expect(titlesOf("new")).toEqual(["new 1", "new 2", "new 3"]);
    expect(reads().filter((title) => title.startsWith("old"))).toHaveLength(5);
    expect(progress.at(-1)).toEqual({ total: 3, indexed: 3, isIndexing: false });
    expect([...(await getFileMetaByFolder("New")).keys()].sort()).toEqual([
      `${DAY}|new 1`,
      `${DAY}|new 2`,
      `${DAY}|new 3`,
    ]);
  });

  it("lets a newer pass overtake one still loading the cache, which then changes nothing", async () => {
    await fill(host.folder, 3, "note");
    const listed = await list();
    const overtaken = indexFolder(host.folder, listed);
    const latest = indexFolder(host.folder, listed);
    await Promise.all([overtaken, latest]);
    expect(reads()).toEqual(["note 1", "note 2", "note 3"]);
    expect(progress).toEqual([
      { total: 3, indexed: 0, isIndexing: true },
      { total: 3, indexed: 3, isIndexing: true },
      { total: 3, indexed: 3, isIndexing: false },
    ]);
  });

  it("leaves the index unbound and unread when clear() comes while the pass loads the cache", async () => {
    await fill(host.folder, 3, "note");
    const listed = await list();
    const pass = indexFolder(host.folder, listed);
    searchIndex.clear();
    await pass;
    expect(searchIndex.folderId).toBe("");
    expect(reads()).toEqual([]);
    expect(progress).toEqual([]);
  });
});
