import { get } from "svelte/store";
import { FileChangedError } from "../notes/file_version.ts";
import { carryLinks } from "../notes/note_links.ts";
import { sameSnippet, snippetFileName, snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { searchIndex } from "../search/search_index.ts";
import { knownModifiedTimes } from "./known_modified_times.ts";
import { relistSoon } from "./listed_times.ts";
import { notesOf, type NoteSequence } from "./note_sequences.ts";
import { takeFileText } from "./note_texts.ts";
import { writeEditorText } from "./save_note.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  isDirty,
  linkNotice,
  snippetContents,
  snippetList,
} from "./stores.ts";

// How one linking note came out: its links point at the new name, it held none, or it was left as it was.
type Carried = "carried" | "none" | "skipped";

/**
 * Points the links of every note that links to the renamed note's old file at its new one, each note in its own
 * sequence. A note whose file changed on disk since the app read it is left alone and named in the link notice.
 */
export async function carryLinksAlong(folder: FolderHandle, from: Snippet, to: Snippet): Promise<void> {
  const oldName = snippetFileName(from);
  const newName = snippetFileName(to);
  const keys = new Set(searchIndex.linkingTo(oldName));
  const linking = get(snippetList).filter((record) => keys.has(snippetKey(record)));
  const notes = notesOf(folder);
  const skipped: string[] = [];
  await Promise.all(
    linking.map(async (record) => {
      const sequence = notes.of(record);
      const carried = await sequence
        .run(() => carryInto(folder, sequence, oldName, newName))
        .catch((error) => {
          console.error("[App] Failed to carry links:", error);
          return "skipped" as const;
        });
      if (carried === "skipped") skipped.push(snippetFileName(sequence.snippet));
    }),
  );
  if (skipped.length > 0 && get(currentFolder) === folder) {
    linkNotice.set(`Links to "${newName}" were not updated in ${skipped.sort().join(", ")}: changed on disk.`);
  }
}

async function carryInto(
  folder: FolderHandle,
  sequence: NoteSequence,
  oldName: string,
  newName: string,
): Promise<Carried> {
  if (get(currentFolder) !== folder) return "none";
  // The editor's unsaved text goes first, so the links are carried in what the user wrote.
  const edited = () => sameSnippet(get(editingSnippetId), sequence.snippet);
  if (edited() && get(isDirty) && !(await writeEditorText(folder, sequence, {}))) return "skipped";
  const service = new SnippetService(folder);
  const disk = await service.readSnippetText(sequence.snippet);
  if (!disk.exact || disk.cutFrom !== undefined) return "skipped";
  const known = disk.version === sequence.version || get(snippetContents).get(sequence.key) === disk.text;
  if (!known) return "skipped";
  const text = carryLinks(disk.text, oldName, newName);
  if (text === null) return "none";
  sequence.askWrite();
  let version: string;
  try {
    version = await service.writeSnippet(sequence.snippet, text, disk.version);
  } catch (error) {
    if (error instanceof FileChangedError) return "skipped";
    throw error;
  }
  const savedAt = Date.now();
  const record = { ...sequence.snippet, ts: savedAt };
  takeFileText(folder, sequence, record, { text, exact: true, version });
  // Typing meanwhile keeps its text, whose save writes over this version without a question: it gets the new address.
  sequence.version = version;
  sequence.indexedVersion = version;
  if (edited() && get(isDirty)) carryIntoEditor(oldName, newName);
  if (get(currentFolder) !== folder) return "carried";
  relistSoon(folder, record);
  knownModifiedTimes.set(sequence.key, savedAt);
  return "carried";
}

function carryIntoEditor(oldName: string, newName: string): void {
  const typed = carryLinks(get(editorContent), oldName, newName);
  if (typed !== null) editorContent.set(typed);
}
