import type { Page } from "playwright-core";

/** How many notes the page's saved search index has file records for; -1 while no index is saved. */
export function cachedIndexFiles(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const open = indexedDB.open("velumark-search");
        open.onsuccess = () => {
          const transaction = open.result.transaction(["file-meta", "search-index"]);
          const files = transaction.objectStore("file-meta").count();
          const indexes = transaction.objectStore("search-index").count();
          transaction.oncomplete = () => resolve(indexes.result === 1 ? files.result : -1);
        };
      }),
  );
}

/** Whether the page's cache holds the "notes" folder's packed file records at its current write count. */
export function packedFilesInStep(page: Page): Promise<boolean> {
  return page.evaluate(
    () =>
      new Promise<boolean>((resolve) => {
        const open = indexedDB.open("velumark-search");
        open.onsuccess = () => {
          const transaction = open.result.transaction(["folder-files", "folder-writes"]);
          const packed = transaction.objectStore("folder-files").get("notes");
          const writes = transaction.objectStore("folder-writes").get("notes");
          transaction.oncomplete = () => {
            open.result.close();
            resolve(packed.result !== undefined && packed.result.writes === (writes.result?.writes ?? 0));
          };
        };
      }),
  );
}

/** Puts packed file records of the "notes" folder that claim no files, at a write count before the current one. */
export function putStalePackedFiles(page: Page): Promise<void> {
  return page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        const open = indexedDB.open("velumark-search");
        open.onsuccess = () => {
          const transaction = open.result.transaction(["folder-files", "folder-writes"], "readwrite");
          const store = transaction.objectStore("folder-files");
          transaction.objectStore("folder-writes").get("notes").onsuccess = (event) => {
            const writes = ((event.target as IDBRequest<{ writes: number }>).result?.writes ?? 1) - 1;
            const empty = new ArrayBuffer(0);
            store.put({ folderId: "notes", writes, count: 0, ids: empty, ts: empty, indexed: empty });
          };
          transaction.oncomplete = () => {
            open.result.close();
            resolve();
          };
        };
      }),
  );
}
