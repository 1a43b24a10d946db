import { get } from "svelte/store";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { removeFromSearchIndex, updateSearchIndex } from "../search/search_operations.ts";
import { isLoadErrorText } from "./load_error_text.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  isDirty,
  selectedSnippetId,
  snippetContents,
  snippetList,
} from "./stores.ts";

/** Takes in a text written (or being written) to the snippet's file: contents, the record's time, the index, the dirty mark. */
export function onSnippetSaved(snippet: Snippet, text: string, savedAt: number = Date.now()): void {
  const saved: Snippet = { ...snippet, ts: savedAt };
  snippetContents.update((contents) => new Map(contents).set(snippetKey(snippet), text));
  snippetList.update((list) => list.map((record) => (sameSnippet(record, snippet) ? saved : record)));
  updateSearchIndex(saved, text);
  // A late save of a snippet the editor has left must not mark another snippet's edits as written.
  const editing = get(editingSnippetId);
  if (editing === null || sameSnippet(editing, snippet)) isDirty.set(false);
}

/** Moves a renamed snippet's contents, list place, editor and search document to its new record. */
export function onSnippetRenamed(old: Snippet, renamed: Snippet): void {
  const wasEditing = sameSnippet(get(editingSnippetId), old);
  const contents = get(snippetContents);
  const text = contents.get(snippetKey(old));
  if (text !== undefined) {
    const moved = new Map(contents);
    moved.delete(snippetKey(old));
    snippetContents.set(moved.set(snippetKey(renamed), text));
  }
  snippetList.update((list) => list.map((record) => (sameSnippet(record, old) ? renamed : record)));
  if (wasEditing) editingSnippetId.set(renamed);

  removeFromSearchIndex(old);
  const known = wasEditing ? get(editorContent) : text;
  if (known !== undefined && !isLoadErrorText(known)) updateSearchIndex(renamed, known);
  else indexFromFile(renamed);
  refreshSearchResults();
}

/** Forgets a deleted snippet everywhere; an editor open on it closes without saving, since the file is gone. */
export function onSnippetDeleted(snippet: Snippet): void {
  snippetList.update((list) => list.filter((record) => !sameSnippet(record, snippet)));
  snippetContents.update((contents) => {
    const left = new Map(contents);
    left.delete(snippetKey(snippet));
    return left;
  });
  removeFromSearchIndex(snippet);
  if (sameSnippet(get(selectedSnippetId), snippet)) selectedSnippetId.set(null);
  if (sameSnippet(get(editingSnippetId), snippet)) {
    editingSnippetId.set(null);
    isDirty.set(false);
  }
  refreshSearchResults();
}

// Without a text at hand the renamed snippet would drop out of the search until its folder is opened again.
function indexFromFile(snippet: Snippet): void {
  const folder = get(currentFolder);
  if (folder === null) return;
  new SnippetService(folder).readSnippet(snippet).then(
    (text) => {
      const stillListed = get(snippetList).some((record) => sameSnippet(record, snippet));
      if (get(currentFolder) === folder && stillListed) updateSearchIndex(snippet, text);
    },
    (error: unknown) => console.error("Failed to index renamed snippet:", error),
  );
}
