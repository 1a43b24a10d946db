import { beforeEach, describe, expect, it, vi } from "vitest";
import { packFolderFiles } from "./folder_files.ts";
import {
  clearSearchCache,
  getFileMetaByFolder,
  loadFolderCache,
  putFileMeta,
  saveIndexRecord,
} from "./search_database.ts";
import { emptySearchDatabase, packedFileRecords, putRaw } from "./search_database_test_support.ts";

const DAY = "2024-05-01";
const meta = (title: string, ts: number) => ({ id: `${DAY}|${title}`, date: DAY, title, ts, indexed: true });
const stored = async (folderId: string) =>
  new Map([...(await getFileMetaByFolder(folderId))].map(([id, file]) => [id, { ts: file.ts, indexed: file.indexed }]));

// Folder A with two files recorded, its index saved, so its packed copy is in step.
async function savedFolder(): Promise<void> {
  await putFileMeta("A", meta("Plan", 1));
  await putFileMeta("A", meta("Trip", 2));
  await saveIndexRecord("A", "{}");
}

beforeEach(emptySearchDatabase);

describe("a reopen's read of the folder cache", () => {
  it("gives the index text and the file records of the packed copy while it is in step", async () => {
    await savedFolder();
    expect(await packedFileRecords("A")).toEqual({ files: await stored("A"), inStep: true });
    // A per-file record changed without counting a write: a copy in step is read, not the per-file records.
    await putRaw("file-meta", { ...meta("Plan", 99), folderId: "A" });
    const cache = await loadFolderCache("A");
    expect(cache).toEqual({
      indexText: "{}",
      files: new Map([
        [`${DAY}|Plan`, { ts: 1, indexed: true }],
        [`${DAY}|Trip`, { ts: 2, indexed: true }],
      ]),
    });
  });

  it.each([
    { name: "missing", damage: () => putRaw("folder-files", { folderId: "Other" }) },
    { name: "stale: a file recorded since", damage: () => putFileMeta("A", meta("New", 3)) },
    { name: "stale: a file rerecorded since", damage: () => putFileMeta("A", meta("Plan", 5)) },
    { name: "stale: a file taken by another folder of its key", damage: () => putFileMeta("B", meta("Plan", 7)) },
    {
      name: "stale: packed at an earlier write",
      damage: () => putRaw("folder-files", { ...packFolderFiles("A", 1, new Map()) }),
    },
    {
      name: "damaged: times cut short",
      damage: () => putRaw("folder-files", { ...packFolderFiles("A", 2, new Map()), count: 2 }),
    },
    {
      name: "damaged: ids not bytes",
      damage: () => putRaw("folder-files", { ...packFolderFiles("A", 2, new Map()), ids: "Plan" }),
    },
    {
      name: "damaged: one id too many",
      damage: async () => {
        const files = new Map([[`${DAY}|Plan\u0000${DAY}|Trip`, { ts: 1, indexed: true }]]);
        await putRaw("folder-files", { ...packFolderFiles("A", 2, files) });
      },
    },
    { name: "not a record of this code", damage: () => putRaw("folder-files", { folderId: "A", writes: 2 }) },
  ])("falls back to the per-file records when the packed copy is $name, and packs them again", async ({ damage }) => {
    await savedFolder();
    await damage();
    const cache = await loadFolderCache("A");
    expect(cache.indexText).toBe("{}");
    expect(cache.files).toEqual(await stored("A"));
    await vi.waitFor(async () => expect(await packedFileRecords("A")).toEqual({ files: cache.files, inStep: true }));
  });

  it("forgets a cleared folder's records, so that no copy packed before it is read again", async () => {
    await savedFolder();
    const packed = (await packedFileRecords("A")).files ?? new Map();
    await clearSearchCache("A");
    expect(await loadFolderCache("A")).toEqual({ indexText: null, files: new Map() });
    // A copy written back as it was before the clear is out of step with the count the clear made.
    await putRaw("folder-files", { ...packFolderFiles("A", 2, packed) });
    expect((await loadFolderCache("A")).files).toEqual(new Map());
  });
});
