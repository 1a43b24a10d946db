import { writable } from "svelte/store";
import type { Snippet } from "../notes/snippet.ts";

/** How far the folder indexing pass has come: files read of those to read, and whether it runs. */
export interface IndexingProgress {
  total: number;
  indexed: number;
  isIndexing: boolean;
}

/** The text of the search box in effect. */
export const searchQuery = writable("");

/** The hits of the last search, best first, or null when no search is active. */
export const searchResults = writable<Snippet[] | null>(null);

/** The progress of the folder indexing pass, shown in the search box while it reads. */
export const indexingProgress = writable<IndexingProgress>({ total: 0, indexed: 0, isIndexing: false });

/** Counts the changes of the link index: which notes link to which; views of backlinks follow it. */
export const linkIndexChanges = writable(0);
