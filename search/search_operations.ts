import type { Snippet } from "../notes/snippet.ts";
import { searchIndex } from "./search_index.ts";
import { searchResults } from "./search_stores.ts";
import { isBlank } from "./tokenize.ts";

/** Publishes the hits for the query, or null when the query is empty or only white space. */
export function runSearch(query: string): void {
  searchResults.set(isBlank(query) ? null : searchIndex.search(query));
}

/** Indexes the snippet's current text. */
export function updateSearchIndex(snippet: Snippet, content: string): void {
  searchIndex.updateDocument(snippet, content);
}

/**
 * Indexes a text read from the snippet's file, unless the index holds that version of the file already:
 * re-indexing it would change nothing but cost a cache write for every card the feed reads.
 */
export function indexReadText(snippet: Snippet, content: string): void {
  if (snippet.ts !== undefined && searchIndex.documentTs(snippet) === snippet.ts) return;
  searchIndex.updateDocument(snippet, content);
}

/** Drops the snippet from the index. */
export function removeFromSearchIndex(snippet: Snippet): void {
  searchIndex.removeDocument(snippet);
}
