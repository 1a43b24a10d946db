import { get } from "svelte/store";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { removeFromSearchIndex, updateSearchIndex } from "../search/search_operations.ts";
import { isLoadErrorText } from "./load_error_text.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import { editingSnippetId, editorContent, isDirty, selectedSnippetId, snippetContents, snippetList } from "./stores.ts";

/** Takes in a text written (or being written) to the snippet's file: contents, the record's time, the index, the dirty mark. */
export function onSnippetSaved(snippet: Snippet, text: string, savedAt: number = Date.now()): void {
  const saved: Snippet = { ...snippet, ts: savedAt };
  snippetContents.put(snippetKey(snippet), text);
  snippetList.update((list) => list.map((record) => (sameSnippet(record, snippet) ? saved : record)));
  updateSearchIndex(saved, text);
  // A late save of a snippet the editor has left must not mark another snippet's edits as written.
  const editing = get(editingSnippetId);
  if (editing === null || sameSnippet(editing, snippet)) isDirty.set(false);
}

/**
 * Moves a renamed snippet's contents, list place, editor and search document to its new record. `moved` is the text
 * the rename carried, indexed when no other text is at hand. A record of the new name listed meanwhile (a resync
 * saw the new file before the rename ended) is the same note: it is not listed twice.
 */
export function onSnippetRenamed(old: Snippet, renamed: Snippet, moved?: string): void {
  const wasEditing = sameSnippet(get(editingSnippetId), old);
  const text = get(snippetContents).get(snippetKey(old));
  if (text !== undefined) {
    snippetContents.remove(snippetKey(old));
    snippetContents.put(snippetKey(renamed), text);
  }
  snippetList.update((list) => {
    const listedAlready = list.some((record) => sameSnippet(record, renamed));
    const kept = listedAlready ? list.filter((record) => !sameSnippet(record, old)) : list;
    if (listedAlready) return kept;
    const replaced = kept.map((record) => (sameSnippet(record, old) ? renamed : record));
    return replaced.some((record) => sameSnippet(record, renamed)) ? replaced : [...replaced, renamed];
  });
  if (wasEditing) editingSnippetId.set(renamed);

  removeFromSearchIndex(old);
  const known = wasEditing ? get(editorContent) : text;
  const indexed = known !== undefined && !isLoadErrorText(known) ? known : moved;
  if (indexed !== undefined) updateSearchIndex(renamed, indexed);
  refreshSearchResults();
}

/** Forgets a deleted snippet everywhere; an editor open on it closes without saving, since the file is gone. */
export function onSnippetDeleted(snippet: Snippet): void {
  snippetList.update((list) => list.filter((record) => !sameSnippet(record, snippet)));
  snippetContents.remove(snippetKey(snippet));
  removeFromSearchIndex(snippet);
  if (sameSnippet(get(selectedSnippetId), snippet)) selectedSnippetId.set(null);
  if (sameSnippet(get(editingSnippetId), snippet)) {
    editingSnippetId.set(null);
    isDirty.set(false);
  }
  refreshSearchResults();
}
