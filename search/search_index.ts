import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { linkedFileNames } from "../notes/note_links.ts";
import { FullTextIndex, type IndexedDocument, type RankedHit } from "./full_text_index.ts";
import { LinkIndex } from "./link_index.ts";
import { rebuildIndex, type RebuiltIndex } from "./rebuilt_index.ts";
import { nextTask } from "./next_task.ts";
import { abortPass } from "./pass_token.ts";
import type { StoredFileMeta } from "./folder_files.ts";
import {
  getFileMetaByFolder,
  loadFolderCache,
  loadIndexRecord,
  putFileMeta,
  saveIndexRecord,
} from "./search_database.ts";
import { linkIndexChanges } from "./search_stores.ts";

const SAVE_DELAY_MS = 1000;

export type { StoredFileMeta } from "./folder_files.ts";

/**
 * A folder's search cache being read: its cached index, rebuilt as soon as it arrives (so while the folder is still
 * being listed), null when there is none; and its file records. Neither read fails.
 */
export interface FolderCacheRead {
  index: Promise<RebuiltIndex | null>;
  meta: Promise<Map<string, StoredFileMeta>>;
}

/** The in-memory full-text index of the open folder's snippets, bound to that folder's cache. */
export class SearchIndex {
  private index = FullTextIndex.empty();
  // Kept beside the documents and cached with them, so a rename finds the notes linking to it without reading any.
  private links = new LinkIndex();
  private boundFolderId = "";
  private saveTimeout: ReturnType<typeof setTimeout> | null = null;
  // Every save begun so far, so that a flush can wait for one the timer already started.
  private saving: Promise<void> = Promise.resolve();
  // Bumped by every load and every clear, so that a load overtaken by either imports nothing.
  private loadGeneration = 0;
  // While a cached index loads: the documents added (or removed, null) meanwhile, applied again on top of it.
  private changesDuringLoad: Map<string, IndexedDocument | null> | null = null;
  // Every change so far and the saves under way, so that a cache read can tell whether it may have missed one.
  private changes = 0;
  private savesRunning = 0;
  // Bumped by every change of the documents, and by every flush and unbind: a save exported in slices across such a
  // change is older than what the index holds or than a save written since, and is dropped.
  private revision = 0;
  // The timer's save while it exports in slices.
  private slicing: object | null = null;

  /** The id of the folder whose snippets the index holds; empty while unbound. */
  get folderId(): string {
    return this.boundFolderId;
  }

  /** Binds the index to a folder id; nothing else changes. */
  setFolderId(folderId: string): void {
    this.boundFolderId = folderId;
  }

  /** Indexes the snippet's text, replacing its previous document, and records the file as indexed. */
  addDocument(snippet: Snippet, content: string): void {
    const id = snippetKey(snippet);
    const document: IndexedDocument = {
      id,
      date: snippet.date,
      title: snippet.title,
      body: content,
      ts: snippet.ts ?? 0,
    };
    this.index.put(document);
    this.revision += 1;
    if (this.links.set(id, linkedFileNames(content))) linksChanged();
    this.changesDuringLoad?.set(id, document);
    this.scheduleSave();
    if (this.boundFolderId === "") return;
    const record = { id, date: snippet.date, title: snippet.title, ts: snippet.ts || Date.now(), indexed: true };
    putFileMeta(this.boundFolderId, record).catch((error: unknown) => console.error(error));
  }

  /** The same as `addDocument`. */
  updateDocument(snippet: Snippet, content: string): void {
    this.addDocument(snippet, content);
  }

  /** Removes the snippet's document if the index holds it. */
  removeDocument(snippet: Snippet): void {
    const id = snippetKey(snippet);
    this.changesDuringLoad?.set(id, null);
    if (this.links.remove(id)) linksChanged();
    if (!this.index.remove(id)) return;
    this.revision += 1;
    this.scheduleSave();
  }

  /** The ids of every document the index holds. */
  documentIds(): IterableIterator<string> {
    return this.index.documentIds();
  }

  /** The `ts` of the snippet's document as it was indexed; undefined when the index does not hold it. */
  documentTs(snippet: Snippet): number | undefined {
    return this.index.timestampOf(snippetKey(snippet));
  }

  /** The snippet keys of the notes whose text links to the file name. */
  linkingTo(fileName: string): string[] {
    return this.links.linkingTo(fileName);
  }

  /** The snippets matching every word of the query, best first. */
  search(query: string): Required<Snippet>[] {
    return this.rank(query).map((hit) => hit.snippet);
  }

  /** The hits of `search` with their relevance scores. */
  rank(query: string): RankedHit[] {
    return this.index.rank(query);
  }

  /** Empties and unbinds the index, cancels its pending save and aborts the running indexing pass. */
  clear(): void {
    this.unbind();
    this.index = FullTextIndex.empty();
    this.links = new LinkIndex();
    linksChanged();
  }

  /** The folder is being left: writes its pending save at once rather than dropping it, then clears the index. */
  leaveFolder(): Promise<void> {
    const saved = this.flushSave();
    this.clear();
    return saved;
  }

  /** Ends every write to the bound folder's cache (the pass, the pending save, an unfinished load); the documents stay searchable. */
  unbind(): void {
    this.revision += 1;
    abortPass();
    this.cancelSave();
    this.loadGeneration += 1;
    this.changesDuringLoad = null;
    this.boundFolderId = "";
  }

  /** The whole index as JSON text carrying its format version, the links of each note with it. */
  exportIndex(): string {
    return JSON.stringify({ ...this.index.toJSON(), links: this.links });
  }

  /** Replaces the index by the one in the text, or by an empty one when the text cannot be read; true when read. */
  importIndex(text: string): boolean {
    const rebuilt = rebuildIndex(text);
    this.adopt(rebuilt);
    return rebuilt !== "damaged";
  }

  private adopt(rebuilt: RebuiltIndex): void {
    this.revision += 1;
    this.index = rebuilt === "damaged" ? FullTextIndex.empty() : rebuilt.index;
    this.links = rebuilt === "damaged" ? new LinkIndex() : rebuilt.links;
    linksChanged();
  }

  /**
   * What the cache holds of the index, as a mark: null while a save waits or runs, else a number that stays the
   * same until the next change. A cache read begun at a mark that is still the same is as current as the memory.
   */
  savedMark(): number | null {
    return this.saveTimeout !== null || this.savesRunning > 0 ? null : this.changes;
  }

  /** Saves the index to the cache 1000 ms after the last call. */
  scheduleSave(): void {
    this.changes += 1;
    this.cancelSave();
    this.saveTimeout = setTimeout(() => {
      this.saveTimeout = null;
      this.track(this.saveInSlices());
    }, SAVE_DELAY_MS);
  }

  /** Writes a pending or unfinished save at once rather than dropping it; resolves when every save begun so far has ended. */
  flushSave(): Promise<void> {
    if (this.saveTimeout !== null || this.slicing !== null) {
      this.cancelSave();
      this.revision += 1;
      this.track(this.saveToIndexedDB());
    }
    return this.saving;
  }

  /** Writes the index to the cache under the bound folder's id. */
  async saveToIndexedDB(): Promise<void> {
    // An index whose cached part is still loading is incomplete; the load schedules a save when it ends.
    if (this.boundFolderId === "" || this.changesDuringLoad !== null) return;
    try {
      await saveIndexRecord(this.boundFolderId, this.exportIndex());
    } catch (error) {
      console.error("Failed to save search index:", error);
    }
  }

  // The timer's save: exported a slice at a time with the page's tasks in between, since a large folder's index
  // takes hundreds of milliseconds to export; dropped when the index changed meanwhile, whose change saves again.
  private async saveInSlices(): Promise<void> {
    if (this.boundFolderId === "" || this.changesDuringLoad !== null) return;
    const folderId = this.boundFolderId;
    const revision = this.revision;
    const current = () => this.revision === revision;
    const save = {};
    this.slicing = save;
    try {
      const text = await this.exportIndexInSlices(current);
      if (text !== null && current()) await saveIndexRecord(folderId, text);
    } catch (error) {
      console.error("Failed to save search index:", error);
    } finally {
      if (this.slicing === save) this.slicing = null;
    }
  }

  // `exportIndex` with the page's tasks between its slices; null once `current` says the index moved on.
  private async exportIndexInSlices(current: () => boolean): Promise<string | null> {
    const links = this.links;
    const packed = await this.index.toJSONInSlices(nextTask);
    if (packed === null || !current()) return null;
    const parts = [`"links":${JSON.stringify(links)}`];
    for (const [key, value] of Object.entries(packed)) {
      await nextTask();
      if (!current()) return null;
      parts.splice(-1, 0, `${JSON.stringify(key)}:${JSON.stringify(value)}`);
    }
    return `{${parts.join(",")}}`;
  }

  /** The folder's cached index text; null when there is none or it cannot be read. */
  async readCachedIndex(folderId: string): Promise<string | null> {
    try {
      return await loadIndexRecord(folderId);
    } catch (error) {
      console.error("Failed to load search index:", error);
      return null;
    }
  }

  /**
   * Binds the index to the folder and replaces it by the folder's cached index, which may be read and rebuilt
   * already (as `readFolderCache` gives it); true when a cached index was found, also when it could not be
   * imported (the pass reads again every note the index then lacks).
   */
  async loadFromIndexedDB(
    folderId: string,
    cached: Promise<RebuiltIndex | null> = this.readCachedIndex(folderId).then(rebuiltOrNone),
  ): Promise<boolean> {
    this.boundFolderId = folderId;
    const generation = ++this.loadGeneration;
    const changes = new Map<string, IndexedDocument | null>();
    this.changesDuringLoad = changes;
    const rebuilt = await cached;
    if (generation !== this.loadGeneration) return false;
    this.changesDuringLoad = null;
    if (rebuilt !== null) {
      this.adopt(rebuilt);
      for (const [id, document] of changes) {
        if (document === null) this.index.remove(id);
        else this.index.put(document);
        this.links.set(id, document === null ? [] : linkedFileNames(document.body));
      }
      linksChanged();
    }
    if (changes.size > 0) this.scheduleSave();
    return rebuilt !== null;
  }

  /** Starts reading the folder's cached index and file records together, each as its own read would give it. */
  readFolderCache(folderId: string): FolderCacheRead {
    const read = loadFolderCache(folderId);
    const index = read.then(
      (cache) => rebuiltOrNone(cache.indexText),
      (error: unknown) => {
        console.error("Failed to load search index:", error);
        return null;
      },
    );
    // A failed read goes through the file records' own read, which logs its failure as theirs.
    const meta = read.then(
      (cache) => cache.files,
      () => this.getStoredFileMeta(folderId),
    );
    return { index, meta };
  }

  /** What the cache recorded about the folder's files, by snippet key; empty when it cannot be read. */
  async getStoredFileMeta(folderId: string): Promise<Map<string, StoredFileMeta>> {
    try {
      const records = await getFileMetaByFolder(folderId);
      return new Map([...records].map(([id, record]) => [id, { ts: record.ts, indexed: record.indexed }]));
    } catch (error) {
      console.error("Failed to get file meta:", error);
      return new Map();
    }
  }

  private track(save: Promise<void>): void {
    this.savesRunning += 1;
    const ended = save.finally(() => (this.savesRunning -= 1));
    this.saving = Promise.all([this.saving, ended]).then(() => undefined);
  }

  private cancelSave(): void {
    if (this.saveTimeout === null) return;
    clearTimeout(this.saveTimeout);
    this.saveTimeout = null;
  }
}

function rebuiltOrNone(text: string | null): RebuiltIndex | null {
  return text === null ? null : rebuildIndex(text);
}

function linksChanged(): void {
  linkIndexChanges.update((count) => count + 1);
}

/** The application's one search index. */
export const searchIndex = new SearchIndex();
