import { get } from "svelte/store";
import type { FileText } from "../notes/file_text.ts";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { tooLargeReason } from "../notes/note_size_limit.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { searchIndex } from "../search/search_index.ts";
import { updateSearchIndex } from "../search/search_operations.ts";
import { loadErrorText } from "./load_error_text.ts";
import { notesOf, type NoteSequence } from "./note_sequences.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  editorReadOnly,
  isDirty,
  readOnlyReason,
  saveFailure,
  snippetContents,
} from "./stores.ts";

/**
 * Takes a text read from the note's file into memory: its contents entry, its search document, its version, and
 * the editor when it shows the note without unsaved changes. Edits not yet written keep the version they came from,
 * so that their save is checked against it. `record` carries the `ts` the search document takes.
 */
export function takeFileText(folder: FolderHandle, sequence: NoteSequence, record: Snippet, read: FileText): void {
  if (get(currentFolder) !== folder) return;
  const key = sequence.key;
  const edited = sameSnippet(get(editingSnippetId), sequence.snippet);
  const unsaved = edited && get(isDirty);
  if (!unsaved) sequence.version = read.version;
  sequence.writable = read.writable !== false;
  const shown = shownText(read);
  if (get(snippetContents).get(key) !== shown) snippetContents.put(key, shown);
  indexFileText(folder, sequence, sameSnippet(record, sequence.snippet) ? record : sequence.snippet, read);
  // A note grown past the limit cannot be edited: only its beginning is in memory.
  if (edited && !unsaved && read.cutFrom !== undefined) closeEditor();
  else if (edited && !unsaved && get(editorContent) !== read.text) {
    editorReadOnly.set(readOnlyReason(read));
    editorContent.set(read.text);
  }
}

/** Takes the file's version of a note the user chose over the app's text; `record` carries the `ts` it is indexed with. */
export function takeDiskVersion(
  folder: FolderHandle,
  sequence: NoteSequence,
  disk: FileText,
  record: Snippet = sequence.snippet,
): void {
  sequence.chooseDisk();
  sequence.version = disk.version;
  if (get(currentFolder) !== folder) return;
  snippetContents.put(sequence.key, shownText(disk));
  updateSearchIndex(record, disk.text);
  sequence.indexedVersion = disk.version;
  // A close while the question waited keeps the editor closed.
  if (!sameSnippet(get(editingSnippetId), sequence.snippet)) return;
  if (disk.cutFrom !== undefined) return closeEditor();
  editorReadOnly.set(readOnlyReason(disk));
  editorContent.set(disk.text);
  isDirty.set(false);
  saveFailure.set(null);
}

// Reading a version of the file the index already holds would cost a cache write for every card the feed reads.
function indexFileText(folder: FolderHandle, sequence: NoteSequence, record: Snippet, read: FileText): void {
  const known = read.version !== "" && sequence.indexedVersion === read.version;
  // A document from the cache is this file's when the file is still as listed and was indexed at the listed time.
  const cached =
    sequence.indexedVersion === null &&
    read.version !== "" &&
    notesOf(folder).listedVersion(snippetKey(record)) === read.version &&
    record.ts !== undefined &&
    searchIndex.documentTs(record) === record.ts;
  if (!known && !cached) updateSearchIndex(record, read.text);
  sequence.indexedVersion = read.version === "" ? null : read.version;
}

// What a card shows of a read: its text, or why a note over the size limit is not shown.
function shownText(read: FileText): string {
  return read.cutFrom === undefined ? read.text : loadErrorText(tooLargeReason(read.cutFrom));
}

function closeEditor(): void {
  editingSnippetId.set(null);
  isDirty.set(false);
  saveFailure.set(null);
}
