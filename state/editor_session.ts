import { get } from "svelte/store";
import { sameSnippet, type Snippet } from "../notes/snippet.ts";
import { renameNote } from "./rename_note.ts";
import { saveEditedNote } from "./save_note.ts";
import { editingSnippetId, editorContent, editorReadOnly, isDirty } from "./stores.ts";

// How long the editor waits after the last change of the document before it writes the text.
const AUTO_SAVE_DELAY_MS = 3000;

let autoSaveTimer: ReturnType<typeof setTimeout> | undefined;

// A title typed into the field that no Enter or blur has committed yet, and the note it was typed for.
let typedTitle: { snippet: Snippet; title: string } | null = null;
// An opening of the editor does not inherit what was typed in the one before.
editingSnippetId.subscribe((snippet) => {
  if (snippet === null) typedTitle = null;
});

/** The user changed the document: takes its whole text, marks it unsaved and restarts the auto-save timer. */
export function editorTextChanged(text: string): void {
  // A text that is not the file's bytes is never marked for writing.
  if (get(editorReadOnly)) return;
  editorContent.set(text);
  isDirty.set(true);
  cancelAutoSave();
  autoSaveTimer = setTimeout(() => {
    autoSaveTimer = undefined;
    const snippet = get(editingSnippetId);
    if (snippet !== null) void saveEditedNote(snippet);
  }, AUTO_SAVE_DELAY_MS);
}

/** Drops a pending auto-save, as the editor does when it closes. */
export function cancelAutoSave(): void {
  clearTimeout(autoSaveTimer);
  autoSaveTimer = undefined;
}

/** The title field changed: a title other than the one last taken marks the editor unsaved. */
export function editorTitleChanged(title: string, takenTitle: string): void {
  const snippet = get(editingSnippetId);
  typedTitle = snippet === null || title === takenTitle ? null : { snippet, title };
  if (title !== takenTitle && !get(editorReadOnly)) isDirty.set(true);
}

/** Renames the edited snippet to `title` after writing its text; resolves with the failure's message, or null. */
export function commitEditorTitle(title: string): Promise<string | null> {
  typedTitle = null;
  const snippet = get(editingSnippetId);
  return snippet === null ? Promise.resolve(null) : renameNote(snippet, { title });
}

/** Commits a title typed and not committed yet, as before another note takes the editor; null when none waits. */
export function commitTypedTitle(): Promise<string | null> {
  const typed = typedTitle;
  if (typed === null || !sameSnippet(typed.snippet, get(editingSnippetId))) return Promise.resolve(null);
  return commitEditorTitle(typed.title);
}

/** Moves the edited snippet to the picked day after writing its text; resolves with the failure's message, or null. */
export function commitEditorDate(date: string): Promise<string | null> {
  const snippet = get(editingSnippetId);
  // A native date input that was cleared reports "": there is no day to move to.
  if (snippet === null || date === "") return Promise.resolve(null);
  return renameNote(snippet, { date });
}
