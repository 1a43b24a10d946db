import { get } from "svelte/store";
import { runSearch } from "../search/search_operations.ts";
import { searchQuery } from "../search/search_stores.ts";

/** Runs the active query again, so the results follow snippets that were created, renamed or removed. */
export function refreshSearchResults(): void {
  const query = get(searchQuery);
  if (query !== "") runSearch(query);
}
