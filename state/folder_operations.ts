import { get } from "svelte/store";
import { addRecentFolder } from "../notes/config/recent_folders.ts";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import { SnippetService, type SnippetListing } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { indexFolder, readFolderCache, type FolderCacheRead, type PassNotes } from "../search/index_folder.ts";
import { searchIndex } from "../search/search_index.ts";
import { finishEditing, stopEditing } from "./editor_operations.ts";
import { resetKnownModifiedTimes } from "./known_modified_times.ts";
import { startNotes } from "./note_sequences.ts";
import { readNoteForIndex } from "./read_note.ts";
import {
  currentFolder,
  editingSnippetId,
  folderName,
  searchQuery,
  selectedSnippetId,
  snippetContents,
  snippetList,
} from "./stores.ts";

/** Opens a notes folder: lists it, shows it, records it as the most recent folder and starts its indexing pass. */
export async function openFolder(folder: FolderHandle, name: string, path: string): Promise<void> {
  // The search cache is read while the folder is listed: neither waits for the other.
  const service = new SnippetService(folder);
  const saved = searchIndex.savedMark();
  let cache = readFolderCache(folder);
  const listing = await service.listSnippets();
  const reopening = searchIndex.folderId !== "" && searchIndex.folderId === service.name();
  // The edited text is written before its folder goes; a failed write keeps that folder open, the text in the editor.
  if (get(editingSnippetId) !== null) await finishEditing();
  // Reopening the open folder: the cache read above may be older than the index in memory, which is written first,
  // unless that read began with nothing left to write and nothing has changed since.
  if (reopening && (saved === null || saved !== searchIndex.savedMark())) {
    await searchIndex.flushSave();
    cache = readFolderCache(folder);
  }
  showFolder(folder, name, listing);
  // The folder is on screen whether or not it can be recorded; its search need not wait for the record.
  startIndexing(folder, listing.records, cache);
  await addRecentFolder({ name, path, lastOpened: Date.now() });
}

/** Closes the open folder once the editor's unsaved text is written (else it stays open), writing the index's pending save. */
export async function closeFolder(): Promise<void> {
  if (get(editingSnippetId) !== null) await finishEditing();
  void searchIndex.leaveFolder();
  currentFolder.set(null);
  folderName.set("");
  snippetList.set([]);
  snippetContents.set(new Map());
  selectedSnippetId.set(null);
  searchQuery.set("");
}

/** Puts a listed folder on screen in place of the open one, whose unsaved text is written to it first. */
export function showFolder(folder: FolderHandle, name: string, listing: SnippetListing): void {
  if (get(editingSnippetId) !== null) stopEditing();
  snippetContents.set(new Map());
  void searchIndex.leaveFolder();
  startNotes(folder, listing.versions);
  currentFolder.set(folder);
  folderName.set(name);
  snippetList.set(listing.records);
  selectedSnippetId.set(null);
  searchQuery.set("");
  resetKnownModifiedTimes(listing.records);
}

/** Starts the folder's indexing pass without waiting for it, on its search cache as read already, if it was. */
export function startIndexing(folder: FolderHandle, list: readonly Snippet[], cache?: FolderCacheRead): void {
  indexFolder(folder, list, cache, passNotes(folder)).catch((error: unknown) =>
    console.error("Failed to index folder:", error),
  );
}

// The pass reads each note in its sequence, so a read in flight never puts an older text back into the index.
function passNotes(folder: FolderHandle): PassNotes {
  let listedNow: Set<string> | undefined;
  return {
    read: (snippet, index) => readNoteForIndex(folder, snippet, index),
    listedSince(key) {
      if (get(currentFolder) !== folder) return false;
      listedNow ??= new Set(get(snippetList).map(snippetKey));
      return listedNow.has(key);
    },
  };
}
