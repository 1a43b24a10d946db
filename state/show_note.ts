import { get } from "svelte/store";
import { sameSnippet, type Snippet } from "../notes/snippet.ts";
import { runSearch } from "../search/search_operations.ts";
import { displayedList, searchQuery, selectedSnippetId } from "./stores.ts";

/** Selects the note, which brings its card into view, clearing first a search that hides it. */
export function showNote(note: Snippet): void {
  if (!get(displayedList).some((shown) => sameSnippet(shown, note))) {
    runSearch("");
    searchQuery.set("");
  }
  selectedSnippetId.set(note);
}
