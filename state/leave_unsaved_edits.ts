import { get } from "svelte/store";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { updateSearchIndex } from "../search/search_operations.ts";
import { failureText } from "./failure_text.ts";
import { notesOf } from "./note_sequences.ts";
import { readNote } from "./read_note.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  editorReadOnly,
  isDirty,
  saveFailure,
  selectedSnippetId,
  snippetContents,
  snippetList,
} from "./stores.ts";

// The two ways out of an editor whose text cannot be written to its own file: never a trap, never a silent loss.

/** Writes the editor's text as a new note beside the edited one, which keeps its file's text, and closes the editor. */
export async function keepAsNewNote(): Promise<void> {
  const snippet = get(editingSnippetId);
  const folder = get(currentFolder);
  if (snippet === null || folder === null) return;
  const text = get(editorContent);
  try {
    const { record, version } = await new SnippetService(folder).createCopy(snippet, text);
    if (get(currentFolder) !== folder) return;
    notesOf(folder).made(record, version).indexedVersion = version;
    snippetList.update((list) => [...list, record]);
    snippetContents.put(snippetKey(record), text);
    updateSearchIndex(record, text);
    if (sameSnippet(get(editingSnippetId), snippet)) leaveEditor();
    selectedSnippetId.set(record);
    refreshSearchResults();
    showFileText(folder, snippet);
  } catch (error) {
    if (sameSnippet(get(editingSnippetId), snippet)) saveFailure.set(failureText(error));
  }
}

/** Closes the editor without writing its text, as the user chose; the note shows its file's text again. */
export function discardEdits(): void {
  const snippet = get(editingSnippetId);
  const folder = get(currentFolder);
  leaveEditor();
  if (snippet !== null && folder !== null) showFileText(folder, snippet);
}

function leaveEditor(): void {
  editingSnippetId.set(null);
  isDirty.set(false);
  saveFailure.set(null);
  editorReadOnly.set(null);
}

/** Reads the note's file again, so that its card and search show what is on disk rather than text never written. */
export function showFileText(folder: FolderHandle, snippet: Snippet): void {
  readNote(folder, snippet).catch((error: unknown) => console.error("[App] Failed to load snippet:", error));
}
