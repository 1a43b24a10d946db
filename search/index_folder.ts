import { snippetKey, splitSnippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { takePassToken } from "./pass_token.ts";
import { searchIndex, type FolderCacheRead, type StoredFileMeta } from "./search_index.ts";
import { indexingProgress } from "./search_stores.ts";

const BATCH_SIZE = 5;
const BATCH_PAUSE_MS = 50;

/** How the pass reaches the folder's notes. */
export interface PassNotes {
  /** Reads a note's file and hands the text to `index`, which it may skip when a newer text is on its way. */
  read(snippet: Snippet, index: (text: string) => void): Promise<void>;
  /** Whether a note missing from the pass's listing was listed since (made meanwhile), so its document stays. */
  listedSince(key: string): boolean;
}

export type { FolderCacheRead } from "./search_index.ts";

/** Starts reading the folder's search cache, so that it can arrive while the folder is listed; neither read fails. */
export function readFolderCache(folder: FolderHandle): FolderCacheRead {
  return searchIndex.readFolderCache(new SnippetService(folder).name());
}

/**
 * Brings the search index up to date with the listed snippets of a newly opened folder, reading only what changed.
 * A cache read begun before the listing may be older than a save made since; the index and the records are checked
 * against each other and the listing, so what that save held is read again rather than lost.
 */
export async function indexFolder(
  folder: FolderHandle,
  list: readonly Snippet[],
  cache = readFolderCache(folder),
  notes: PassNotes = directNotes(folder),
): Promise<void> {
  const token = takePassToken();
  const folderId = new SnippetService(folder).name();

  const loaded = await searchIndex.loadFromIndexedDB(folderId, cache.index);
  // A pass overtaken while it waited must not touch the index or the progress of the next one.
  if (token.aborted) return;
  searchIndex.setFolderId(folderId);
  const meta = await cache.meta;
  if (token.aborted) return;

  // Every document of a file not listed goes, whichever folder last recorded it.
  const listed = new Set(list.map(snippetKey));
  for (const key of [...searchIndex.documentIds()]) {
    if (!listed.has(key) && !notes.listedSince(key)) searchIndex.removeDocument(splitSnippetKey(key));
  }

  // Without a usable cached index the records tell nothing about what the index holds.
  const candidates = list.filter((snippet) =>
    needsReading(snippet, loaded ? meta.get(snippetKey(snippet)) : undefined, searchIndex.documentTs(snippet)),
  );
  if (loaded && candidates.length === 0) {
    indexingProgress.set({ total: list.length, indexed: list.length, isIndexing: false });
    return;
  }

  const total = candidates.length;
  indexingProgress.set({ total, indexed: 0, isIndexing: true });
  for (let start = 0; start < total; start += BATCH_SIZE) {
    if (token.aborted) return;
    await Promise.all(
      candidates.slice(start, start + BATCH_SIZE).map((snippet) => indexSnippet(notes, snippet, token)),
    );
    if (token.aborted) return;
    indexingProgress.set({ total, indexed: Math.min(start + BATCH_SIZE, total), isIndexing: true });
    if (start + BATCH_SIZE < total) await new Promise((resolve) => setTimeout(resolve, BATCH_PAUSE_MS));
  }
  indexingProgress.set({ total, indexed: total, isIndexing: false });
}

// New, never indexed, or modified since: an earlier time counts too. A snippet without a time never counts as modified.
// The record alone is not trusted: it is written at once, the index only after a delay that a quit may cut short,
// so the loaded index must hold the document, indexed at the same time.
function needsReading(snippet: Snippet, record: StoredFileMeta | undefined, indexedTs: number | undefined): boolean {
  if (record?.indexed !== true || indexedTs === undefined) return true;
  const ts = snippet.ts ?? 0;
  return ts !== 0 && (ts !== record.ts || ts !== indexedTs);
}

function directNotes(folder: FolderHandle): PassNotes {
  const service = new SnippetService(folder);
  return { read: async (snippet, index) => index(await service.readSnippet(snippet)), listedSince: () => false };
}

async function indexSnippet(notes: PassNotes, snippet: Snippet, token: AbortSignal): Promise<void> {
  if (token.aborted) return;
  try {
    await notes.read(snippet, (text) => {
      if (!token.aborted) searchIndex.addDocument(snippet, text);
    });
  } catch (error) {
    console.error(`Failed to index ${snippet.date} ${snippet.title}:`, error);
  }
}
