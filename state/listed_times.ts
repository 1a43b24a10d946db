import { get } from "svelte/store";
import { snippetKey, type Snippet } from "../notes/snippet.ts";
import type { FolderHandle } from "../notes/storage_backend.ts";
import { currentFolder, snippetList } from "./stores.ts";

// Each change of the folder's list sorts it again and lays out the views over all of it: written one by one, the
// notes a rename carries links into would each cost that in a task of their own.
const GATHER_MS = 250;

let pending: { folder: FolderHandle; records: Map<string, Snippet> } | null = null;

/** Gives the listed note the record's `ts` soon, together with every other record given meanwhile, in one change. */
export function relistSoon(folder: FolderHandle, record: Snippet): void {
  if (pending?.folder !== folder) {
    pending = { folder, records: new Map() };
    setTimeout(relist, GATHER_MS, pending);
  }
  pending.records.set(snippetKey(record), record);
}

function relist(batch: NonNullable<typeof pending>): void {
  if (pending === batch) pending = null;
  if (get(currentFolder) !== batch.folder) return;
  snippetList.update((list) =>
    list.map((listed) => {
      const record = batch.records.get(snippetKey(listed));
      // A save since then gave the note a later time, which stays.
      return record !== undefined && (record.ts ?? 0) >= (listed.ts ?? 0) ? record : listed;
    }),
  );
}
