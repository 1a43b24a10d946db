import "fake-indexeddb/auto";
import { unpackFolderFiles, type StoredFileMeta } from "./folder_files.ts";
import { openSearchDatabase } from "./search_database.ts";

/** Empties both stores of the search cache, so that each test starts without records. */
export async function emptySearchDatabase(): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction(
    ["search-index", "file-meta", "folder-files", "folder-writes"],
    "readwrite",
  );
  transaction.objectStore("search-index").clear();
  transaction.objectStore("file-meta").clear();
  transaction.objectStore("folder-files").clear();
  transaction.objectStore("folder-writes").clear();
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
  });
}

/** The folder's index record as the cache holds it, or undefined. */
export async function rawIndexRecord(folderId: string): Promise<Record<string, unknown> | undefined> {
  const request = (await openSearchDatabase()).transaction("search-index").objectStore("search-index").get(folderId);
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result as Record<string, unknown> | undefined);
    request.onerror = () => reject(request.error);
  });
}

/** Writes an index record of any shape, as an older version or a damaged disk could leave it. */
export async function putRawIndexRecord(folderId: string, indexData: unknown): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction("search-index", "readwrite");
  transaction.objectStore("search-index").put({ folderId, indexData, timestamp: 1 });
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
  });
}

/** The folder's packed file records as the cache holds them, and whether they are in step with its write count. */
export async function packedFileRecords(
  folderId: string,
): Promise<{ files: Map<string, StoredFileMeta> | null; inStep: boolean }> {
  const transaction = (await openSearchDatabase()).transaction(["folder-files", "folder-writes"]);
  const [packed, writes] = await Promise.all(
    ["folder-files", "folder-writes"].map(
      (store) =>
        new Promise<{ writes?: unknown } | undefined>((resolve, reject) => {
          const request = transaction.objectStore(store).get(folderId);
          request.onsuccess = () => resolve(request.result as { writes?: unknown } | undefined);
          request.onerror = () => reject(request.error);
        }),
    ),
  );
  return { files: unpackFolderFiles(packed), inStep: packed !== undefined && packed.writes === (writes?.writes ?? 0) };
}

/** Writes a record of any shape into one store of the cache, bypassing the write count, as damage could leave it. */
export async function putRaw(store: "file-meta" | "folder-files", record: Record<string, unknown>): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction(store, "readwrite");
  transaction.objectStore(store).put(record);
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
  });
}
