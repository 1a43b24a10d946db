import { get } from "svelte/store";
import { sameSnippet, type Snippet } from "../notes/snippet.ts";
import { SnippetService, type MovedSnippet } from "../notes/snippet_service.ts";
import { carryLinksAlong } from "./carry_links.ts";
import { failureText } from "./failure_text.ts";
import { notesOf } from "./note_sequences.ts";
import { takeFileText } from "./note_texts.ts";
import { writeEditorText } from "./save_note.ts";
import { onSnippetRenamed } from "./snippet_updates.ts";
import { currentFolder, editingSnippetId } from "./stores.ts";

/** What a title or date commit changes; the rest stays as the note then stands. */
export interface NoteNameChange {
  date?: string;
  title?: string;
}

/**
 * Renames the note in its sequence after writing the editor's unsaved text under the old name, then carries the
 * links of the notes linking to it along; resolves with the failure's message, or null. A commit queued behind
 * another acts on the note as that one left it.
 */
export function renameNote(snippet: Snippet, change: NoteNameChange): Promise<string | null> {
  const folder = get(currentFolder);
  if (folder === null) return Promise.resolve(null);
  const notes = notesOf(folder);
  const sequence = notes.of(snippet);
  return sequence.run(async () => {
    const current = sequence.snippet;
    const target = { date: change.date ?? current.date, title: change.title ?? current.title };
    if (sameSnippet(target, current)) return null;
    // If the text cannot be written under the old name, the rename does not happen, and nothing is shown.
    if (sameSnippet(get(editingSnippetId), current) && !(await writeEditorText(folder, sequence, {}))) return null;
    const started = sequence.now();
    const before = sequence.version;
    notes.renaming(target);
    let moved: MovedSnippet;
    try {
      moved = await new SnippetService(folder).moveSnippet(current, target.date, target.title);
    } catch (error) {
      notes.renameFailed(target);
      return failureText(error);
    }
    notes.moved(sequence, moved.record, moved.version);
    if (get(currentFolder) !== folder) return null;
    onSnippetRenamed(current, moved.record, moved.moved.text);
    // Not awaited: the linking notes' steps, this note's own among them, queue behind this one.
    void carryLinksAlong(folder, current, moved.record);
    // Another program's change that the rename carried along is what the note now holds.
    if (moved.moved.version !== before && !sequence.writtenSince(started)) {
      takeFileText(folder, sequence, moved.record, { ...moved.moved, version: moved.version });
    }
    return null;
  });
}
