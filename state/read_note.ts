import type { FileText } from "../notes/file_text.ts";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { notesOf } from "./note_sequences.ts";
import { takeFileText } from "./note_texts.ts";

/** A read of a note's file, and whether its text was taken into memory (no write of the note was asked meanwhile). */
export interface NoteRead {
  read: FileText;
  taken: boolean;
}

/** Reads the note's file in its sequence and takes the text in, unless a newer text was asked to be written since. */
export function readNote(folder: FolderHandle, snippet: Snippet): Promise<NoteRead> {
  const sequence = notesOf(folder).of(snippet);
  return sequence.run(async () => {
    const started = sequence.now();
    const read = await new SnippetService(folder).readSnippetText(sequence.snippet);
    const taken = !sequence.writtenSince(started);
    if (taken) takeFileText(folder, sequence, snippet, read);
    return { read, taken };
  });
}

/**
 * Reads the note's file for the search index in its sequence; `index` runs only when no newer text was asked to be
 * written meanwhile, so a read in flight never puts an older text back into the index.
 */
export function readNoteForIndex(folder: FolderHandle, snippet: Snippet, index: (text: string) => void): Promise<void> {
  const sequence = notesOf(folder).of(snippet);
  return sequence.run(async () => {
    const started = sequence.now();
    const read = await new SnippetService(folder).readSnippetText(sequence.snippet);
    // A note renamed meanwhile is indexed under its new name by the rename.
    if (sequence.writtenSince(started) || sequence.key !== snippetKey(snippet)) return;
    index(read.text);
    if (sequence.version === read.version) sequence.indexedVersion = read.version;
  });
}
