import { get } from "svelte/store";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { tooLargeReason } from "../notes/note_size_limit.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import { updateSearchIndex } from "../search/search_operations.ts";
import { commitTypedTitle } from "./editor_session.ts";
import { failureText } from "./failure_text.ts";
import { showFileText } from "./leave_unsaved_edits.ts";
import { isLoadErrorText } from "./load_error_text.ts";
import { notesOf } from "./note_sequences.ts";
import { readNote } from "./read_note.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import { writeChecked } from "./save_note.ts";
import { onSnippetSaved } from "./snippet_updates.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  editorReadOnly,
  isDirty,
  readOnlyReason,
  saveFailure,
  selectedSnippetId,
  type ReadOnlyReason,
  snippetContents,
  snippetList,
} from "./stores.ts";

// Malformed UTF-8 always decodes to it; a text without it is the file's bytes exactly.
const REPLACEMENT_CHARACTER = "\uFFFD";

// Bumped by every openEditor and createNewSnippet: the latest wins, a slow read never opens its snippet over it.
let openRequest = 0;

/** Opens the floating editor on a snippet with its file's text, reading the file unless its text is at hand. */
export async function openEditor(snippet: Snippet): Promise<void> {
  const request = ++openRequest;
  if (!(await leaveEditedSnippet()) || request !== openRequest) return;
  const folder = get(currentFolder);
  let text = get(snippetContents).get(snippetKey(snippet));
  let readOnly: ReadOnlyReason | null = null;
  if (folder !== null && text !== undefined && !notesOf(folder).of(snippet).writable) readOnly = "not-writable";
  if (text === undefined || isLoadErrorText(text) || text.includes(REPLACEMENT_CHARACTER)) {
    if (folder === null) return;
    try {
      const { read, taken } = await readNote(folder, snippet);
      // Only its beginning was read: an edit saved would cut the rest off.
      if (read.cutFrom !== undefined) {
        console.warn(`[App] Cannot open snippet: ${tooLargeReason(read.cutFrom)}`);
        return;
      }
      // A newer text asked to be written meanwhile is the one to edit.
      text = taken ? read.text : (get(snippetContents).get(snippetKey(snippet)) ?? read.text);
      readOnly = taken ? readOnlyReason(read) : null;
    } catch (error) {
      console.error("[App] Failed to open snippet:", error);
      return;
    }
    if (request !== openRequest || get(currentFolder) !== folder) return;
    // Something else may have opened the editor while the file was read; its edits are written first.
    if (!(await leaveEditedSnippet()) || request !== openRequest) return;
  }
  editorReadOnly.set(readOnly);
  saveFailure.set(null);
  editingSnippetId.set(snippet);
  editorContent.set(text);
  selectedSnippetId.set(snippet);
}

// Another snippet takes the editor only once the edited one's typed title is committed and its text written: on a failed
// write that text stays in the editor, unsaved, with the reason, and the other snippet is not opened.
async function leaveEditedSnippet(): Promise<boolean> {
  if (get(editingSnippetId) === null) return true;
  const refused = await commitTypedTitle();
  if (refused !== null) alert(refused);
  return finishEditing().then(
    () => true,
    () => false,
  );
}

/** Closes the editor; unsaved text is taken in at once and written to the open folder without waiting. */
export function stopEditing(): void {
  // A failure is logged and put back into the editor where it can be.
  finishEditing().catch(() => undefined);
}

/**
 * Closes the editor and waits until its unsaved text is written in the note's sequence (after a rename in flight, to
 * the renamed file); on failure the editor holds it again, unsaved, and this rejects.
 */
export async function finishEditing(): Promise<void> {
  const snippet = get(editingSnippetId);
  const text = get(editorContent);
  const dirty = get(isDirty);
  editingSnippetId.set(null);
  if (snippet === null || !dirty) return;
  const folder = get(currentFolder);
  if (folder === null) {
    onSnippetSaved(snippet, text);
    return;
  }
  const sequence = notesOf(folder).of(snippet);
  // Taken in now: a read of the note still in flight brings an older text and is not taken in after this.
  const asked = sequence.askWrite();
  onSnippetSaved(snippet, text);
  try {
    await sequence.run(async () => {
      // The user chose the file's version of this note meanwhile: the closed editor's text is not written over it.
      if (sequence.diskChosenSince(asked)) return;
      if ((await writeChecked(folder, sequence, text)) === "written") sequence.indexedVersion = sequence.version;
    });
  } catch (error) {
    console.error("[App] Failed to save snippet:", error);
    // The text exists nowhere else: it comes back into the editor, unsaved, with the reason, unless another snippet
    // took the editor; the card shows the file's text again, since this one is not on disk.
    if (get(currentFolder) === folder && get(editingSnippetId) === null) {
      editorReadOnly.set(null);
      saveFailure.set(failureText(error));
      editingSnippetId.set(sequence.snippet);
      editorContent.set(text);
      isDirty.set(true);
      showFileText(folder, sequence.snippet);
    }
    throw error;
  }
}

/** Creates an empty "Untitled" snippet of today in the open folder and opens the editor on it. */
export async function createNewSnippet(): Promise<void> {
  console.log("[App] createNewSnippet called");
  const folder = get(currentFolder);
  if (folder === null) {
    console.warn("[App] Cannot create snippet: no folder selected");
    return;
  }
  console.log("[App] Creating snippet in folder:", folder);
  const request = ++openRequest;
  if (!(await leaveEditedSnippet()) || request !== openRequest) return;
  try {
    const { record: created, version } = await new SnippetService(folder).createNote();
    console.log("[App] Created snippet:", created);
    // The file belongs to the folder it was made in; another folder opened meanwhile does not list it.
    if (get(currentFolder) !== folder) return;
    const sequence = notesOf(folder).made(created, version);
    // A resync that listed the new file meanwhile has listed it already: a key is never listed twice.
    snippetList.update((list) =>
      list.some((record) => sameSnippet(record, created))
        ? list.map((record) => (sameSnippet(record, created) ? created : record))
        : [...list, created],
    );
    snippetContents.put(snippetKey(created), "");
    // A later choice takes the editor; the new note stays listed.
    if (request !== openRequest) return;
    console.log("[App] Opening editor for new snippet");
    // A snippet opened while the file was made is left as any other: its text written first.
    if (!(await leaveEditedSnippet()) || request !== openRequest) return;
    editorReadOnly.set(null);
    saveFailure.set(null);
    editingSnippetId.set(created);
    editorContent.set("");
    updateSearchIndex(created, "");
    sequence.indexedVersion = version;
    refreshSearchResults();
  } catch (error) {
    console.error("[App] Failed to create snippet:", error);
  }
}
