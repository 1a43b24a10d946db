import { get } from "svelte/store";
import { FileChangedError } from "../notes/file_version.ts";
import { sameSnippet, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { askConflictChoice } from "./conflict_question.ts";
import { failureText } from "./failure_text.ts";
import { knownModifiedTimes } from "./known_modified_times.ts";
import { notesOf, type NoteSequence } from "./note_sequences.ts";
import { takeDiskVersion } from "./note_texts.ts";
import { onSnippetSaved } from "./snippet_updates.ts";
import { currentFolder, editingSnippetId, editorContent, isDirty, saveFailure } from "./stores.ts";

/** How a checked write ended: the text is in the file, or the user chose the file's own version instead. */
export type WriteOutcome = "written" | "disk";

/** How an auto-save of the edited note reports itself. */
export interface EditorSave {
  /** The console line of a failed write; none when the backend's own log is enough. */
  failureLog?: string;
  /** Whether the save time becomes the note's known modification time (the window's own auto-save). */
  knownTime?: boolean;
}

/** The auto-save step for the edited note, in its sequence: resolves false when the text could not be written. */
export function saveEditedNote(snippet: Snippet, how: EditorSave = {}): Promise<boolean> {
  const folder = get(currentFolder);
  if (folder === null) return Promise.resolve(true);
  const sequence = notesOf(folder).of(snippet);
  return sequence.run(() => writeEditorText(folder, sequence, how));
}

/**
 * Writes the editor's unsaved text of the sequence's note, as a step of that sequence. The text is taken when the
 * step runs, so a save asked for during a rename lands in the renamed file.
 */
export async function writeEditorText(folder: FolderHandle, sequence: NoteSequence, how: EditorSave): Promise<boolean> {
  const editing = () => sameSnippet(get(editingSnippetId), sequence.snippet);
  if (!editing() || !get(isDirty)) return true;
  const text = get(editorContent);
  const asked = sequence.askWrite();
  let outcome: WriteOutcome;
  try {
    outcome = await writeChecked(folder, sequence, text);
  } catch (error) {
    if (how.failureLog !== undefined) console.error(how.failureLog, error);
    if (editing()) saveFailure.set(failureText(error));
    return false;
  }
  // The written file belongs to the folder it was written in, not to one opened meanwhile; a text the editor's close
  // took in while this one was written is newer, and is written next.
  if (get(currentFolder) !== folder || outcome === "disk" || sequence.writtenSince(asked)) return true;
  if (editing()) saveFailure.set(null);
  const savedAt = Date.now();
  onSnippetSaved(sequence.snippet, text, savedAt);
  sequence.indexedVersion = sequence.version;
  if (how.knownTime === true) knownModifiedTimes.set(sequence.key, savedAt);
  if (editing() && get(editorContent) !== text) isDirty.set(true);
  return true;
}

/**
 * Writes the text over the version of the file the app last saw. A file that moved on is put to the user:
 * "Keep My Changes" writes over the version now on disk, "Load Disk Version" takes that version in instead.
 */
export async function writeChecked(folder: FolderHandle, sequence: NoteSequence, text: string): Promise<WriteOutcome> {
  const service = new SnippetService(folder);
  for (;;) {
    try {
      sequence.version = await service.writeSnippet(sequence.snippet, text, sequence.version);
      return "written";
    } catch (error) {
      if (!(error instanceof FileChangedError)) throw error;
    }
    const disk = await service.readSnippetText(sequence.snippet);
    // Another program wrote the very same text: there is nothing to choose between.
    if (disk.text === text && disk.exact) {
      sequence.version = disk.version;
      return "written";
    }
    if ((await askConflictChoice(sequence.snippet, disk.text, text)) === "disk") {
      takeDiskVersion(folder, sequence, disk);
      return "disk";
    }
    sequence.version = disk.version;
  }
}
