import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { linkedFileNames } from "../notes/note_links.ts";
import { FullTextIndex, type IndexedDocument, type RankedHit } from "./full_text_index.ts";
import { LinkIndex } from "./link_index.ts";
import { nextTask } from "./next_task.ts";
import { abortPass } from "./pass_token.ts";
import { getFileMetaByFolder, loadIndexRecord, putFileMeta, saveIndexRecord } from "./search_database.ts";
import { linkIndexChanges } from "./search_stores.ts";

const SAVE_DELAY_MS = 1000;

/** What the cache recorded about one indexed file. */
export interface StoredFileMeta {
  ts: number;
  indexed: boolean;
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
    this.revision += 1;
    try {
      const data: unknown = JSON.parse(text);
      this.index = FullTextIndex.fromJSON(data);
      this.links = LinkIndex.fromJSON((data as { links?: unknown }).links);
      return true;
    } catch (error) {
      console.error("Failed to import search index:", error);
      this.index = FullTextIndex.empty();
      this.links = new LinkIndex();
      return false;
    } finally {
      linksChanged();
    }
  }

  /** Saves the index to the cache 1000 ms after the last call. */
  scheduleSave(): void {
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
   * Binds the index to the folder and replaces it by the folder's cached index, which may be read already (as
   * `readCachedIndex` gives it); true when a cached index was found, also when it could not be imported (the pass
   * reads again every note the index then lacks).
   */
  async loadFromIndexedDB(
    folderId: string,
    cached: Promise<string | null> = this.readCachedIndex(folderId),
  ): Promise<boolean> {
    this.boundFolderId = folderId;
    const generation = ++this.loadGeneration;
    const changes = new Map<string, IndexedDocument | null>();
    this.changesDuringLoad = changes;
    const text = await cached;
    if (generation !== this.loadGeneration) return false;
    this.changesDuringLoad = null;
    if (text !== null) {
      this.importIndex(text);
      for (const [id, document] of changes) {
        if (document === null) this.index.remove(id);
        else this.index.put(document);
        this.links.set(id, document === null ? [] : linkedFileNames(document.body));
      }
      linksChanged();
    }
    if (changes.size > 0) this.scheduleSave();
    return text !== null;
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
    this.saving = Promise.all([this.saving, save]).then(() => undefined);
  }

  private cancelSave(): void {
    if (this.saveTimeout === null) return;
    clearTimeout(this.saveTimeout);
    this.saveTimeout = null;
  }
}

function linksChanged(): void {
  linkIndexChanges.update((count) => count + 1);
}

/** The application's one search index. */
export const searchIndex = new SearchIndex();
