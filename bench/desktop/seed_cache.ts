// A page script, given the folder: indexes every note of it as the indexing pass does, without its pauses, saves
// the index once the file records of all of them are written, and gives what `returned` names.
export function seedCacheScript(returned: string): string {
  return `
  const [folder] = args;
  const { getStorage, SnippetService, clearSearchCache, searchIndex } = window.velumarkFixtures;
  await getStorage();
  const service = new SnippetService(folder);
  const folderId = service.name();
  await clearSearchCache(folderId);
  searchIndex.clear();
  searchIndex.setFolderId(folderId);
  const list = await service.listSnippetRecords();
  for (let start = 0; start < list.length; start += 50) {
    const batch = list.slice(start, start + 50);
    const texts = await Promise.all(batch.map((snippet) => service.readSnippet(snippet)));
    batch.forEach((snippet, i) => searchIndex.addDocument(snippet, texts[i]));
  }
  const deadline = Date.now() + 600000;
  while ((await searchIndex.getStoredFileMeta(folderId)).size < list.length) {
    if (Date.now() > deadline) throw new Error("the file records of the seeded cache were not all written in time");
    await new Promise((r) => setTimeout(r, 2000));
  }
  // Saved once every file record is written, so the folder's packed copy of them is in step at the first reopen.
  await searchIndex.saveToIndexedDB();
  return ${returned};
`;
}
