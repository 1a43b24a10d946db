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
