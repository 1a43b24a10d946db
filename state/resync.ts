import { get } from "svelte/store";
import type { FileText } from "../notes/file_text.ts";
import { ABSENT } from "../notes/file_version.ts";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { removeFromSearchIndex } from "../search/search_operations.ts";
import { askConflictChoice } from "./conflict_question.ts";
import { knownModifiedTimes } from "./known_modified_times.ts";
import { noteClock, notesOf, type FolderNotes, type NoteSequence } from "./note_sequences.ts";
import { takeDiskVersion, takeFileText } from "./note_texts.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import { currentFolder, editingSnippetId, editorContent, isDirty, snippetContents, snippetList } from "./stores.ts";

// How one changed file's step ended: taken in (or found to be the app's own), gone from disk, or left to a newer write.
type StepEnd = "taken" | "gone" | "kept";

// Ends a resync whose folder was closed or replaced while it waited: nothing it read belongs to the open folder.
class FolderLeft extends Error {}

/**
 * Takes in what other programs changed in the open folder. Each changed note is read and taken in at once, in its own
 * sequence, so an editor opened meanwhile shows the new text and a save made meanwhile is never undone; additions and
 * removals are applied together at the end. A file that cannot be read is logged and left for the next resync.
 */
export async function resync(): Promise<void> {
  const folder = get(currentFolder);
  if (folder === null) return;
  try {
    const notes = notesOf(folder);
    // Taken before the listing: a snippet created while the folder is listed is not on that listing, yet not removed.
    const memory = byKey(get(snippetList));
    const listedAt = noteClock();
    const listing = await new SnippetService(folder).listSnippets();
    stayIn(folder);
    notes.takeListing(listing.versions);
    const disk = byKey(listing.records);

    const added = [...disk.values()].filter((record) => !memory.has(snippetKey(record)));
    const removed = [...memory.values()].filter((record) => !disk.has(snippetKey(record)));
    const changed = [...disk.values()].filter((record) => {
      const key = snippetKey(record);
      const remembered = memory.get(key);
      return remembered !== undefined && (record.ts ?? 0) > (knownModifiedTimes.get(key) ?? remembered.ts ?? 0);
    });
    if (added.length + removed.length + changed.length === 0) return;

    for (const record of added) knownModifiedTimes.set(snippetKey(record), record.ts || Date.now());
    const replaced = new Map<string, Snippet>();
    const gone = [...removed];
    for (const record of changed) {
      const end = await resyncStep(folder, notes, record);
      stayIn(folder);
      if (end === "gone") gone.push(record);
      if (end !== "taken") continue;
      knownModifiedTimes.set(snippetKey(record), record.ts || Date.now());
      replaced.set(snippetKey(record), record);
    }
    applyListChanges(notes, added, removals(notes, gone, listedAt), replaced);
    refreshSearchResults();
  } catch (error) {
    if (error instanceof FolderLeft) return;
    console.error("[Sync] Failed to resync:", error);
  }
}

// One changed file, read and taken in within its note's sequence. A read that fails is logged and skipped, its known
// time left as it was, so that the next resync tries it again.
async function resyncStep(folder: FolderHandle, notes: FolderNotes, record: Snippet): Promise<StepEnd> {
  const sequence = notes.of(record);
  const service = new SnippetService(folder);
  try {
    return await sequence.run(async () => {
      const started = sequence.now();
      const disk = await readUnlessGone(service, sequence.snippet);
      if (disk === null) return "gone";
      // A write asked while the file was read holds a newer text; a rename meanwhile made this another note.
      if (get(currentFolder) !== folder || sequence.writtenSince(started) || sequence.key !== snippetKey(record)) {
        return "kept";
      }
      await takeChange(folder, sequence, record, disk);
      return "taken";
    });
  } catch (error) {
    console.error("[Sync] Failed to resync:", error);
    return "kept";
  }
}

async function takeChange(
  folder: FolderHandle,
  sequence: NoteSequence,
  record: Snippet,
  disk: FileText,
): Promise<void> {
  // The app's own write (a save or a rename leave the known time behind) is nothing new.
  if (disk.version !== "" && disk.version === sequence.version) return;
  const unsaved = sameSnippet(get(editingSnippetId), sequence.snippet) && get(isDirty);
  if (get(snippetContents).get(sequence.key) === disk.text) {
    sequence.version = disk.version;
  } else if (!unsaved) {
    takeFileText(folder, sequence, record, disk);
  } else if ((await askConflictChoice(record, disk.text, get(editorContent))) === "disk") {
    takeDiskVersion(folder, sequence, disk, record);
  } else {
    // "Keep My Changes": the next save writes over the version now on disk, without asking again.
    sequence.version = disk.version;
  }
}

// A sync client may replace or remove a file between the listing and its read: a file gone by then is a removal.
async function readUnlessGone(service: SnippetService, record: Snippet): Promise<FileText | null> {
  try {
    return await service.readSnippetText(record);
  } catch (error) {
    if (await service.snippetExists(record)) throw error;
    return null;
  }
}

// The removals that stand: not a note written or worked on since the listing began, nor one with unsaved edits (a
// sync client's rename or temporary removal must not take them with it: the next save writes the file again).
function removals(notes: FolderNotes, gone: readonly Snippet[], listedAt: number): Set<string> {
  const keys = new Set<string>();
  for (const record of gone) {
    const key = snippetKey(record);
    const sequence = notes.find(key);
    if (sequence !== undefined && (sequence.busy || sequence.writtenSince(listedAt))) continue;
    const edited = sameSnippet(get(editingSnippetId), record);
    if (edited && get(isDirty)) {
      // Written again only as a new file: one that another program puts there meanwhile is asked about.
      notes.of(record).version = ABSENT;
      continue;
    }
    keys.add(key);
    knownModifiedTimes.delete(key);
    removeFromSearchIndex(record);
    snippetContents.remove(key);
    notes.forget(key);
    if (edited) {
      editingSnippetId.set(null);
      isDirty.set(false);
    }
  }
  return keys;
}

// One pass over the list as it stands now: removals, new times, then additions, each key once.
function applyListChanges(
  notes: FolderNotes,
  added: readonly Snippet[],
  removed: ReadonlySet<string>,
  replaced: ReadonlyMap<string, Snippet>,
): void {
  const next: Snippet[] = [];
  const present = new Set<string>();
  for (const record of get(snippetList)) {
    const key = snippetKey(record);
    if (removed.has(key) || present.has(key)) continue;
    present.add(key);
    // A save since the step keeps its newer time.
    const disk = replaced.get(key);
    next.push(disk !== undefined && (disk.ts ?? 0) >= (record.ts ?? 0) ? disk : record);
  }
  for (const record of added) {
    const key = snippetKey(record);
    // A rename in flight already lists its note under the new name once it ends.
    if (present.has(key) || notes.isRenameTarget(key)) continue;
    present.add(key);
    notes.arrived(key);
    next.push(record);
  }
  snippetList.set(next);
}

function byKey(list: readonly Snippet[]): Map<string, Snippet> {
  return new Map(list.map((record) => [snippetKey(record), record]));
}

function stayIn(folder: FolderHandle): void {
  if (get(currentFolder) !== folder) throw new FolderLeft();
}
