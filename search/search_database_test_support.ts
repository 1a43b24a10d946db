import "fake-indexeddb/auto";
import { openSearchDatabase } from "./search_database.ts";

/** Empties both stores of the search cache, so that each test starts without records. */
export async function emptySearchDatabase(): Promise<void> {
  const transaction = (await openSearchDatabase()).transaction(["search-index", "file-meta"], "readwrite");
  transaction.objectStore("search-index").clear();
  transaction.objectStore("file-meta").clear();
  await new Promise<void>((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
  });
}
