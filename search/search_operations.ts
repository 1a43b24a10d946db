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

/** Drops the snippet from the index. */
export function removeFromSearchIndex(snippet: Snippet): void {
  searchIndex.removeDocument(snippet);
}
