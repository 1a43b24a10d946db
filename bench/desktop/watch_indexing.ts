/**
 * Page script that defines `watchIndexing(fixtures, folder, count, cold)`: readies the fixtures' storage, drops the folder's
 * cached index when `cold`, and resets the indexing progress; its `indexed` is kept once the progress reads
 * {count, count, false}, and `stop` ends the watch. Put it before a script that opens the folder.
 */
export const WATCH_INDEXING = `
  async function watchIndexing(fixtures, folder, count, cold) {
    await fixtures.getStorage();
    if (cold) await fixtures.clearSearchCache(new fixtures.SnippetService(folder).name());
    fixtures.indexingProgress.set({ total: 0, indexed: 0, isIndexing: false });
    let stop = () => undefined;
    const indexed = new Promise((resolve) => {
      stop = fixtures.indexingProgress.subscribe((p) => {
        if (p.total === count && p.indexed === count && !p.isIndexing) resolve();
      });
    });
    return { indexed, stop: () => stop() };
  }
`;
