import { get } from "svelte/store";
import { sameSnippet, snippetKey, type Snippet } from "../notes/snippet.ts";
import type { FileText } from "../notes/file_text.ts";
import { SnippetService } from "../notes/snippet_service.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { removeFromSearchIndex, updateSearchIndex } from "../search/search_operations.ts";
import { askConflictChoice, releaseConflictFile } from "./conflict_question.ts";
import { knownModifiedTimes } from "./known_modified_times.ts";
import { refreshSearchResults } from "./refresh_search_results.ts";
import {
  currentFolder,
  editingSnippetId,
  editorContent,
  editorReadOnly,
  isDirty,
  snippetContents,
  snippetList,
} from "./stores.ts";

// Changes to the list and the contents, collected while the resync waits and applied together at its end.
type Collected =
  | { kind: "append"; record: Snippet }
  | { kind: "remove"; key: string }
  | { kind: "replace"; record: Snippet }
  | { kind: "contents"; key: string; text: string };

// Ends a resync whose folder was closed or replaced while it waited: nothing it read belongs to the open folder.
class FolderLeft extends Error {}

/** Takes in what other programs changed in the open folder: added, removed and newer files. Never fails; failures are logged. */
export async function resync(): Promise<void> {
  const folder = get(currentFolder);
  if (folder === null) return;
  try {
    const collected: Collected[] = [];
    const service = new SnippetService(folder);
    // Taken before the listing: a snippet created while the folder is listed is not on that listing, yet not removed.
    const memory = byKey(get(snippetList));
    const disk = byKey(await service.listSnippetRecords());
    stayIn(folder);

    const added = [...disk.values()].filter((record) => !memory.has(snippetKey(record)));
    const removed = [...memory.values()].filter((record) => !disk.has(snippetKey(record)));
    const changed = [...disk.values()].filter((record) => {
      const key = snippetKey(record);
      const remembered = memory.get(key);
      return remembered !== undefined && (record.ts ?? 0) > (knownModifiedTimes.get(key) ?? remembered.ts ?? 0);
    });

    for (const record of added) {
      collected.push({ kind: "append", record });
      knownModifiedTimes.set(snippetKey(record), record.ts || Date.now());
    }
    // A record whose time moved since the listing began was written again meanwhile, perhaps after the listing passed it.
    const listedNow = byKey(get(snippetList));
    for (const record of removed)
      if (listedNow.get(snippetKey(record))?.ts === record.ts) takeRemoval(record, collected);
    for (const record of changed) {
      const disk = await readUnlessGone(service, record);
      stayIn(folder);
      if (disk === null) takeRemoval(record, collected);
      else await takeChange(record, disk, collected);
      stayIn(folder);
    }
    if (added.length + removed.length + changed.length === 0) return;
    apply(collected);
    refreshSearchResults();
  } catch (error) {
    if (error instanceof FolderLeft) return;
    console.error("[Sync] Failed to resync:", error);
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

function byKey(list: readonly Snippet[]): Map<string, Snippet> {
  return new Map(list.map((record) => [snippetKey(record), record]));
}

function stayIn(folder: FolderHandle): void {
  if (get(currentFolder) !== folder) throw new FolderLeft();
}

// The edited snippet and its dirty mark are read at each decision, never from an earlier moment:
// the user may have typed, or moved to another snippet, while the resync waited.
function isEditedWithChanges(record: Snippet): boolean {
  return sameSnippet(get(editingSnippetId), record) && get(isDirty);
}

function takeRemoval(record: Snippet, collected: Collected[]): void {
  // A sync client's rename or temporary removal must not take unsaved text with it: the next save writes the file again.
  if (isEditedWithChanges(record)) return;
  const key = snippetKey(record);
  collected.push({ kind: "remove", key });
  knownModifiedTimes.delete(key);
  removeFromSearchIndex(record);
  if (sameSnippet(get(editingSnippetId), record)) {
    editingSnippetId.set(null);
    isDirty.set(false);
  }
}

async function takeChange(record: Snippet, disk: FileText, collected: Collected[]): Promise<void> {
  const key = snippetKey(record);
  const diskText = disk.text;
  // A file holding the text we know is nothing new: most often the editor's own save or rename, which leave the
  // known time behind. Asking about it would put the user's own save to them as an outside change.
  const known = get(snippetContents).get(key) === diskText;
  if (!known && isEditedWithChanges(record)) {
    const choice = await askConflictChoice(record, diskText, get(editorContent));
    // Taken in before the held writes of the file go on, so that they see the answer's state.
    if (choice === "disk") takeDiskVersion(record, disk);
    releaseConflictFile(choice);
  } else if (!known) {
    collected.push({ kind: "contents", key, text: diskText });
    updateSearchIndex(record, diskText);
    if (sameSnippet(get(editingSnippetId), record)) {
      editorReadOnly.set(!disk.exact);
      editorContent.set(diskText);
    }
  }
  knownModifiedTimes.set(key, record.ts || Date.now());
  collected.push({ kind: "replace", record });
}

// Set at once rather than collected: a save after the answer must not be undone when the resync ends.
function takeDiskVersion(record: Snippet, disk: FileText): void {
  snippetContents.update((contents) => new Map(contents).set(snippetKey(record), disk.text));
  updateSearchIndex(record, disk.text);
  // A close while the question waited keeps the editor closed; its held write is dropped.
  if (!sameSnippet(get(editingSnippetId), record)) return;
  editorReadOnly.set(!disk.exact);
  editorContent.set(disk.text);
  isDirty.set(false);
}

// Applied to the stores as they stand now, so that a save or a load that ended while the resync waited survives.
function apply(collected: readonly Collected[]): void {
  const list = [...get(snippetList)];
  const contents = new Map(get(snippetContents));
  const at = (key: string) => list.findIndex((record) => snippetKey(record) === key);
  for (const change of collected) {
    switch (change.kind) {
      case "append":
        // A snippet created while the resync waited is already listed; a second row would repeat its key.
        if (at(snippetKey(change.record)) < 0) list.push(change.record);
        break;
      case "remove": {
        const index = at(change.key);
        if (index >= 0) list.splice(index, 1);
        contents.delete(change.key);
        break;
      }
      case "replace": {
        const index = at(snippetKey(change.record));
        if (index >= 0) list[index] = change.record;
        break;
      }
      case "contents":
        // A snippet deleted while the resync waited keeps no text that a later file of its name would inherit.
        if (at(change.key) >= 0) contents.set(change.key, change.text);
        break;
    }
  }
  snippetList.set(list);
  snippetContents.set(contents);
}
