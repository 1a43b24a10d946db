import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  clearSearchCache,
  getFileMetaByFolder,
  loadIndexRecord,
  openSearchDatabase,
  putFileMeta,
  saveIndexRecord,
} from "./search_database.ts";
import { emptySearchDatabase, putRawIndexRecord, rawIndexRecord } from "./search_database_test_support.ts";

const meta = (title: string, ts = 1) => ({ id: `2024-05-01|${title}`, date: "2024-05-01", title, ts, indexed: true });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.resetModules();
});

describe("records", () => {
  beforeEach(emptySearchDatabase);

  it("keeps one connection for the run", async () => {
    expect(await openSearchDatabase()).toBe(await openSearchDatabase());
  });

  it("gives a folder's index text, and none for a missing or empty one", async () => {
    await saveIndexRecord("Notes", "{}");
    await saveIndexRecord("Empty", "");
    expect(await loadIndexRecord("Notes")).toBe("{}");
    expect(await loadIndexRecord("Empty")).toBeNull();
    expect(await loadIndexRecord("Missing")).toBeNull();
  });

  it("stores the index text as its UTF-8 bytes and gives the text back", async () => {
    const text = '{"titles":["Café ☕ 𝄞"]}';
    await saveIndexRecord("Notes", text);
    const stored = (await rawIndexRecord("Notes"))?.["indexData"];
    expect(stored).toBeInstanceOf(ArrayBuffer);
    expect(new Uint8Array(stored as ArrayBuffer)).toEqual(new TextEncoder().encode(text));
    expect(await loadIndexRecord("Notes")).toBe(text);
  });

  it.each([
    { name: "text, as an older version stored it", indexData: '{"version":3}' },
    { name: "a typed array rather than its buffer", indexData: new TextEncoder().encode("{}") },
    { name: "no index data", indexData: undefined },
  ])("gives no index for a record holding $name", async ({ indexData }) => {
    await putRawIndexRecord("Notes", indexData);
    expect(await loadIndexRecord("Notes")).toBeNull();
  });

  it("keeps one file record per snippet key, owned by the folder that wrote it last", async () => {
    await putFileMeta("A", meta("Plan", 1));
    await putFileMeta("A", meta("Only A"));
    await putFileMeta("B", meta("Plan", 2));
    expect([...(await getFileMetaByFolder("A")).keys()]).toEqual(["2024-05-01|Only A"]);
    expect(await getFileMetaByFolder("B")).toEqual(
      new Map([["2024-05-01|Plan", { ...meta("Plan", 2), folderId: "B" }]]),
    );
  });

  it("clears one folder's index and file records and nothing else", async () => {
    await saveIndexRecord("A", "a");
    await saveIndexRecord("B", "b");
    await putFileMeta("A", meta("One"));
    await putFileMeta("A", meta("Two"));
    await putFileMeta("B", meta("Three"));
    await clearSearchCache("A");
    await clearSearchCache("Never cached");
    expect(await loadIndexRecord("A")).toBeNull();
    expect((await getFileMetaByFolder("A")).size).toBe(0);
    expect(await loadIndexRecord("B")).toBe("b");
    expect([...(await getFileMetaByFolder("B")).keys()]).toEqual(["2024-05-01|Three"]);
  });
});

describe("a database that cannot be opened", () => {
  it("fails each use, logged as the index says, keeps searching in memory, and is opened at the next try", async () => {
    const factory = new IDBFactory();
    vi.stubGlobal("indexedDB", factory);
    // A database of a later version refuses an open at this one.
    await new Promise<void>((resolve) => {
      const request = factory.open("velumark-search", 3);
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
    });
    const database = await import("./search_database.ts");
    const { SearchIndex } = await import("./search_index.ts");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});

    await expect(database.openSearchDatabase()).rejects.toMatchObject({ name: "VersionError" });
    const index = new SearchIndex();
    expect(await index.loadFromIndexedDB("Notes")).toBe(false);
    expect(error).toHaveBeenLastCalledWith(
      "Failed to load search index:",
      expect.objectContaining({ name: "VersionError" }),
    );
    expect(await index.getStoredFileMeta("Notes")).toEqual(new Map());
    expect(error).toHaveBeenLastCalledWith(
      "Failed to get file meta:",
      expect.objectContaining({ name: "VersionError" }),
    );
    index.addDocument({ date: "2024-05-01", title: "Plan", ts: 1 }, "text");
    await vi.waitFor(() => expect(error).toHaveBeenLastCalledWith(expect.objectContaining({ name: "VersionError" })));
    expect(index.search("text").map((hit) => hit.title)).toEqual(["Plan"]);
    await index.saveToIndexedDB();
    expect(error).toHaveBeenLastCalledWith(
      "Failed to save search index:",
      expect.objectContaining({ name: "VersionError" }),
    );
    index.clear();

    await new Promise((resolve) => (factory.deleteDatabase("velumark-search").onsuccess = resolve));
    await database.saveIndexRecord("Notes", "{}");
    expect(await database.loadIndexRecord("Notes")).toBe("{}");
  });
});
